/*
 * Builds COM objects by hand in C, each one a heap struct that begins with its interface and
 * carries a count, a recorder and a context. The static method tables are filled on first use:
 * every slot first gets a function that ends the process, then the supported ones are replaced. A
 * script travels from the document through get_parentWindow to a new window, whose execScript
 * calls the recorder with the context copied along the way. Creation and final release keep a
 * shared count of live objects.
 */
#include "FakePage.h"

#include <mshtml.h>
#include <stdio.h>

static volatile LONG gLiveObjects = 0;

typedef struct FakeWindow {
    /* Must stay the first member, because the methods cast the interface pointer directly to the
       struct. */
    IHTMLWindow2 iface;
    LONG references;
    TFakePageRecorder recorder;
    void* context;
} FakeWindow;

typedef struct FakeDocument {
    IHTMLDocument2 iface;
    LONG references;
    /* The document never calls the recorder itself; it only carries it and the context for the
       windows it creates. */
    TFakePageRecorder recorder;
    void* context;
} FakeDocument;

/* Every slot the control must never call. */
static HRESULT STDMETHODCALLTYPE UnexpectedCall(void* self) {
    (void)self;
    fprintf(stderr, "fake page: unexpected call into the document or window\n");
    fflush(stderr);
    /* This function sits in slots with other argument lists. Since the process ends here, it never
       returns to a caller whose stack a mismatched stdcall cleanup would upset. */
    ExitProcess(86);
    return E_NOTIMPL;
}

/* Treats a method table as a plain array of function pointers, so count is the table's size
   divided by the size of one pointer. */
static void FillWithUnexpected(void** slots, size_t count) {
    size_t i;
    for (i = 0; i < count; ++i) slots[i] = (void*)&UnexpectedCall;
}

/* --- window ------------------------------------------------------------ */

static HRESULT STDMETHODCALLTYPE WindowQueryInterface(IHTMLWindow2* self, REFIID iid, void** out) {
    if (out == NULL) return E_POINTER;
    /* A query for IDispatch succeeds, but its own methods, such as Invoke, still hold
       UnexpectedCall and end the process when used. */
    if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) ||
        IsEqualIID(iid, &IID_IHTMLWindow2)) {
        *out = self;
        self->lpVtbl->AddRef(self);
        return S_OK;
    }
    *out = NULL;
    return E_NOINTERFACE;
}

static ULONG STDMETHODCALLTYPE WindowAddRef(IHTMLWindow2* self) {
    return (ULONG)InterlockedIncrement(&((FakeWindow*)self)->references);
}

static ULONG STDMETHODCALLTYPE WindowRelease(IHTMLWindow2* self) {
    FakeWindow* window = (FakeWindow*)self;
    LONG left = InterlockedDecrement(&window->references);
    if (left == 0) {
        HeapFree(GetProcessHeap(), 0, window);
        InterlockedDecrement(&gLiveObjects);
    }
    return (ULONG)left;
}

static HRESULT STDMETHODCALLTYPE WindowExecScript(IHTMLWindow2* self, BSTR code, BSTR language,
                                                  VARIANT* result) {
    FakeWindow* window = (FakeWindow*)self;
    /* Leaves the result as VT_EMPTY, so the caller can read or clear it although no script really
       runs. */
    if (result != NULL) VariantInit(result);
    /* The recorder runs before execScript returns, so the text is already recorded when the caller
       goes on. A null language is passed through unchanged. */
    window->recorder(window->context, code != NULL ? code : L"", language);
    return S_OK;
}

/* Static storage starts zeroed, so a null QueryInterface marks a table that has not been filled
   yet. */
static IHTMLWindow2Vtbl gWindowVtbl;

static IHTMLWindow2* CreateWindowObject(TFakePageRecorder recorder, void* context) {
    FakeWindow* window = (FakeWindow*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *window);
    if (window == NULL) return NULL;
    if (gWindowVtbl.QueryInterface == NULL) {
        /* Has to come before the assignments below, or it would overwrite the working methods. */
        FillWithUnexpected((void**)&gWindowVtbl, sizeof gWindowVtbl / sizeof(void*));
        gWindowVtbl.QueryInterface = WindowQueryInterface;
        gWindowVtbl.AddRef = WindowAddRef;
        gWindowVtbl.Release = WindowRelease;
        gWindowVtbl.execScript = WindowExecScript;
    }
    window->iface.lpVtbl = &gWindowVtbl;
    window->references = 1;
    window->recorder = recorder;
    window->context = context;
    InterlockedIncrement(&gLiveObjects);
    return &window->iface;
}

/* --- document ---------------------------------------------------------- */

static HRESULT STDMETHODCALLTYPE DocumentQueryInterface(IHTMLDocument2* self, REFIID iid,
                                                       void** out) {
    if (out == NULL) return E_POINTER;
    if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) ||
        IsEqualIID(iid, &IID_IHTMLDocument) || IsEqualIID(iid, &IID_IHTMLDocument2)) {
        *out = self;
        self->lpVtbl->AddRef(self);
        return S_OK;
    }
    *out = NULL;
    return E_NOINTERFACE;
}

static ULONG STDMETHODCALLTYPE DocumentAddRef(IHTMLDocument2* self) {
    return (ULONG)InterlockedIncrement(&((FakeDocument*)self)->references);
}

static ULONG STDMETHODCALLTYPE DocumentRelease(IHTMLDocument2* self) {
    FakeDocument* document = (FakeDocument*)self;
    LONG left = InterlockedDecrement(&document->references);
    if (left == 0) {
        HeapFree(GetProcessHeap(), 0, document);
        InterlockedDecrement(&gLiveObjects);
    }
    return (ULONG)left;
}

/* Every call creates a separate window with one reference for the caller, so two calls give two
   different pointers. The window keeps no reference to the document and may outlive it. */
static HRESULT STDMETHODCALLTYPE DocumentGetParentWindow(IHTMLDocument2* self,
                                                        IHTMLWindow2** window) {
    FakeDocument* document = (FakeDocument*)self;
    if (window == NULL) return E_POINTER;
    *window = CreateWindowObject(document->recorder, document->context);
    return *window != NULL ? S_OK : E_OUTOFMEMORY;
}

static IHTMLDocument2Vtbl gDocumentVtbl;

IUnknown* CreateFakePageDocument(TFakePageRecorder recorder, void* context) {
    FakeDocument* document =
        (FakeDocument*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *document);
    if (document == NULL) return NULL;
    if (gDocumentVtbl.QueryInterface == NULL) {
        FillWithUnexpected((void**)&gDocumentVtbl, sizeof gDocumentVtbl / sizeof(void*));
        gDocumentVtbl.QueryInterface = DocumentQueryInterface;
        gDocumentVtbl.AddRef = DocumentAddRef;
        gDocumentVtbl.Release = DocumentRelease;
        gDocumentVtbl.get_parentWindow = DocumentGetParentWindow;
    }
    document->iface.lpVtbl = &gDocumentVtbl;
    document->references = 1;
    document->recorder = recorder;
    document->context = context;
    InterlockedIncrement(&gLiveObjects);
    /* The cast holds because the table of IHTMLDocument2 begins with the three IUnknown methods. */
    return (IUnknown*)&document->iface;
}

/* Holding a document and one window from it gives 2; releasing the document leaves 1 until the
   window goes too. */
long FakePageLiveObjects(void) { return gLiveObjects; }
