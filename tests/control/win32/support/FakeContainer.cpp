/*
 * Plays the hosting side for an in-place activated control. One object answers as client site,
 * in-place site, container, frame and ambient dispatch, and a separate bag hands out parameters.
 * Activation steps, GetContainer and SetActiveObject append a fixed string to a journal, while the
 * remaining methods just return a constant or fill in their outputs. No HTML document is stored: a
 * query for one builds a new page object that points back here, and scripts run in that page come
 * back through RecordScript into the same journal, so scripts and activation steps share one
 * order.
 */
#include "FakeContainer.h"

#include <mshtml.h>

#include "FakePage.h"

std::string Utf8(const std::wstring& text) {
    // An empty text has to leave early, because WideCharToMultiByte treats a length of 0 as an
    // error.
    if (text.empty()) return std::string();
    // The first call only measures and the second one converts. Passing the length instead of -1
    // keeps the terminator out of the count, so a single U+00E9 gives bytes = 2 and a string of
    // exactly two bytes.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], bytes,
                        nullptr, nullptr);
    return out;
}

// The count starts at one for the creator, so balanced AddRef and Release calls by the control
// cannot destroy the container while the creator still holds its reference.
TFakeContainer::TFakeContainer(HWND host, const RECT& position)
    : mHost(host), mPosition(position), mReferences(1), mHasDocument(true), mActiveObject(nullptr) {}

TFakeContainer::~TFakeContainer() {
    // Drops the reference that SetActiveObject took, for a control that never reset the active
    // object to null.
    if (mActiveObject != nullptr) mActiveObject->Release();
}

std::vector<std::string> TFakeContainer::GetScripts() const {
    std::vector<std::string> scripts;
    for (const std::string& entry : mJournal) {
        // The prefix "script " is seven characters long, so "script go()" yields "go()". An entry
        // shorter than that simply compares unequal.
        if (entry.compare(0, 7, "script ") == 0) scripts.push_back(entry.substr(7));
    }
    return scripts;
}

void TFakeContainer::RecordScript(void* context, const wchar_t* code, const wchar_t* language) {
    TFakeContainer* self = static_cast<TFakeContainer*>(context);
    // The conversion to std::wstring needs a non-null pointer; WindowExecScript guarantees it by
    // passing L"" in place of a null code.
    self->mJournal.push_back("script " + Utf8(code));
    self->mLastLanguage = language != nullptr ? language : L"<none>";
}

STDMETHODIMP TFakeContainer::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // Several bases derive from IUnknown, so each answer needs the cast that selects the matching
    // vtable. IUnknown is always answered through IOleClientSite, because COM compares objects by
    // that pointer and it must not vary.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
        *object = static_cast<IOleClientSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleInPlaceSite) || IsEqualIID(iid, IID_IOleWindow)) {
        *object = static_cast<IOleInPlaceSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleContainer) || IsEqualIID(iid, IID_IParseDisplayName)) {
        *object = static_cast<IOleContainer*>(this);
    } else if (IsEqualIID(iid, IID_IOleInPlaceFrame) || IsEqualIID(iid, IID_IOleInPlaceUIWindow)) {
        *object = static_cast<IOleInPlaceFrame*>(this);
    } else if (IsEqualIID(iid, IID_IDispatch)) {
        *object = static_cast<IDispatch*>(this);
    } else if (IsEqualIID(iid, IID_IHTMLDocument2) && mHasDocument) {
        // Each query creates another document, which keeps this container as a plain pointer
        // without a reference. The container must therefore outlive any page object that may still
        // run a script.
        IUnknown* document = CreateFakePageDocument(&TFakeContainer::RecordScript, this);
        if (document == nullptr) return E_OUTOFMEMORY;
        const HRESULT hr = document->QueryInterface(iid, object);
        // Creation gave one reference and a successful query adds a second, so this leaves the
        // caller with exactly one. If the query failed, it frees the document. The early return
        // skips the AddRef below, which counts references to the container only.
        document->Release();
        return hr;
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) TFakeContainer::AddRef() { return static_cast<ULONG>(++mReferences); }
STDMETHODIMP_(ULONG) TFakeContainer::Release() {
    // The count is copied first because the member can no longer be read after delete this.
    const long left = --mReferences;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP TFakeContainer::SaveObject() { return S_OK; }
STDMETHODIMP TFakeContainer::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker != nullptr) *moniker = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP TFakeContainer::GetContainer(IOleContainer** container) {
    if (container == nullptr) return E_POINTER;
    mJournal.push_back("GetContainer");
    *container = static_cast<IOleContainer*>(this);
    AddRef();
    return S_OK;
}
STDMETHODIMP TFakeContainer::ShowObject() { return S_OK; }
STDMETHODIMP TFakeContainer::OnShowWindow(BOOL) { return S_OK; }
STDMETHODIMP TFakeContainer::RequestNewObjectLayout() { return E_NOTIMPL; }

STDMETHODIMP TFakeContainer::GetWindow(HWND* window) {
    if (window == nullptr) return E_POINTER;
    *window = mHost;
    return S_OK;
}
STDMETHODIMP TFakeContainer::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

STDMETHODIMP TFakeContainer::CanInPlaceActivate() { return S_OK; }
STDMETHODIMP TFakeContainer::OnInPlaceActivate() {
    mJournal.push_back("OnInPlaceActivate");
    return S_OK;
}
STDMETHODIMP TFakeContainer::OnUIActivate() {
    mJournal.push_back("OnUIActivate");
    return S_OK;
}
STDMETHODIMP TFakeContainer::GetWindowContext(IOleInPlaceFrame** frame,
                                              IOleInPlaceUIWindow** document, LPRECT position,
                                              LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
    // The frame is this same object, so the caller receives a counted reference that it must
    // release, just as with GetContainer.
    if (frame != nullptr) {
        *frame = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
    }
    // A null document window tells the control that the frame is also its document window.
    if (document != nullptr) *document = nullptr;
    if (position != nullptr) *position = mPosition;
    // The clip rectangle equals the position, so no part of the control's place is cut off.
    if (clip != nullptr) *clip = mPosition;
    if (info != nullptr) {
        info->fMDIApp = FALSE;
        info->hwndFrame = mHost;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
    }
    return S_OK;
}
STDMETHODIMP TFakeContainer::Scroll(SIZE) { return E_NOTIMPL; }
// The undoable flag is not recorded, so the entry reads the same for either value.
STDMETHODIMP TFakeContainer::OnUIDeactivate(BOOL) {
    mJournal.push_back("OnUIDeactivate");
    return S_OK;
}
STDMETHODIMP TFakeContainer::OnInPlaceDeactivate() {
    mJournal.push_back("OnInPlaceDeactivate");
    return S_OK;
}
STDMETHODIMP TFakeContainer::DiscardUndoState() { return S_OK; }
STDMETHODIMP TFakeContainer::DeactivateAndUndo() { return S_OK; }
STDMETHODIMP TFakeContainer::OnPosRectChange(LPCRECT) { return S_OK; }

STDMETHODIMP TFakeContainer::ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker** moniker) {
    if (moniker != nullptr) *moniker = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP TFakeContainer::EnumObjects(DWORD, IEnumUnknown** objects) {
    if (objects != nullptr) *objects = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP TFakeContainer::LockContainer(BOOL) { return S_OK; }

// Refuses tool space on the frame, so a control gets no room for toolbars of its own.
STDMETHODIMP TFakeContainer::GetBorder(LPRECT) { return INPLACE_E_NOTOOLSPACE; }
STDMETHODIMP TFakeContainer::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
STDMETHODIMP TFakeContainer::SetBorderSpace(LPCBORDERWIDTHS) { return S_OK; }
STDMETHODIMP TFakeContainer::SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) {
    mJournal.push_back(object != nullptr ? "SetActiveObject" : "SetActiveObject(null)");
    // The new object is referenced before the old one is released. If the same object is set twice
    // and this holds its last reference, the opposite order would destroy it before it is stored
    // again.
    if (object != nullptr) object->AddRef();
    if (mActiveObject != nullptr) mActiveObject->Release();
    mActiveObject = object;
    return S_OK;
}
STDMETHODIMP TFakeContainer::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return S_OK; }
STDMETHODIMP TFakeContainer::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
STDMETHODIMP TFakeContainer::RemoveMenus(HMENU) { return S_OK; }
STDMETHODIMP TFakeContainer::SetStatusText(LPCOLESTR) { return S_OK; }
STDMETHODIMP TFakeContainer::EnableModeless(BOOL) { return S_OK; }
// S_FALSE reports that the frame did not use the keystroke, which leaves it to the control.
STDMETHODIMP TFakeContainer::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }

STDMETHODIMP TFakeContainer::GetTypeInfoCount(UINT* count) {
    if (count != nullptr) *count = 0;
    return S_OK;
}
STDMETHODIMP TFakeContainer::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP TFakeContainer::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return DISP_E_UNKNOWNNAME;
}
STDMETHODIMP TFakeContainer::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                    EXCEPINFO*, UINT*) {
    // Every ambient property request ends here, whatever its id, and the result variant is left
    // untouched.
    return DISP_E_MEMBERNOTFOUND;
}

// --- property bag -----------------------------------------------------------------

TFakePropertyBag::TFakePropertyBag(const std::map<std::wstring, std::wstring>& values)
    : mReferences(1), mNumbers(false), mValues(values) {}

STDMETHODIMP TFakePropertyBag::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyBag)) {
        *object = static_cast<IPropertyBag*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) TFakePropertyBag::AddRef() { return static_cast<ULONG>(++mReferences); }
STDMETHODIMP_(ULONG) TFakePropertyBag::Release() {
    const long left = --mReferences;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP TFakePropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
    if (name == nullptr || value == nullptr) return E_POINTER;
    // Recorded before the lookup, so names the page did not give and repeated reads show up in the
    // list as well.
    mReads.push_back(name);
    const auto found = mValues.find(name);
    if (found == mValues.end()) return E_INVALIDARG;
    // Checked only after the lookup, so an absent name still fails in number mode and a present
    // one gives 42 whatever its text is.
    if (mNumbers) {
        value->vt = VT_I4;
        value->lVal = 42;
        return S_OK;
    }
    // The type the caller may have asked for in vt is ignored and overwritten, so the caller has
    // to check what came back.
    value->vt = VT_BSTR;
    // The BSTR is a fresh copy that the caller must free. Passing the length keeps embedded null
    // characters, and an empty value still gives a non-null string, so null can only mean that
    // memory ran out.
    value->bstrVal = SysAllocStringLen(found->second.data(), static_cast<UINT>(found->second.size()));
    return value->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP TFakePropertyBag::Write(LPCOLESTR, VARIANT*) { return E_NOTIMPL; }
