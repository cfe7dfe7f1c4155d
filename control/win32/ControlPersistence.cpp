// The control's persistence: the page's parameters come through the property
// bag; streams and storages hold nothing.
#include "control/win32/CQuorvaneVelmorControl.h"

STDMETHODIMP CQuorvaneVelmorControl::GetClassID(CLSID* clsid) {
    // GetUserClassID relies on this check too, as it passes its pointer straight on.
    if (clsid == nullptr) return E_POINTER;
    *clsid = kClsidQuorvaneVelmorControl;
    return S_OK;
}

// --- IPersistStreamInit ------------------------------------------------------------

STDMETHODIMP CQuorvaneVelmorControl::IsDirty() { return S_FALSE; }
// The stream is not read, so its position stays where it was. Only a missing stream is an error.
STDMETHODIMP CQuorvaneVelmorControl::Load(LPSTREAM stream) {
    return stream != nullptr ? S_OK : E_POINTER;
}
// Reports success without writing, which matches the zero from GetSizeMax and a Load that reads
// nothing.
STDMETHODIMP CQuorvaneVelmorControl::Save(LPSTREAM stream, BOOL /*clearDirty*/) {
    return stream != nullptr ? S_OK : E_POINTER;
}
STDMETHODIMP CQuorvaneVelmorControl::GetSizeMax(ULARGE_INTEGER* size) {
    if (size == nullptr) return E_POINTER;
    size->QuadPart = 0;
    return S_OK;
}
STDMETHODIMP CQuorvaneVelmorControl::InitNew() { return S_OK; }

// --- IPersistStorage -------------------------------------------------------------

STDMETHODIMP CQuorvaneVelmorControl::InitNew(IStorage* /*storage*/) { return S_OK; }
// Like the stream variant: the storage is neither read nor kept.
STDMETHODIMP CQuorvaneVelmorControl::Load(IStorage* storage) {
    return storage != nullptr ? S_OK : E_POINTER;
}
STDMETHODIMP CQuorvaneVelmorControl::Save(IStorage* storage, BOOL /*sameAsLoad*/) {
    return storage != nullptr ? S_OK : E_POINTER;
}
STDMETHODIMP CQuorvaneVelmorControl::SaveCompleted(IStorage* /*storage*/) { return S_OK; }
// No storage is held between calls, so there is nothing to let go of.
STDMETHODIMP CQuorvaneVelmorControl::HandsOffStorage() { return S_OK; }

// --- IPersistPropertyBag -------------------------------------------------------------

STDMETHODIMP CQuorvaneVelmorControl::Load(IPropertyBag* bag, IErrorLog* log) {
    if (bag == nullptr) return E_POINTER;
    // Pairs a parameter name with the address of the member it fills, so that one loop serves them
    // all.
    struct TProperty {
        const wchar_t* name;
        BSTR* member;
    };
    // The order of reading is the page's order of side effects: keep it.
    const TProperty properties[] = {
        {L"DownloadUrl", &mDownloadUrl}, {L"Options", &mOptions},
        {L"AnonymousScores", &mAnonymousScores}, {L"HideLogos", &mHideLogos},
        {L"TPZ", &mTPZ}, {L"GameData", &mGameData},
    };
    for (const TProperty& property : properties) {
        VARIANT value;
        VariantInit(&value);
        // The preset type asks the bag for a string. The pointer must be null, since the bag may
        // take it for an existing one.
        value.vt = VT_BSTR;
        value.bstrVal = nullptr;
        HRESULT hr = bag->Read(property.name, &value, log);
        // A bag may still answer with another type; it is converted in place, so the number 5
        // becomes the text "5". A failed conversion counts as not given.
        if (SUCCEEDED(hr) && value.vt != VT_BSTR) {
            hr = VariantChangeType(&value, &value, 0, VT_BSTR);
        }
        if (SUCCEEDED(hr)) {
            // The copy is made in a lambda so that both outcomes pass through the one VariantClear
            // below before the method returns.
            const bool copied = [&]() {
                BSTR copy = nullptr;
                // A null string is a given value too: copy stays null and the member is cleared.
                if (value.bstrVal != nullptr) {
                    // Copies by length, so characters after an embedded null are kept.
                    copy = SysAllocStringLen(value.bstrVal, SysStringLen(value.bstrVal));
                    if (copy == nullptr) return false;
                }
                // The old text is freed only once the copy exists; when memory runs out, the
                // member keeps its value. SysFreeString accepts null, as on the first load.
                SysFreeString(*property.member);
                *property.member = copy;
                return true;
            }();
            VariantClear(&value);
            // Ends the loading. Members read before this one keep their new values.
            if (!copied) return E_OUTOFMEMORY;
        } else {
            // Not given: the member keeps its value.
            VariantClear(&value);
        }
    }
    return S_OK;
}

// The parameters are not written back to the bag; only a missing bag is an error.
STDMETHODIMP CQuorvaneVelmorControl::Save(IPropertyBag* bag, BOOL /*clearDirty*/,
                                          BOOL /*saveAll*/) {
    return bag != nullptr ? S_OK : E_POINTER;
}
