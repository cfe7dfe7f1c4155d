// The control through COM in-process: identity and aggregation rules, the
// type library, safety options, property loading, the page methods, script
// pieces run in the page, drawing, and the container's order of calls.
#include <windows.h>
#include <objsafe.h>
#include <ocidl.h>

#include <gtest/gtest.h>

#include <vector>

#include "ControlTestSupport.h"
#include "FakePage.h"
#include "web/ScriptPieces.h"

using controltest::ControlTest;
using controltest::PumpUntil;

namespace {
// Every interface the control implements.
const IID* const kImplemented[] = {
    &IID_IUnknown,          &kIidQuorvaneVelmorControl, &IID_IDispatch,
    &IID_IPersist,          &IID_IPersistStreamInit,    &IID_IPersistStorage,
    &IID_IPersistPropertyBag, &IID_IOleControl,         &IID_IOleObject,
    &IID_IOleInPlaceActiveObject, &IID_IViewObject,     &IID_IViewObject2,
    &IID_IViewObjectEx,     &IID_IOleWindow,            &IID_IOleInPlaceObject,
    &IID_IOleInPlaceObjectWindowless, &IID_ISpecifyPropertyPages, &IID_IQuickActivate,
    &IID_IDataObject,       &IID_IProvideClassInfo,     &IID_IProvideClassInfo2,
    &IID_IObjectSafety,     &IID_ISupportErrorInfo,
};
// Some it does not.
const IID* const kNotImplemented[] = {
    &IID_IPersistFile, &IID_IConnectionPointContainer, &IID_IClassFactory, &IID_IOleLink,
};

ULONG RefCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// An outer object for aggregation: counts its own references and answers
// IUnknown itself, everything else through the inner object.
class TOuter : public IUnknown {
public:
    IUnknown* inner = nullptr;
    long references = 1;
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        return inner != nullptr ? inner->QueryInterface(iid, object) : E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++references); }
    STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--references); }
};

// A window that records the WM_USER messages it gets (the game's stand-in).
struct TRecordingWindow {
    HWND window = nullptr;
    static std::vector<WPARAM>& Received() {
        static std::vector<WPARAM> received;
        return received;
    }
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_USER) {
            Received().push_back(wp);
            return 1;
        }
        return DefWindowProcW(w, m, wp, lp);
    }
    explicit TRecordingWindow(HWND parent) {
        WNDCLASSW c = {};
        c.lpfnWndProc = Proc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = L"VelmRecordingGame";
        RegisterClassW(&c);
        Received().clear();
        window = CreateWindowExW(0, L"VelmRecordingGame", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                 parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
};

void SendPieces(HWND window, const char* text) {
    for (const TScriptPiece& piece : SplitScriptText(text)) {
        SendMessageW(window, WM_USER, piece.wParam, piece.lParam);
    }
}
}  // namespace

TEST_F(ControlTest, EveryInterfaceAnswersWithOneIdentity) {
    IUnknown* control = CreateControl();
    ASSERT_NE(control, nullptr);
    for (const IID* iid : kImplemented) {
        IUnknown* found = nullptr;
        ASSERT_EQ(control->QueryInterface(*iid, reinterpret_cast<void**>(&found)), S_OK)
            << velmcom::GuidText(*iid).size();
        // Identity: IUnknown from any interface is the same pointer.
        IUnknown* identity = nullptr;
        ASSERT_EQ(found->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(identity, control);
        identity->Release();
        // Symmetric and transitive: the interface from the interface is itself.
        for (const IID* other : kImplemented) {
            IUnknown* step = nullptr;
            ASSERT_EQ(found->QueryInterface(*other, reinterpret_cast<void**>(&step)), S_OK);
            IUnknown* back = nullptr;
            ASSERT_EQ(step->QueryInterface(*iid, reinterpret_cast<void**>(&back)), S_OK);
            EXPECT_EQ(back, found);
            back->Release();
            step->Release();
        }
        found->Release();
    }
    for (const IID* iid : kNotImplemented) {
        void* found = reinterpret_cast<void*>(1);
        EXPECT_EQ(control->QueryInterface(*iid, &found), E_NOINTERFACE);
        EXPECT_EQ(found, nullptr);
    }
    EXPECT_EQ(control->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(RefCount(control), 1u);
    EXPECT_EQ(control->Release(), 0u);
}

TEST_F(ControlTest, AggregatedControlDelegatesToItsOuterObject) {
    IClassFactory* factory = nullptr;
    ASSERT_EQ(DllGetClassObject(kClsidQuorvaneVelmorControl, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory)),
              S_OK);
    TOuter outer;
    void* refused = nullptr;
    // An outer object may only ask for the inner unknown.
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IOleObject, &refused), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused, nullptr);
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    factory->Release();
    EXPECT_EQ(outer.references, 1);

    IOleObject* object = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)), S_OK);
    // The interface's reference went to the outer object.
    EXPECT_EQ(outer.references, 2);
    IUnknown* identity = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, &outer);
    identity->Release();
    object->Release();
    EXPECT_EQ(outer.references, 1);
    // The inner unknown is the control's own identity and count.
    IUnknown* innerIdentity = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&innerIdentity)),
              S_OK);
    EXPECT_EQ(innerIdentity, outer.inner);
    innerIdentity->Release();
    EXPECT_EQ(outer.inner->Release(), 0u);
}

TEST_F(ControlTest, FactoryAndUnloadCounts) {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(DllGetClassObject(IID_IUnknown, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    // A container that keeps the factory keeps the code under it: every
    // reference to the factory counts, as an object or a server lock does.
    ASSERT_EQ(DllGetClassObject(kClsidQuorvaneVelmorControl, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory)),
              S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    IUnknown* asUnknown = nullptr;
    ASSERT_EQ(factory->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&asUnknown)), S_OK);
    factory->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);  // the second reference still holds it
    factory = nullptr;
    ASSERT_EQ(asUnknown->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    asUnknown->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);

    IUnknown* control = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&control)), S_OK);
    factory->LockServer(TRUE);
    factory->Release();
    // The object and the lock each keep the module on their own.
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    control->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    ASSERT_EQ(DllGetClassObject(kClsidQuorvaneVelmorControl, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory)),
              S_OK);
    factory->LockServer(FALSE);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    factory->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST_F(ControlTest, TypeLibraryReadsBack) {
    ITypeLib* library = nullptr;
    ASSERT_EQ(velmcom::LoadModuleTypeLib(&library), S_OK);
    TLIBATTR* libraryAttributes = nullptr;
    ASSERT_EQ(library->GetLibAttr(&libraryAttributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(libraryAttributes->guid, kLibidActivex));
    EXPECT_EQ(libraryAttributes->wMajorVerNum, 1);
    EXPECT_EQ(libraryAttributes->wMinorVerNum, 0);
    library->ReleaseTLibAttr(libraryAttributes);
    BSTR name = nullptr;
    BSTR help = nullptr;
    ASSERT_EQ(library->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_STREQ(name, L"activex");
    EXPECT_STREQ(help, L"activex 1.0 Type Library");
    SysFreeString(name);
    SysFreeString(help);

    // The class: creatable, default interface the dual script interface.
    ITypeInfo* classInfo = nullptr;
    ASSERT_EQ(library->GetTypeInfoOfGuid(kClsidQuorvaneVelmorControl, &classInfo), S_OK);
    TYPEATTR* classAttributes = nullptr;
    ASSERT_EQ(classInfo->GetTypeAttr(&classAttributes), S_OK);
    EXPECT_EQ(classAttributes->typekind, TKIND_COCLASS);
    EXPECT_NE(classAttributes->wTypeFlags & TYPEFLAG_FCANCREATE, 0);
    classInfo->ReleaseTypeAttr(classAttributes);
    ASSERT_EQ(classInfo->GetDocumentation(MEMBERID_NIL, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_STREQ(name, L"CQuorvaneVelmorControl");
    EXPECT_STREQ(help, L"QuorvaneVelmorControl Class");
    SysFreeString(name);
    SysFreeString(help);
    classInfo->Release();

    // The interface: dual, its eleven methods with their DISPIDs in order.
    ITypeInfo* info = nullptr;
    ASSERT_EQ(library->GetTypeInfoOfGuid(kIidQuorvaneVelmorControl, &info), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
    EXPECT_NE(attributes->wTypeFlags & TYPEFLAG_FDUAL, 0);
    info->ReleaseTypeAttr(attributes);
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_STREQ(name, L"IQuorvaneVelmorControl");
    EXPECT_STREQ(help, L"IQuorvaneVelmorControl Interface");
    SysFreeString(name);
    SysFreeString(help);
    // The vtable part of the dual interface lists the methods in table order.
    HREFTYPE reference = 0;
    ITypeInfo* vtableInfo = nullptr;
    ASSERT_EQ(info->GetRefTypeOfImplType(-1, &reference), S_OK);
    ASSERT_EQ(info->GetRefTypeInfo(reference, &vtableInfo), S_OK);
    ASSERT_EQ(vtableInfo->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_INTERFACE);
    EXPECT_NE(attributes->wTypeFlags & TYPEFLAG_FOLEAUTOMATION, 0);
    EXPECT_EQ(attributes->cFuncs, 11);
    vtableInfo->ReleaseTypeAttr(attributes);
    const wchar_t* const methods[] = {L"GameContinue", L"GameMenu",     L"MuteOn",   L"MuteOff",
                                      L"PauseOn",      L"PauseOff",     L"GameStart", L"RestartGame",
                                      L"SessionStart", L"LoadGame",     L"CustomReturn"};
    const short parameterCounts[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (UINT i = 0; i < 11; ++i) {
        FUNCDESC* function = nullptr;
        ASSERT_EQ(vtableInfo->GetFuncDesc(i, &function), S_OK);
        EXPECT_EQ(function->memid, static_cast<MEMBERID>(i + 1));
        EXPECT_EQ(function->cParams, parameterCounts[i]);
        if (function->cParams == 1) {
            EXPECT_EQ(function->lprgelemdescParam[0].tdesc.vt, VT_BSTR);
        }
        EXPECT_EQ(function->oVft, static_cast<short>((7 + i) * sizeof(void*)));
        ASSERT_EQ(vtableInfo->GetDocumentation(function->memid, &name, nullptr, nullptr, nullptr), S_OK);
        EXPECT_STREQ(name, methods[i]);
        SysFreeString(name);
        vtableInfo->ReleaseFuncDesc(function);
    }
    vtableInfo->Release();
    info->Release();
    library->Release();
}

TEST_F(ControlTest, ClassInfoAndErrorInfo) {
    IUnknown* control = CreateControl();
    IProvideClassInfo2* provide = Query<IProvideClassInfo2>(control, IID_IProvideClassInfo2);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(provide->GetClassInfo(&info), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, kClsidQuorvaneVelmorControl));
    info->ReleaseTypeAttr(attributes);
    info->Release();
    GUID source = kLibidActivex;
    EXPECT_EQ(provide->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_TRUE(IsEqualGUID(source, GUID_NULL));  // no event interface
    provide->Release();
    ISupportErrorInfo* errors = Query<ISupportErrorInfo>(control, IID_ISupportErrorInfo);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(kIidQuorvaneVelmorControl), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IOleObject), S_FALSE);
    errors->Release();
    ISpecifyPropertyPages* pages = Query<ISpecifyPropertyPages>(control, IID_ISpecifyPropertyPages);
    CAUUID list = {5, reinterpret_cast<GUID*>(1)};
    EXPECT_EQ(pages->GetPages(&list), S_OK);
    EXPECT_EQ(list.cElems, 0u);
    EXPECT_EQ(list.pElems, nullptr);
    pages->Release();
    IDataObject* data = Query<IDataObject>(control, IID_IDataObject);
    FORMATETC format = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    EXPECT_EQ(data->GetData(&format, &medium), E_NOTIMPL);
    data->Release();
    IOleObject* object = Query<IOleObject>(control, IID_IOleObject);
    DWORD status = 0;
    EXPECT_EQ(object->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 0x20191u);
    object->Release();
    control->Release();
}

TEST_F(ControlTest, ObjectSafetyTable) {
    IUnknown* control = CreateControl();
    IObjectSafety* safety = Query<IObjectSafety>(control, IID_IObjectSafety);
    for (const IID* iid : kImplemented) {
        DWORD supported = 0;
        DWORD enabled = 0;
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(*iid, &supported, &enabled), S_OK);
        EXPECT_EQ(supported, 3u);
        EXPECT_EQ(enabled, 3u);
    }
    for (const IID* iid : kNotImplemented) {
        DWORD supported = 7;
        DWORD enabled = 7;
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(*iid, &supported, &enabled), E_NOINTERFACE);
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(*iid, 1, 1), E_NOINTERFACE);
    }
    struct Case {
        DWORD mask;
        DWORD enabled;
        HRESULT expected;
    };
    const Case cases[] = {
        {0, 0, S_OK}, {1, 1, S_OK}, {2, 2, S_OK}, {3, 3, S_OK}, {3, 0, S_OK}, {1, 0, S_OK},
        {4, 4, E_FAIL}, {7, 3, E_FAIL}, {0x10, 0, E_FAIL}, {1, 8, E_FAIL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, c.mask, c.enabled), c.expected)
            << c.mask << "/" << c.enabled;
    }
    safety->Release();
    control->Release();
}

TEST_F(ControlTest, LoadReadsTheSixPropertiesInOrder) {
    IUnknown* control = CreateControl();
    IPersistPropertyBag* persist = Query<IPersistPropertyBag>(control, IID_IPersistPropertyBag);
    TFakePropertyBag* bag = new TFakePropertyBag(TBagValues{{L"DownloadUrl", L"http://a.test/"},
                                                  {L"Options", L"music=0"},
                                                  {L"AnonymousScores", L"1"},
                                                  {L"HideLogos", L"yes"},
                                                  {L"TPZ", L"1"},
                                                  {L"GameData", L"-okr"}});
    ASSERT_EQ(persist->Load(bag, nullptr), S_OK);
    const std::vector<std::wstring> order = {L"DownloadUrl", L"Options", L"AnonymousScores",
                                             L"HideLogos", L"TPZ", L"GameData"};
    EXPECT_EQ(bag->GetReads(), order);
    bag->Release();
    TLaunchProperties p = Implementation(control)->CopyProperties();
    EXPECT_EQ(p.downloadUrl.Get(), "http://a.test/");
    EXPECT_EQ(p.options.Get(), "music=0");
    EXPECT_EQ(p.anonymousScores.Get(), "1");
    EXPECT_EQ(p.hideLogos.Get(), "yes");
    EXPECT_EQ(p.tpz.Get(), "1");
    EXPECT_EQ(p.gameData.Get(), "-okr");

    // A page that gives fewer parameters: the others keep their values.
    bag = new TFakePropertyBag(TBagValues{{L"Options", L"sound=1"}, {L"TPZ", L""}});
    EXPECT_EQ(persist->Load(bag, nullptr), S_OK);
    bag->Release();
    p = Implementation(control)->CopyProperties();
    EXPECT_EQ(p.downloadUrl.Get(), "http://a.test/");
    EXPECT_EQ(p.options.Get(), "sound=1");
    EXPECT_EQ(p.tpz.Get(), "");
    EXPECT_EQ(p.gameData.Get(), "-okr");

    // A value of another type is taken as its text.
    bag = new TFakePropertyBag(TBagValues{{L"HideLogos", L"ignored"}});
    bag->SetAnswerNumbers(true);
    EXPECT_EQ(persist->Load(bag, nullptr), S_OK);
    bag->Release();
    EXPECT_EQ(Implementation(control)->CopyProperties().hideLogos.Get(), "42");
    EXPECT_EQ(persist->Load(nullptr, nullptr), E_POINTER);
    persist->Release();
    control->Release();
}

TEST_F(ControlTest, PageMethodsByNamePostTheirCommands) {
    IUnknown* control = CreateControl();
    TFakeContainer* container = Activate(control);
    CQuorvaneVelmorControl* implementation = Implementation(control);
    ASSERT_NE(implementation->GetControlWindow(), nullptr);
    IDispatch* dispatch = Query<IDispatch>(control, IID_IDispatch);

    // Before the game's window exists nothing is posted, and all is well.
    LPOLESTR pauseName = const_cast<LPOLESTR>(L"PauseOn");
    DISPID pauseId = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &pauseName, 1, 0, &pauseId), S_OK);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(dispatch->Invoke(pauseId, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr,
                               nullptr),
              S_OK);

    TRecordingWindow game(implementation->GetControlWindow());
    ASSERT_NE(game.window, nullptr);
    struct Case {
        const wchar_t* name;
        DISPID id;
        int code;  // 0: nothing posted
        bool takesText;
    };
    const Case cases[] = {
        {L"GameContinue", 1, 6, true}, {L"GameMenu", 2, 1, false},    {L"MuteOn", 3, 2, false},
        {L"MuteOff", 4, 3, false},     {L"PauseOn", 5, 4, false},     {L"PauseOff", 6, 5, false},
        {L"GameStart", 7, 7, false},   {L"RestartGame", 8, 8, false}, {L"SessionStart", 9, 9, false},
        {L"LoadGame", 10, 0, false},   {L"CustomReturn", 11, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        DISPID id = 0;
        ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
        EXPECT_EQ(id, c.id);
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = VT_BSTR;
        argument.bstrVal = SysAllocString(L"<xml>ignored</xml>");
        DISPPARAMS params = {&argument, nullptr, c.takesText ? 1u : 0u, 0};
        TRecordingWindow::Received().clear();
        EXPECT_EQ(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
                  S_OK);
        VariantClear(&argument);
        PumpUntil([] { return false; }, 20);
        if (c.code == 0) {
            EXPECT_TRUE(TRecordingWindow::Received().empty());
        } else {
            EXPECT_EQ(TRecordingWindow::Received(), std::vector<WPARAM>{static_cast<WPARAM>(c.code)});
        }
    }
    LPOLESTR unknown = const_cast<LPOLESTR>(L"NoSuchMethod");
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(dispatch->Invoke(pauseId, IID_IUnknown, 0, DISPATCH_METHOD, &none, nullptr, nullptr,
                               nullptr),
              DISP_E_UNKNOWNINTERFACE);
    dispatch->Release();
    control->Release();
    container->Release();
}

TEST_F(ControlTest, ScriptPiecesRunInThePage) {
    IUnknown* control = CreateControl();
    TFakeContainer* container = Activate(control);
    const HWND window = Implementation(control)->GetControlWindow();
    ASSERT_NE(window, nullptr);

    // The game's ready text, in its four messages.
    SendPieces(window, "SessionReady(\"<data></data>\")");
    // Two texts in a row run separately and in order.
    SendPieces(window, "first()");
    SendPieces(window, "second()");
    // The NUL in wParam ends the text; lParam of that message is ignored.
    SendMessageW(window, WM_USER, 0x00636261, 0x41414141);  // "abc\0" + junk
    // Exactly 1,023 characters run; 1,024 are dropped whole; the next text runs.
    const std::string longest(1023, 'x');
    const std::string tooLong(1024, 'y');
    SendPieces(window, longest.c_str());
    SendPieces(window, tooLong.c_str());
    SendPieces(window, "after()");
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 1);  // empty text, answered 1

    const std::vector<std::string> expected = {"SessionReady(\"<data></data>\")", "first()",
                                               "second()", "abc", longest, "after()", ""};
    EXPECT_EQ(container->GetScripts(), expected);
    EXPECT_EQ(container->GetLastLanguage(), L"<none>");
    // Each run asked the site for its container anew.
    size_t containerCalls = 0;
    for (const std::string& entry : container->GetJournal()) containerCalls += entry == "GetContainer";
    EXPECT_EQ(containerCalls, expected.size());
    // Every document and window object the control got was released.
    EXPECT_EQ(FakePageLiveObjects(), 0);

    // Without an HTML document nothing runs and nothing fails.
    container->SetHasDocument(false);
    SendPieces(window, "lost()");
    EXPECT_EQ(container->GetScripts().size(), expected.size());
    // WM_USER + 1 from the game gets default processing.
    EXPECT_EQ(SendMessageW(window, WM_USER + 1, 1, 0), 0);
    control->Release();
    container->Release();
}

TEST_F(ControlTest, ScriptWithoutClientSiteIsDropped) {
    IUnknown* control = CreateControl();
    CQuorvaneVelmorControl* implementation = Implementation(control);
    // No site: nothing to run in, nothing fails.
    implementation->RunPageScript("lost()");
    EXPECT_EQ(implementation->OnScriptPiece(0x00636261, 0), 1);
    control->Release();
}

TEST_F(ControlTest, WindowStyleAndContainerOrder) {
    IUnknown* control = CreateControl();
    TFakeContainer* container = new TFakeContainer(mHost, RECT{10, 20, 330, 260});
    IOleObject* object = Query<IOleObject>(control, IID_IOleObject);
    ASSERT_EQ(object->SetClientSite(container), S_OK);
    IPersistPropertyBag* persist = Query<IPersistPropertyBag>(control, IID_IPersistPropertyBag);
    TFakePropertyBag* bag = new TFakePropertyBag(TBagValues());
    EXPECT_EQ(persist->Load(bag, nullptr), S_OK);
    bag->Release();
    persist->Release();
    RECT place = {10, 20, 330, 260};
    ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, container, 0, mHost, &place), S_OK);
    CQuorvaneVelmorControl* implementation = Implementation(control);
    const HWND window = implementation->GetControlWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), 0x56000000u);
    EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE), 0);
    EXPECT_EQ(GetParent(window), mHost);
    IOleInPlaceObject* inPlace = Query<IOleInPlaceObject>(control, IID_IOleInPlaceObject);
    HWND reported = nullptr;
    EXPECT_EQ(inPlace->GetWindow(&reported), S_OK);
    EXPECT_EQ(reported, window);
    RECT moved = {50, 60, 250, 160};
    EXPECT_EQ(inPlace->SetObjectRects(&moved, &moved), S_OK);
    RECT bounds;
    GetWindowRect(window, &bounds);
    MapWindowPoints(nullptr, mHost, reinterpret_cast<POINT*>(&bounds), 2);
    EXPECT_EQ(bounds.left, 50);
    EXPECT_EQ(bounds.top, 60);
    EXPECT_EQ(bounds.right - bounds.left, 200);
    EXPECT_EQ(bounds.bottom - bounds.top, 100);
    // A second activation does not start a second launcher or window.
    EXPECT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, container, 0, mHost, &place), S_OK);
    EXPECT_EQ(implementation->GetControlWindow(), window);
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(implementation->GetControlWindow(), nullptr);
    EXPECT_EQ(object->Close(OLECLOSE_NOSAVE), S_OK);
    inPlace->Release();
    EXPECT_EQ(object->SetClientSite(nullptr), S_OK);
    object->Release();
    control->Release();
    const std::vector<std::string> journal = container->GetJournal();
    EXPECT_EQ(journal, (std::vector<std::string>{"OnInPlaceActivate", "OnInPlaceDeactivate"}));
    EXPECT_EQ(container->GetReferences(), 1);
    container->Release();
}

TEST_F(ControlTest, ReleaseOfAControlNeverActivatedIsImmediate) {
    IUnknown* control = CreateControl();
    const DWORD start = GetTickCount();
    EXPECT_EQ(control->Release(), 0u);
    EXPECT_LT(GetTickCount() - start, 500u);
}

namespace {
// A 32-bit top-down DIB in a memory context: the control draws into it.
struct TCanvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* pixels = nullptr;
    int width;
    int height;
    TCanvas(int w, int h) : width(w), height(h) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<uint32_t*>(bits);
        old = SelectObject(dc, bitmap);
        for (int i = 0; i < w * h; ++i) pixels[i] = 0x00808080;  // grey: untouched
    }
    ~TCanvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    uint32_t At(int x, int y) const { return pixels[y * width + x] & 0xFFFFFF; }
};

// What the control must draw: the rectangle with the context's pen and brush,
// one line at the integer centre, centred on its baseline.
void DrawReference(TCanvas& canvas, const RECT& r, const char* text) {
    Rectangle(canvas.dc, r.left, r.top, r.right, r.bottom);
    SetTextAlign(canvas.dc, TA_CENTER | TA_BASELINE);
    TextOutA(canvas.dc, (r.left + r.right) / 2, (r.top + r.bottom) / 2, text,
             static_cast<int>(strlen(text)));
}

void ExpectDrawnAs(IUnknown* control, const char* text) {
    IViewObjectEx* view = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IViewObjectEx, reinterpret_cast<void**>(&view)), S_OK);
    const RECT r = {5, 7, 236, 96};  // odd size: the centre is rounded down
    const RECTL bounds = {r.left, r.top, r.right, r.bottom};
    TCanvas drawn(250, 110);
    TCanvas expected(250, 110);
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, drawn.dc, &bounds,
                         nullptr, nullptr, 0),
              S_OK);
    view->Release();
    DrawReference(expected, r, text);
    int differing = 0;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) differing += drawn.At(x, y) != expected.At(x, y);
    }
    EXPECT_EQ(differing, 0) << "text \"" << text << "\"";
    // The frame is the default black pen, the inside the default white brush,
    // outside nothing was touched.
    EXPECT_EQ(drawn.At(r.left, r.top + 10), 0x000000u);
    EXPECT_EQ(drawn.At(r.right - 1, r.top + 10), 0x000000u);
    EXPECT_EQ(drawn.At(r.left + 2, r.top + 2), 0xFFFFFFu);
    EXPECT_EQ(drawn.At(r.right, r.top + 10), 0x808080u);
    EXPECT_EQ(drawn.At(2, 2), 0x808080u);
    // With text, some pixels near the centre line are dark.
    int dark = 0;
    for (int x = r.left + 1; x < r.right - 1; ++x) {
        for (int y = r.top + 1; y < (r.top + r.bottom) / 2 + 4; ++y) dark += drawn.At(x, y) == 0;
    }
    if (text[0] != '\0') {
        EXPECT_GT(dark, 20);
    } else {
        EXPECT_EQ(dark, 0);
    }
}
}  // namespace

TEST_F(ControlTest, DrawShowsTheLauncherState) {
    IUnknown* control = CreateControl();
    CQuorvaneVelmorControl* implementation = Implementation(control);
    ExpectDrawnAs(control, "Loading Velmora2Web...");
    implementation->GetLauncherState()->launcherFinished = true;
    ExpectDrawnAs(control, "Sorry, the game cannot run.");
    implementation->GetLauncherState()->gameProcessStarted = true;
    ExpectDrawnAs(control, "");
    IViewObject* view = Query<IViewObject>(control, IID_IViewObject);
    const RECTL bounds = {0, 0, 10, 10};
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &bounds, nullptr,
                         nullptr, 0),
              E_INVALIDARG);
    view->Release();
    control->Release();
}

TEST_F(ControlTest, LauncherWithoutTemporaryFolderFinishesWithoutGame) {
    IUnknown* control = CreateControl();
    TFakeContainer* container = Activate(control);
    CQuorvaneVelmorControl* implementation = Implementation(control);
    const auto state = implementation->GetLauncherState();
    EXPECT_TRUE(state->launcherStarted);
    ASSERT_TRUE(PumpUntil([&] { return state->launcherFinished.load(); }, 5000));
    EXPECT_FALSE(state->gameProcessStarted);
    EXPECT_STREQ(implementation->GetStatusText(), "Sorry, the game cannot run.");
    control->Release();
    container->Release();
}

TEST_F(ControlTest, StatusTextFollowsTheLauncherFlags) {
    IUnknown* control = CreateControl();
    CQuorvaneVelmorControl* implementation = Implementation(control);
    const auto state = implementation->GetLauncherState();
    struct Case {
        bool started;
        bool finished;
        const char* text;
    };
    const Case cases[] = {
        {false, false, "Loading Velmora2Web..."},
        {false, true, "Sorry, the game cannot run."},
        {true, false, ""},
        {true, true, ""},
    };
    for (const Case& c : cases) {
        state->gameProcessStarted = c.started;
        state->launcherFinished = c.finished;
        EXPECT_STREQ(implementation->GetStatusText(), c.text) << c.started << c.finished;
    }
    control->Release();
}

TEST_F(ControlTest, UIActivationTellsTheFrameAndDeactivationUndoesIt) {
    IUnknown* control = CreateControl();
    TFakeContainer* container = new TFakeContainer(mHost, RECT{0, 0, 200, 100});
    IOleObject* object = Query<IOleObject>(control, IID_IOleObject);
    ASSERT_EQ(object->SetClientSite(container), S_OK);
    RECT place = {0, 0, 200, 100};
    ASSERT_EQ(object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, container, 0, mHost, &place), S_OK);
    EXPECT_EQ(object->DoVerb(OLEIVERB_PROPERTIES, nullptr, container, 0, mHost, &place), E_NOTIMPL);
    IOleInPlaceObject* inPlace = Query<IOleInPlaceObject>(control, IID_IOleInPlaceObject);
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    inPlace->Release();
    EXPECT_EQ(object->SetClientSite(nullptr), S_OK);
    object->Release();
    control->Release();
    EXPECT_EQ(container->GetJournal(),
              (std::vector<std::string>{"OnInPlaceActivate", "OnUIActivate", "SetActiveObject",
                                        "SetActiveObject(null)", "OnUIDeactivate",
                                        "OnInPlaceDeactivate"}));
    EXPECT_EQ(container->GetReferences(), 1);
    container->Release();
}

TEST_F(ControlTest, QuickActivationSetsTheSiteAndAnswersTheStatus) {
    IUnknown* control = CreateControl();
    TFakeContainer* container = new TFakeContainer(mHost, RECT{0, 0, 200, 100});
    IQuickActivate* quick = Query<IQuickActivate>(control, IID_IQuickActivate);
    QACONTAINER site = {};
    site.cbSize = sizeof site;
    site.pClientSite = container;
    QACONTROL answer = {};
    answer.cbSize = sizeof answer;
    ASSERT_EQ(quick->QuickActivate(&site, &answer), S_OK);
    EXPECT_EQ(answer.dwMiscStatus, 0x20191u);
    EXPECT_EQ(answer.dwEventCookie, 0u);
    QACONTROL tooSmall = {};
    tooSmall.cbSize = 4;
    EXPECT_EQ(quick->QuickActivate(&site, &tooSmall), E_INVALIDARG);
    SIZEL extent = {5000, 3000};
    EXPECT_EQ(quick->SetContentExtent(&extent), S_OK);
    SIZEL read = {};
    EXPECT_EQ(quick->GetContentExtent(&read), S_OK);
    EXPECT_EQ(read.cx, 5000);
    EXPECT_EQ(read.cy, 3000);
    quick->Release();
    IOleObject* object = Query<IOleObject>(control, IID_IOleObject);
    IOleClientSite* held = nullptr;
    EXPECT_EQ(object->GetClientSite(&held), S_OK);
    EXPECT_EQ(held, static_cast<IOleClientSite*>(container));
    held->Release();
    object->SetClientSite(nullptr);
    object->Release();
    control->Release();
    EXPECT_EQ(container->GetReferences(), 1);
    container->Release();
}
