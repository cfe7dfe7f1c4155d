// The browser control: the page's object that carries the game. It starts
// the launcher when it first gets a window, forwards the page's methods to
// the game's window as numbered commands, joins the script text the game
// sends back and runs it in the page.
//
// An in-place ActiveX control on the project's own COM layer: aggregatable,
// apartment threaded, always windowed.
#ifndef VELM_CONTROL_WIN32_CQUORVANEVELMORCONTROL_H
#define VELM_CONTROL_WIN32_CQUORVANEVELMORCONTROL_H

#include <windows.h>
#include <objsafe.h>
#include <ocidl.h>
#include <olectl.h>

#include <memory>

#include "control/win32/GameLauncher.h"
#include "control/win32/IQuorvaneVelmorControl.h"
#include "platform/com/ComLayer.h"
#include "web/ScriptPieces.h"

// OLEMISC bits of the control: recompose on resize, can't link inside,
// inside-out, activate when visible, set client site first (0x20191).
const DWORD kControlMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE |
                                 OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
                                 OLEMISC_SETCLIENTSITEFIRST;
// WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN (0x56000000).
const DWORD kControlWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// Safety options the control supports and keeps enabled on every interface.
const DWORD kControlSafetyOptions =
    INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

// Texts the control draws before the game's window covers it.
extern const char kLoadingText[];
extern const char kCannotRunText[];

class CQuorvaneVelmorControl : public velmcom::TComObjectRoot,
                               public IQuorvaneVelmorControl,
                               public IPersistStreamInit,
                               public IPersistStorage,
                               public IPersistPropertyBag,
                               public IOleControl,
                               public IOleObject,
                               public IOleInPlaceActiveObject,
                               public IViewObjectEx,
                               public IOleInPlaceObjectWindowless,
                               public ISpecifyPropertyPages,
                               public IQuickActivate,
                               public IDataObject,
                               public IProvideClassInfo2,
                               public IObjectSafety,
                               public ISupportErrorInfo {
public:
    explicit CQuorvaneVelmorControl(IUnknown* outer);
    ~CQuorvaneVelmorControl() override;

    // The class factory's creation function.
    static HRESULT Create(IUnknown* outer, REFIID iid, void** object);

    const velmcom::TInterfaceEntry* GetInterfaceTable() const override;

    // IUnknown of every interface: the controlling unknown.
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override {
        return OuterQueryInterface(iid, object);
    }
    STDMETHOD_(ULONG, AddRef)() override { return OuterAddRef(); }
    STDMETHOD_(ULONG, Release)() override { return OuterRelease(); }

    // IDispatch
    STDMETHOD(GetTypeInfoCount)(UINT* count) override;
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** info) override;
    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                             DISPID* ids) override;
    STDMETHOD(Invoke)(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

    // IQuorvaneVelmorControl (ControlScriptMethods.cpp)
    STDMETHOD(GameContinue)(BSTR xml) override;
    STDMETHOD(GameMenu)() override;
    STDMETHOD(MuteOn)() override;
    STDMETHOD(MuteOff)() override;
    STDMETHOD(PauseOn)() override;
    STDMETHOD(PauseOff)() override;
    STDMETHOD(GameStart)() override;
    STDMETHOD(RestartGame)() override;
    STDMETHOD(SessionStart)() override;
    STDMETHOD(LoadGame)() override;
    STDMETHOD(CustomReturn)(BSTR xml) override;

    // IPersist (all three persistence interfaces)
    STDMETHOD(GetClassID)(CLSID* clsid) override;
    // IPersistStreamInit: nothing is stored.
    STDMETHOD(IsDirty)() override;
    STDMETHOD(Load)(LPSTREAM stream) override;
    STDMETHOD(Save)(LPSTREAM stream, BOOL clearDirty) override;
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* size) override;
    STDMETHOD(InitNew)() override;
    // IPersistStorage: nothing is stored.
    STDMETHOD(InitNew)(IStorage* storage) override;
    STDMETHOD(Load)(IStorage* storage) override;
    STDMETHOD(Save)(IStorage* storage, BOOL sameAsLoad) override;
    STDMETHOD(SaveCompleted)(IStorage* storage) override;
    STDMETHOD(HandsOffStorage)() override;
    // IPersistPropertyBag: the page's parameters.
    STDMETHOD(Load)(IPropertyBag* bag, IErrorLog* log) override;
    STDMETHOD(Save)(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;

    // IOleControl
    STDMETHOD(GetControlInfo)(CONTROLINFO* info) override;
    STDMETHOD(OnMnemonic)(MSG* message) override;
    STDMETHOD(OnAmbientPropertyChange)(DISPID id) override;
    STDMETHOD(FreezeEvents)(BOOL freeze) override;

    // IOleObject
    STDMETHOD(SetClientSite)(IOleClientSite* site) override;
    STDMETHOD(GetClientSite)(IOleClientSite** site) override;
    STDMETHOD(SetHostNames)(LPCOLESTR app, LPCOLESTR object) override;
    STDMETHOD(Close)(DWORD saveOption) override;
    STDMETHOD(SetMoniker)(DWORD which, IMoniker* moniker) override;
    STDMETHOD(GetMoniker)(DWORD assign, DWORD which, IMoniker** moniker) override;
    STDMETHOD(InitFromData)(IDataObject* data, BOOL creation, DWORD reserved) override;
    STDMETHOD(GetClipboardData)(DWORD reserved, IDataObject** data) override;
    STDMETHOD(DoVerb)(LONG verb, LPMSG message, IOleClientSite* site, LONG index,
                      HWND parent, LPCRECT position) override;
    STDMETHOD(EnumVerbs)(IEnumOLEVERB** verbs) override;
    STDMETHOD(Update)() override;
    STDMETHOD(IsUpToDate)() override;
    STDMETHOD(GetUserClassID)(CLSID* clsid) override;
    STDMETHOD(GetUserType)(DWORD form, LPOLESTR* type) override;
    STDMETHOD(SetExtent)(DWORD aspect, SIZEL* size) override;
    STDMETHOD(GetExtent)(DWORD aspect, SIZEL* size) override;
    STDMETHOD(Advise)(IAdviseSink* sink, DWORD* connection) override;
    STDMETHOD(Unadvise)(DWORD connection) override;
    STDMETHOD(EnumAdvise)(IEnumSTATDATA** advise) override;
    STDMETHOD(GetMiscStatus)(DWORD aspect, DWORD* status) override;
    STDMETHOD(SetColorScheme)(LOGPALETTE* palette) override;

    // IOleWindow (both in-place interfaces)
    STDMETHOD(GetWindow)(HWND* window) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;
    // IOleInPlaceActiveObject
    STDMETHOD(TranslateAccelerator)(LPMSG message) override;
    STDMETHOD(OnFrameWindowActivate)(BOOL activate) override;
    STDMETHOD(OnDocWindowActivate)(BOOL activate) override;
    STDMETHOD(ResizeBorder)(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frame) override;
    STDMETHOD(EnableModeless)(BOOL enable) override;
    // IOleInPlaceObject(Windowless)
    STDMETHOD(InPlaceDeactivate)() override;
    STDMETHOD(UIDeactivate)() override;
    STDMETHOD(SetObjectRects)(LPCRECT position, LPCRECT clip) override;
    STDMETHOD(ReactivateAndUndo)() override;
    STDMETHOD(OnWindowMessage)(UINT message, WPARAM wParam, LPARAM lParam,
                               LRESULT* result) override;
    STDMETHOD(GetDropTarget)(IDropTarget** target) override;

    // IViewObject, IViewObject2, IViewObjectEx
    STDMETHOD(Draw)(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device,
                    HDC targetDevice, HDC draw, LPCRECTL bounds, LPCRECTL metafileBounds,
                    BOOL(STDMETHODCALLTYPE* proceed)(ULONG_PTR), ULONG_PTR proceedArgument) override;
    STDMETHOD(GetColorSet)(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device,
                           HDC targetDevice, LOGPALETTE** colors) override;
    STDMETHOD(Freeze)(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) override;
    STDMETHOD(Unfreeze)(DWORD freeze) override;
    STDMETHOD(SetAdvise)(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    STDMETHOD(GetAdvise)(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
    STDMETHOD(GetExtent)(DWORD aspect, LONG index, DVTARGETDEVICE* device, LPSIZEL size) override;
    STDMETHOD(GetRect)(DWORD aspect, LPRECTL rect) override;
    STDMETHOD(GetViewStatus)(DWORD* status) override;
    STDMETHOD(QueryHitPoint)(DWORD aspect, LPCRECT bounds, POINT location, LONG closeHint,
                             DWORD* hit) override;
    STDMETHOD(QueryHitRect)(DWORD aspect, LPCRECT bounds, LPCRECT location, LONG closeHint,
                            DWORD* hit) override;
    STDMETHOD(GetNaturalExtent)(DWORD aspect, LONG index, DVTARGETDEVICE* device,
                                HDC targetDevice, DVEXTENTINFO* info, LPSIZEL size) override;

    // ISpecifyPropertyPages: none.
    STDMETHOD(GetPages)(CAUUID* pages) override;

    // IQuickActivate
    STDMETHOD(QuickActivate)(QACONTAINER* container, QACONTROL* control) override;
    STDMETHOD(SetContentExtent)(LPSIZEL size) override;
    STDMETHOD(GetContentExtent)(LPSIZEL size) override;

    // IDataObject: not implemented.
    STDMETHOD(GetData)(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHOD(GetDataHere)(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHOD(QueryGetData)(FORMATETC* format) override;
    STDMETHOD(GetCanonicalFormatEtc)(FORMATETC* in, FORMATETC* out) override;
    STDMETHOD(SetData)(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    STDMETHOD(EnumFormatEtc)(DWORD direction, IEnumFORMATETC** formats) override;
    STDMETHOD(DAdvise)(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                       DWORD* connection) override;
    STDMETHOD(DUnadvise)(DWORD connection) override;
    STDMETHOD(EnumDAdvise)(IEnumSTATDATA** advise) override;

    // IProvideClassInfo, IProvideClassInfo2
    STDMETHOD(GetClassInfo)(ITypeInfo** info) override;
    STDMETHOD(GetGUID)(DWORD kind, GUID* guid) override;

    // IObjectSafety
    STDMETHOD(GetInterfaceSafetyOptions)(REFIID iid, DWORD* supported, DWORD* enabled) override;
    STDMETHOD(SetInterfaceSafetyOptions)(REFIID iid, DWORD mask, DWORD enabled) override;

    // ISupportErrorInfo
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID iid) override;

    // Creates the control's window and, the first time, starts the launcher
    // (also when the creation failed). Answers the window or null.
    HWND CreateControlWindow(HWND parent, const RECT& position);
    // Draws the control's state into the context (a rectangle and one line
    // of text at its integer centre).
    HRESULT OnDraw(HDC dc, const RECT& bounds);
    // WM_USER from the game: one script piece; answers 1.
    LRESULT OnScriptPiece(WPARAM wParam, LPARAM lParam);
    // Runs single-byte script text in the page's window; failures are silent.
    void RunPageScript(const char* text);

    HWND GetControlWindow() const { return mWindow; }
    const std::shared_ptr<TLauncherState>& GetLauncherState() const { return mLauncher; }
    // The text OnDraw writes in the present state (may be empty).
    const char* GetStatusText() const;
    // The page properties as the launcher gets them.
    TLaunchProperties CopyProperties() const;

protected:
    void FinalRelease() override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    static bool RegisterWindowClass();

    HRESULT PostCommand(WPARAM code);
    HRESULT InPlaceActivate(LONG verb, LPCRECT position);
    // InPlaceDeactivate's work, without the reference it holds meanwhile.
    void LeaveInPlace();
    HWND GetGameWindow() const;
    void PostQuitToGame();
    // Tells the launcher to stop and, when the game has a window, the game to
    // quit, waits for its process to end (until QuitDeadline, then ends it by
    // force; the page's messages are dispatched meanwhile) and only then
    // destroys our window: in bounded time whatever the game does. A call
    // made while another waits returns at once.
    void DestroyControlWindow();
    // Waits (dispatching) for the launcher's end, until QuitDeadline, then
    // ends the game and waits for the clean-up.
    void WaitForLauncher();
    // The tick by which the game must have quit, fixed at the first call (the
    // game is told to quit then): the page's deadline for all its controls.
    DWORD QuitDeadline();


    // Page properties (null: not given).
    BSTR mDownloadUrl;
    BSTR mOptions;
    BSTR mTPZ;
    BSTR mAnonymousScores;
    BSTR mHideLogos;
    BSTR mGameData;

    std::shared_ptr<TLauncherState> mLauncher;
    TScriptReceiver mReceiver;
    velmcom::TTypeInfoHolder mInterfaceInfo;
    velmcom::TTypeInfoHolder mClassInfo;

    IOleClientSite* mClientSite;
    IOleInPlaceSite* mInPlaceSite;
    IOleAdviseHolder* mAdviseHolder;
    IAdviseSink* mViewSink;
    DWORD mViewAspects;
    DWORD mViewFlags;
    HWND mWindow;
    RECT mPosition;
    SIZEL mExtent;  // HIMETRIC
    bool mInPlaceActive;
    bool mUIActive;
    // DestroyControlWindow is under way (it may be waiting).
    bool mWindowGoing;
    bool mQuitDeadlineSet;
    DWORD mQuitDeadline;
};

// The class factory of CQuorvaneVelmorControl.
IClassFactory* GetControlClassFactory();

#endif  // VELM_CONTROL_WIN32_CQUORVANEVELMORCONTROL_H
