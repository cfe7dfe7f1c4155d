// A stand-in for the browser as a control container: client site, in-place
// site and frame on one host window, the container whose HTML document is the
// fake page, ambient properties, and a property bag of page parameters. It
// records what the control asks of it, in order.
#ifndef VELM_TESTS_CONTROL_FAKECONTAINER_H
#define VELM_TESTS_CONTROL_FAKECONTAINER_H

#include <windows.h>
#include <ocidl.h>
#include <oleidl.h>

#include <map>
#include <string>
#include <vector>

class TFakeContainer : public IOleClientSite,
                       public IOleInPlaceSite,
                       public IOleContainer,
                       public IOleInPlaceFrame,
                       public IDispatch {
public:
    // host: the window the control's window goes into; position: its place.
    TFakeContainer(HWND host, const RECT& position);
    virtual ~TFakeContainer();

    // Every call the control made, in order ("OnInPlaceActivate", ...), and
    // each script text run in the page as "script <text>".
    const std::vector<std::string>& GetJournal() const { return mJournal; }
    std::vector<std::string> GetScripts() const;
    // The language argument of the last script call ("<none>" when null).
    const std::wstring& GetLastLanguage() const { return mLastLanguage; }
    // Without an HTML document the container answers E_NOINTERFACE.
    void SetHasDocument(bool has) { mHasDocument = has; }
    long GetReferences() const { return mReferences; }

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // IOleClientSite
    STDMETHOD(SaveObject)() override;
    STDMETHOD(GetMoniker)(DWORD assign, DWORD which, IMoniker** moniker) override;
    STDMETHOD(GetContainer)(IOleContainer** container) override;
    STDMETHOD(ShowObject)() override;
    STDMETHOD(OnShowWindow)(BOOL show) override;
    STDMETHOD(RequestNewObjectLayout)() override;
    // IOleWindow
    STDMETHOD(GetWindow)(HWND* window) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;
    // IOleInPlaceSite
    STDMETHOD(CanInPlaceActivate)() override;
    STDMETHOD(OnInPlaceActivate)() override;
    STDMETHOD(OnUIActivate)() override;
    STDMETHOD(GetWindowContext)(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    STDMETHOD(Scroll)(SIZE extent) override;
    STDMETHOD(OnUIDeactivate)(BOOL undoable) override;
    STDMETHOD(OnInPlaceDeactivate)() override;
    STDMETHOD(DiscardUndoState)() override;
    STDMETHOD(DeactivateAndUndo)() override;
    STDMETHOD(OnPosRectChange)(LPCRECT position) override;
    // IParseDisplayName, IOleContainer
    STDMETHOD(ParseDisplayName)(IBindCtx* context, LPOLESTR name, ULONG* eaten,
                                IMoniker** moniker) override;
    STDMETHOD(EnumObjects)(DWORD flags, IEnumUnknown** objects) override;
    STDMETHOD(LockContainer)(BOOL lock) override;
    // IOleInPlaceUIWindow, IOleInPlaceFrame
    STDMETHOD(GetBorder)(LPRECT border) override;
    STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS widths) override;
    STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS widths) override;
    STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject* object, LPCOLESTR name) override;
    STDMETHOD(InsertMenus)(HMENU menu, LPOLEMENUGROUPWIDTHS widths) override;
    STDMETHOD(SetMenu)(HMENU menu, HOLEMENU shared, HWND active) override;
    STDMETHOD(RemoveMenus)(HMENU menu) override;
    STDMETHOD(SetStatusText)(LPCOLESTR text) override;
    STDMETHOD(EnableModeless)(BOOL enable) override;
    STDMETHOD(TranslateAccelerator)(LPMSG message, WORD id) override;
    // IDispatch: the ambient properties (none answered).
    STDMETHOD(GetTypeInfoCount)(UINT* count) override;
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** info) override;
    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                             DISPID* ids) override;
    STDMETHOD(Invoke)(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

private:
    static void RecordScript(void* context, const wchar_t* code, const wchar_t* language);

    HWND mHost;
    RECT mPosition;
    long mReferences;
    bool mHasDocument;
    IUnknown* mActiveObject;
    std::vector<std::string> mJournal;
    std::wstring mLastLanguage;
};

typedef std::map<std::wstring, std::wstring> TBagValues;

// The page's parameters: Read answers the named text, E_INVALIDARG for a
// name the page did not give. Records the names read, in order.
class TFakePropertyBag : public IPropertyBag {
public:
    explicit TFakePropertyBag(const std::map<std::wstring, std::wstring>& values);
    virtual ~TFakePropertyBag() {}
    const std::vector<std::wstring>& GetReads() const { return mReads; }
    // Answer this value type instead of a text (VT_I4 with 42) when set.
    void SetAnswerNumbers(bool numbers) { mNumbers = numbers; }

    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(Read)(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
    STDMETHOD(Write)(LPCOLESTR name, VARIANT* value) override;

private:
    long mReferences;
    bool mNumbers;
    std::map<std::wstring, std::wstring> mValues;
    std::vector<std::wstring> mReads;
};

// Narrow (UTF-8) form of a wide text, for journals and messages.
std::string Utf8(const std::wstring& text);

#endif  // VELM_TESTS_CONTROL_FAKECONTAINER_H
