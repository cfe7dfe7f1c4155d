/*
 * Converts text between UTF-8 and BSTR, and drives automation objects by member name. CallMethod,
 * PutProperty and GetProperty each build a DISPPARAMS and go through Invoke, which looks up the
 * DISPID on every call and then calls the object. Failures come back as the HRESULT alone; the
 * exception texts are freed, not reported.
 */
#include "platform/com/ComClient.h"

#include <vector>

namespace velmcom {

BSTR TBstr::FromUtf8(const char* text) {
    if (text == nullptr || *text == 0) return SysAllocString(L"");
    // Length -1 makes the count include the terminating null: "abc" gives 4, so 3 characters are
    // allocated below. SysAllocStringLen adds room for the null that the second conversion writes.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0) return SysAllocString(L"");
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(length - 1));
    if (result == nullptr) return nullptr;
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result, length);
    return result;
}

BSTR TBstr::Widen(const char* text) {
    const size_t length = text ? strlen(text) : 0;
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (result == nullptr) return nullptr;
    // The unsigned cast stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (size_t i = 0; i < length; ++i) result[i] = static_cast<unsigned char>(text[i]);
    result[length] = 0;
    return result;
}

std::string TBstr::ToUtf8(BSTR text) {
    if (text == nullptr) return std::string();
    const int wideLength = static_cast<int>(SysStringLen(text));
    if (wideLength == 0) return std::string();
    // The explicit length leaves the terminator out of the count and carries embedded nulls
    // through.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, wideLength, &result[0], length, nullptr, nullptr);
    return result;
}

void TBstr::Reset(BSTR text) {
    // The old string is freed first, so text must not be the string already held.
    if (mText) SysFreeString(mText);
    mText = text;
}

BSTR TBstr::Release() {
    BSTR text = mText;
    // The destructor now has nothing to free; the caller must free the string.
    mText = nullptr;
    return text;
}

void TVariant::SetText(VARIANT* target, const char* utf8) {
    // Clearing reads the old type to free its content, so target must be an initialised VARIANT.
    VariantClear(target);
    target->vt = VT_BSTR;
    target->bstrVal = TBstr::FromUtf8(utf8);
}

void TVariant::SetBool(VARIANT* target, bool value) {
    VariantClear(target);
    target->vt = VT_BOOL;
    // VARIANT_TRUE is -1, not 1.
    target->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

HRESULT GetMemberId(IDispatch* object, const char* name, DISPID* id) {
    if (object == nullptr) return E_POINTER;
    TBstr wide;
    wide.Reset(TBstr::Widen(name));
    if (wide.Get() == nullptr) return E_OUTOFMEMORY;
    LPOLESTR names[1] = {wide.Get()};
    return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
}

namespace {
HRESULT Invoke(IDispatch* object, const char* name, WORD flags, DISPPARAMS* params,
               VARIANT* result) {
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = GetMemberId(object, name, &id);
    if (FAILED(hr)) return hr;
    // Zeroed so that strings the object does not fill in stay null and are skipped by the frees
    // below.
    EXCEPINFO exception = {};
    UINT argError = 0;
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, params, result, &exception,
                        &argError);
    if (exception.bstrSource) SysFreeString(exception.bstrSource);
    if (exception.bstrDescription) SysFreeString(exception.bstrDescription);
    if (exception.bstrHelpFile) SysFreeString(exception.bstrHelpFile);
    return hr;
}
}  // namespace

HRESULT CallMethod(IDispatch* object, const char* name, VARIANT* arguments, UINT count,
                   VARIANT* result) {
    // IDispatch takes the last argument first.
    std::vector<VARIANT> reversed(count);
    // Arguments a, b, c become c, b, a. These are shallow copies that are not cleared here; the
    // caller still owns the contents.
    for (UINT i = 0; i < count; ++i) reversed[i] = arguments[count - 1 - i];
    DISPPARAMS params = {count ? reversed.data() : nullptr, nullptr, count, 0};
    return Invoke(object, name, DISPATCH_METHOD, &params, result);
}

HRESULT PutProperty(IDispatch* object, const char* name, VARIANT* value) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {value, &named, 1, 1};
    return Invoke(object, name, DISPATCH_PROPERTYPUT, &params, nullptr);
}

HRESULT GetProperty(IDispatch* object, const char* name, VARIANT* result) {
    DISPPARAMS params = {nullptr, nullptr, 0, 0};
    return Invoke(object, name, DISPATCH_PROPERTYGET, &params, result);
}

}  // namespace velmcom
