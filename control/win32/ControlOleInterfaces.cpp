// The control's container face: embedding (IOleObject), in-place activation,
// drawing for the container (IViewObjectEx), quick activation and the
// interfaces a control offers without doing anything.
#include "control/win32/CQuorvaneVelmorControl.h"

namespace {
// Gives up a held reference and leaves null behind, so a second call on the same pointer does
// nothing.
template <class T>
void ReleaseAndClear(T** pointer) {
    if (*pointer != nullptr) (*pointer)->Release();
    *pointer = nullptr;
}
}  // namespace

// --- IOleControl -----------------------------------------------------------------

STDMETHODIMP CQuorvaneVelmorControl::GetControlInfo(CONTROLINFO* /*info*/) { return E_NOTIMPL; }
STDMETHODIMP CQuorvaneVelmorControl::OnMnemonic(MSG* /*message*/) { return E_NOTIMPL; }
STDMETHODIMP CQuorvaneVelmorControl::OnAmbientPropertyChange(DISPID /*id*/) { return S_OK; }
STDMETHODIMP CQuorvaneVelmorControl::FreezeEvents(BOOL /*freeze*/) { return S_OK; }

// --- IOleObject --------------------------------------------------------------------

STDMETHODIMP CQuorvaneVelmorControl::SetClientSite(IOleClientSite* site) {
    // The new site is referenced before the old one is released: if both are the same object, it
    // cannot die in between. A null site simply detaches the control.
    if (site != nullptr) site->AddRef();
    ReleaseAndClear(&mClientSite);
    mClientSite = site;
    return S_OK;
}

STDMETHODIMP CQuorvaneVelmorControl::GetClientSite(IOleClientSite** site) {
    if (site == nullptr) return E_POINTER;
    *site = mClientSite;
    // The caller receives a reference of its own to release. Without a site the answer is null,
    // still with S_OK.
    if (mClientSite != nullptr) mClientSite->AddRef();
    return S_OK;
}

STDMETHODIMP CQuorvaneVelmorControl::SetHostNames(LPCOLESTR /*app*/, LPCOLESTR /*object*/) {
    return S_OK;
}

STDMETHODIMP CQuorvaneVelmorControl::Close(DWORD /*saveOption*/) {
    // The wait for the game dispatches the page's messages, which may drop
    // the page's last reference: the control lives until this call returns.
    OuterAddRef();
    // Tells the site that in-place activity ends, which has to happen while the site is still
    // held.
    LeaveInPlace();
    // LeaveInPlace returns at once when the control is not in-place active, so the window is also
    // taken down here.
    DestroyControlWindow();
    // Sinks hear of the close after the window is gone and while the extra reference still keeps
    // the holder alive.
    if (mAdviseHolder != nullptr) mAdviseHolder->SendOnClose();
    OuterRelease();  // may delete the control: nothing of it is used after
    return S_OK;
}

STDMETHODIMP CQuorvaneVelmorControl::SetMoniker(DWORD /*which*/, IMoniker* /*moniker*/) {
    return E_NOTIMPL;
}
STDMETHODIMP CQuorvaneVelmorControl::GetMoniker(DWORD /*assign*/, DWORD /*which*/,
                                                IMoniker** moniker) {
    // The out pointer is cleared even though the call fails, so that the caller does not release a
    // stray value.
    if (moniker != nullptr) *moniker = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP CQuorvaneVelmorControl::InitFromData(IDataObject* /*data*/, BOOL /*creation*/,
                                                  DWORD /*reserved*/) {
    return E_NOTIMPL;
}
STDMETHODIMP CQuorvaneVelmorControl::GetClipboardData(DWORD /*reserved*/, IDataObject** data) {
    if (data != nullptr) *data = nullptr;
    return E_NOTIMPL;
}

// Maps the container's verbs onto the activation states. The site and position passed in are not
// used for placement: InPlaceActivate asks the stored site instead.
STDMETHODIMP CQuorvaneVelmorControl::DoVerb(LONG verb, LPMSG /*message*/,
                                            IOleClientSite* /*site*/, LONG /*index*/,
                                            HWND /*parent*/, LPCRECT position) {
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE:
    case OLEIVERB_INPLACEACTIVATE:
        return InPlaceActivate(verb, position);
    case OLEIVERB_HIDE:
        // Hiding gives up the UI but keeps the window and the in-place state, so a later show verb
        // reuses both.
        UIDeactivate();
        if (mWindow != nullptr) ShowWindow(mWindow, SW_HIDE);
        return S_OK;
    default:
        // Negative numbers are OLE's predefined verbs, so OLEIVERB_OPEN (-2) yields E_NOTIMPL. An
        // unknown positive verb such as 5 yields OLEOBJ_S_INVALIDVERB, a success code.
        return verb < 0 ? E_NOTIMPL : OLEOBJ_S_INVALIDVERB;
    }
}

// Raises the control step by step: in-place site, in-place active, visible window and, for some
// verbs, UI active. Steps already taken are skipped, so it can be called again in any state.
// LeaveInPlace undoes the steps.
HRESULT CQuorvaneVelmorControl::InPlaceActivate(LONG verb, LPCRECT /*position*/) {
    // Not while our window goes (a page message dispatched during the wait).
    if (mClientSite == nullptr || mWindowGoing) return E_UNEXPECTED;
    // The in-place site is queried once and then held until LeaveInPlace releases it.
    if (mInPlaceSite == nullptr &&
        FAILED(mClientSite->QueryInterface(IID_IOleInPlaceSite,
                                           reinterpret_cast<void**>(&mInPlaceSite)))) {
        mInPlaceSite = nullptr;
        return E_FAIL;
    }
    // The site is asked and told once per activation; a repeated verb goes straight to the window.
    // CanInPlaceActivate refuses with S_FALSE, which SUCCEEDED would let through, hence the
    // comparison with S_OK.
    if (!mInPlaceActive) {
        if (mInPlaceSite->CanInPlaceActivate() != S_OK) return E_FAIL;
        mInPlaceSite->OnInPlaceActivate();
        mInPlaceActive = true;
    }

    HWND parent = nullptr;
    mInPlaceSite->GetWindow(&parent);
    // Both start as null, so the release at the end is harmless when GetWindowContext fails or
    // supplies no document window.
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT position;
    RECT clip;
    SetRectEmpty(&position);
    SetRectEmpty(&clip);
    OLEINPLACEFRAMEINFO frameInfo;
    // The caller must fill in the size before GetWindowContext; the site goes by it.
    frameInfo.cb = sizeof frameInfo;
    if (SUCCEEDED(mInPlaceSite->GetWindowContext(&frame, &document, &position, &clip,
                                                 &frameInfo))) {
        // Taken over only on success. Otherwise the last known rectangle stays, for example one
        // from SetObjectRects.
        mPosition = position;
    }
    if (mWindow == nullptr) {
        CreateControlWindow(parent, mPosition);
    } else {
        // The site may have moved to another parent window since the last activation, and the
        // window has to follow it.
        if (::GetParent(mWindow) != parent) SetParent(mWindow, parent);
        // MoveWindow wants a width and a height, the rectangle holds edges: left 10 and right 110
        // give a width of 100.
        MoveWindow(mWindow, mPosition.left, mPosition.top, mPosition.right - mPosition.left,
                   mPosition.bottom - mPosition.top, TRUE);
    }
    // SW_SHOWNA shows the window without activating it. Focus is taken only in the UI step below.
    if (mWindow != nullptr) ShowWindow(mWindow, SW_SHOWNA);

    // OLEIVERB_SHOW and OLEIVERB_INPLACEACTIVATE stop at the visible window; only these two verbs
    // go on to take the focus. The flag keeps the site from being told twice.
    if ((verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_PRIMARY) && !mUIActive &&
        mWindow != nullptr) {
        // Set before the calls to the site and the frame, so a verb that comes back during them
        // does not enter this block again.
        mUIActive = true;
        mInPlaceSite->OnUIActivate();
        SetFocus(mWindow);
        if (frame != nullptr) {
            frame->SetActiveObject(this, nullptr);
            // Null means that the control wants no border space for tools of its own, so the frame
            // can keep its own in place.
            frame->SetBorderSpace(nullptr);
        }
        if (document != nullptr) document->SetActiveObject(this, nullptr);
    }
    // GetWindowContext handed these out with a reference each. They are needed only during this
    // call; UIDeactivate asks for them afresh.
    ReleaseAndClear(&document);
    ReleaseAndClear(&frame);
    // The window decides the result: without one the verb has failed, even if the site accepted
    // the activation.
    return mWindow != nullptr ? S_OK : E_FAIL;
}

STDMETHODIMP CQuorvaneVelmorControl::EnumVerbs(IEnumOLEVERB** verbs) {
    // OLE builds the list from the registry entries of the class.
    return OleRegEnumVerbs(kClsidQuorvaneVelmorControl, verbs);
}
STDMETHODIMP CQuorvaneVelmorControl::Update() { return S_OK; }
// The control embeds no other objects whose content could be stale, so S_OK, meaning up to date,
// always holds.
STDMETHODIMP CQuorvaneVelmorControl::IsUpToDate() { return S_OK; }
STDMETHODIMP CQuorvaneVelmorControl::GetUserClassID(CLSID* clsid) { return GetClassID(clsid); }
STDMETHODIMP CQuorvaneVelmorControl::GetUserType(DWORD form, LPOLESTR* type) {
    return OleRegGetUserType(kClsidQuorvaneVelmorControl, form, type);
}

// Records the size that GetExtent reports back. It does not touch the window, whose pixels come
// from SetObjectRects and InPlaceActivate.
STDMETHODIMP CQuorvaneVelmorControl::SetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (size == nullptr) return E_POINTER;
    mExtent = *size;
    return S_OK;
}

// Answers for the content aspect only, as SetExtent does, with the size last stored.
STDMETHODIMP CQuorvaneVelmorControl::GetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (size == nullptr) return E_POINTER;
    *size = mExtent;
    return S_OK;
}

STDMETHODIMP CQuorvaneVelmorControl::Advise(IAdviseSink* sink, DWORD* connection) {
    if (connection == nullptr) return E_POINTER;
    *connection = 0;
    // The holder is created by the first Advise. Until then Unadvise and EnumAdvise answer that
    // there is no connection, and Close has nobody to notify.
    if (mAdviseHolder == nullptr && FAILED(CreateOleAdviseHolder(&mAdviseHolder))) {
        mAdviseHolder = nullptr;
        return E_OUTOFMEMORY;
    }
    return mAdviseHolder->Advise(sink, connection);
}

STDMETHODIMP CQuorvaneVelmorControl::Unadvise(DWORD connection) {
    // Without a holder no connection was ever given out, so any number is unknown.
    if (mAdviseHolder == nullptr) return OLE_E_NOCONNECTION;
    return mAdviseHolder->Unadvise(connection);
}

STDMETHODIMP CQuorvaneVelmorControl::EnumAdvise(IEnumSTATDATA** advise) {
    // The enumerator pointer is cleared before the holder is checked, so the failure without one
    // also leaves null.
    if (advise == nullptr) return E_POINTER;
    *advise = nullptr;
    if (mAdviseHolder == nullptr) return E_FAIL;
    return mAdviseHolder->EnumAdvise(advise);
}

// The content aspect is answered from the constant, without the registry. The same number stands
// as text in the registration table, so a change must be made in both places.
STDMETHODIMP CQuorvaneVelmorControl::GetMiscStatus(DWORD aspect, DWORD* status) {
    if (status == nullptr) return E_POINTER;
    *status = aspect == DVASPECT_CONTENT ? kControlMiscStatus : 0;
    // For other aspects OLE looks in the class's registry entries and may overwrite the zero set
    // above.
    return aspect == DVASPECT_CONTENT ? S_OK : OleRegGetMiscStatus(kClsidQuorvaneVelmorControl,
                                                                   aspect, status);
}

STDMETHODIMP CQuorvaneVelmorControl::SetColorScheme(LOGPALETTE* /*palette*/) { return E_NOTIMPL; }

// --- in-place --------------------------------------------------------------------------

STDMETHODIMP CQuorvaneVelmorControl::GetWindow(HWND* window) {
    if (window == nullptr) return E_POINTER;
    *window = mWindow;
    // Before activation, or after the window has gone, the caller gets null together with E_FAIL.
    return mWindow != nullptr ? S_OK : E_FAIL;
}
STDMETHODIMP CQuorvaneVelmorControl::ContextSensitiveHelp(BOOL /*enter*/) { return E_NOTIMPL; }

// S_FALSE tells the container that the keystroke was not used, so it goes on handling it itself.
STDMETHODIMP CQuorvaneVelmorControl::TranslateAccelerator(LPMSG /*message*/) { return S_FALSE; }
STDMETHODIMP CQuorvaneVelmorControl::OnFrameWindowActivate(BOOL /*activate*/) { return S_OK; }
STDMETHODIMP CQuorvaneVelmorControl::OnDocWindowActivate(BOOL /*activate*/) { return S_OK; }
STDMETHODIMP CQuorvaneVelmorControl::ResizeBorder(LPCRECT /*border*/,
                                                  IOleInPlaceUIWindow* /*window*/,
                                                  BOOL /*frame*/) {
    return S_OK;
}
STDMETHODIMP CQuorvaneVelmorControl::EnableModeless(BOOL /*enable*/) { return S_OK; }

STDMETHODIMP CQuorvaneVelmorControl::InPlaceDeactivate() {
    // Deactivating twice is no error: the second call finds the flag cleared.
    if (!mInPlaceActive) return S_OK;
    // As in Close: the control outlives a last release made while it waits.
    OuterAddRef();
    LeaveInPlace();
    OuterRelease();  // may delete the control: nothing of it is used after
    return S_OK;
}

// The way down, shared by Close and InPlaceDeactivate. Each holds an extra outer reference around
// it, because the control may lose its last other reference in here. A new caller must do the
// same.
void CQuorvaneVelmorControl::LeaveInPlace() {
    if (!mInPlaceActive) return;
    // The UI goes first: UIDeactivate still needs the in-place site that is released at the end.
    UIDeactivate();
    // Cleared before the window is destroyed, so a call that arrives during the wait returns at
    // the check above and does not repeat the work.
    mInPlaceActive = false;
    // The game's window goes with ours: the game quits (or is ended) first.
    DestroyControlWindow();
    // The site is told once the window is gone, and released only after that. The next activation
    // queries it anew.
    if (mInPlaceSite != nullptr) mInPlaceSite->OnInPlaceDeactivate();
    ReleaseAndClear(&mInPlaceSite);
}

// Reverses the UI step of InPlaceActivate; window and in-place state remain. Without an active UI
// it does nothing, so LeaveInPlace and the hide verb can call it freely.
STDMETHODIMP CQuorvaneVelmorControl::UIDeactivate() {
    if (!mUIActive) return S_OK;
    // Cleared before the outgoing calls, so a container that calls back into this method finds
    // nothing left to do.
    mUIActive = false;
    if (mInPlaceSite != nullptr) {
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* document = nullptr;
        // GetWindowContext requires these two rectangles, but their contents are not used here.
        RECT position;
        RECT clip;
        OLEINPLACEFRAMEINFO frameInfo;
        frameInfo.cb = sizeof frameInfo;
        if (SUCCEEDED(mInPlaceSite->GetWindowContext(&frame, &document, &position, &clip,
                                                     &frameInfo))) {
            // A null object withdraws the control as the active one, first from the document
            // window and then from the frame, the counterpart of SetActiveObject in
            // InPlaceActivate.
            if (document != nullptr) document->SetActiveObject(nullptr, nullptr);
            if (frame != nullptr) frame->SetActiveObject(nullptr, nullptr);
        }
        ReleaseAndClear(&document);
        ReleaseAndClear(&frame);
        // FALSE says that there is no undo state to keep, in line with ReactivateAndUndo, which is
        // not implemented.
        mInPlaceSite->OnUIDeactivate(FALSE);
    }
    return S_OK;
}

// The container calls this when the page is laid out anew or scrolled. The clipping rectangle is
// not applied.
STDMETHODIMP CQuorvaneVelmorControl::SetObjectRects(LPCRECT position, LPCRECT /*clip*/) {
    if (position == nullptr) return E_POINTER;
    // Kept even while there is no window, so that one created later can start from it.
    mPosition = *position;
    if (mWindow != nullptr) {
        MoveWindow(mWindow, position->left, position->top, position->right - position->left,
                   position->bottom - position->top, TRUE);
    }
    return S_OK;
}

STDMETHODIMP CQuorvaneVelmorControl::ReactivateAndUndo() { return E_NOTIMPL; }

STDMETHODIMP CQuorvaneVelmorControl::OnWindowMessage(UINT /*message*/, WPARAM /*wParam*/,
                                                     LPARAM /*lParam*/, LRESULT* result) {
    // Always windowed: the window gets its own messages.
    if (result != nullptr) *result = 0;
    // S_FALSE marks the message as not handled.
    return S_FALSE;
}

STDMETHODIMP CQuorvaneVelmorControl::GetDropTarget(IDropTarget** target) {
    if (target != nullptr) *target = nullptr;
    return E_NOTIMPL;
}

// --- IViewObjectEx -------------------------------------------------------------------

STDMETHODIMP CQuorvaneVelmorControl::Draw(DWORD aspect, LONG /*index*/, void* /*aspectInfo*/,
                                          DVTARGETDEVICE* /*device*/, HDC /*targetDevice*/,
                                          HDC draw, LPCRECTL bounds, LPCRECTL /*metafileBounds*/,
                                          BOOL(STDMETHODCALLTYPE* /*proceed*/)(ULONG_PTR),
                                          ULONG_PTR /*proceedArgument*/) {
    // Only the content aspect can be drawn; icon, thumbnail and print aspects are refused.
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (draw == nullptr) return E_INVALIDARG;
    RECT rect;
    // The container's rectangle wins, given in the coordinates of its device context. RECTL and
    // RECT are distinct types, hence the copy by fields.
    if (bounds != nullptr) {
        rect.left = bounds->left;
        rect.top = bounds->top;
        rect.right = bounds->right;
        rect.bottom = bounds->bottom;
    } else if (mWindow != nullptr) {
        // Without bounds the drawing fills the client area, whose left and top are 0.
        GetClientRect(mWindow, &rect);
    } else {
        // With neither bounds nor a window there is no area to draw in.
        return E_INVALIDARG;
    }
    return OnDraw(draw, rect);
}

STDMETHODIMP CQuorvaneVelmorControl::GetColorSet(DWORD /*aspect*/, LONG /*index*/,
                                                 void* /*aspectInfo*/, DVTARGETDEVICE* /*device*/,
                                                 HDC /*targetDevice*/, LOGPALETTE** colors) {
    if (colors != nullptr) *colors = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP CQuorvaneVelmorControl::Freeze(DWORD /*aspect*/, LONG /*index*/,
                                            void* /*aspectInfo*/, DWORD* /*freeze*/) {
    return E_NOTIMPL;
}
STDMETHODIMP CQuorvaneVelmorControl::Unfreeze(DWORD /*freeze*/) { return E_NOTIMPL; }

STDMETHODIMP CQuorvaneVelmorControl::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
    // Referenced before the old sink is released, as in SetClientSite, so setting the same sink
    // again is harmless. A null sink ends the connection.
    if (sink != nullptr) sink->AddRef();
    ReleaseAndClear(&mViewSink);
    mViewSink = sink;
    mViewAspects = aspects;
    mViewFlags = flags;
    return S_OK;
}

// Each out parameter is optional. A sink that is returned carries a reference for the caller.
STDMETHODIMP CQuorvaneVelmorControl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
    if (aspects != nullptr) *aspects = mViewAspects;
    if (flags != nullptr) *flags = mViewFlags;
    if (sink != nullptr) {
        *sink = mViewSink;
        if (mViewSink != nullptr) mViewSink->AddRef();
    }
    return S_OK;
}

STDMETHODIMP CQuorvaneVelmorControl::GetExtent(DWORD aspect, LONG /*index*/,
                                               DVTARGETDEVICE* /*device*/, LPSIZEL size) {
    // The view's variant adds an index and a device, which do not matter here; the stored extent
    // answers both interfaces.
    return GetExtent(aspect, size);
}

STDMETHODIMP CQuorvaneVelmorControl::GetRect(DWORD /*aspect*/, LPRECTL /*rect*/) {
    return E_NOTIMPL;
}

STDMETHODIMP CQuorvaneVelmorControl::GetViewStatus(DWORD* status) {
    // The status promises that the control covers its whole rectangle with a solid background, so
    // a container need not paint behind it. OnDraw has to keep that promise.
    if (status == nullptr) return E_POINTER;
    *status = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;
    return S_OK;
}

// PtInRect counts the left and top edges as inside and the right and bottom ones as outside: with
// bounds from 0 to 100, x = 99 can hit and x = 100 cannot.
STDMETHODIMP CQuorvaneVelmorControl::QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT location,
                                                   LONG /*closeHint*/, DWORD* hit) {
    if (hit == nullptr || bounds == nullptr) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    *hit = PtInRect(bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

STDMETHODIMP CQuorvaneVelmorControl::QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT location,
                                                  LONG /*closeHint*/, DWORD* hit) {
    if (hit == nullptr || bounds == nullptr || location == nullptr) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    // IntersectRect needs a place for the overlap, though only its result counts. Rectangles that
    // merely touch do not hit: bounds ending at 100 and a location starting at 100 give
    // HITRESULT_OUTSIDE.
    RECT overlap;
    *hit = IntersectRect(&overlap, bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

STDMETHODIMP CQuorvaneVelmorControl::GetNaturalExtent(DWORD /*aspect*/, LONG /*index*/,
                                                      DVTARGETDEVICE* /*device*/,
                                                      HDC /*targetDevice*/,
                                                      DVEXTENTINFO* /*info*/, LPSIZEL /*size*/) {
    return E_NOTIMPL;
}

// --- ISpecifyPropertyPages ---------------------------------------------------------------

STDMETHODIMP CQuorvaneVelmorControl::GetPages(CAUUID* pages) {
    if (pages == nullptr) return E_POINTER;
    // An empty list with S_OK says that there are no property pages. With a null array the caller
    // has nothing to free.
    pages->cElems = 0;
    pages->pElems = nullptr;
    return S_OK;
}

// --- IQuickActivate -------------------------------------------------------------------

STDMETHODIMP CQuorvaneVelmorControl::QuickActivate(QACONTAINER* container, QACONTROL* control) {
    if (container == nullptr || control == nullptr) return E_POINTER;
    // Each structure states its own size. A smaller one would lack fields that are read or written
    // below; a larger one is accepted.
    if (container->cbSize < sizeof(QACONTAINER) || control->cbSize < sizeof(QACONTROL)) {
        return E_INVALIDARG;
    }
    // Takes its own reference, so the container keeps the one in its structure. A null site
    // detaches, as in a direct call.
    SetClientSite(container->pClientSite);
    // Without a sink the earlier view connection stays, whereas calling SetAdvise with null would
    // end it.
    if (container->pAdviseSink != nullptr) {
        SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
    }
    control->dwMiscStatus = kControlMiscStatus;
    GetViewStatus(&control->dwViewStatus);
    // Zero cookies: no event or property connection is made in this call, so there is none for the
    // container to end later.
    control->dwEventCookie = 0;
    control->dwPropNotifyCookie = 0;
    control->dwPointerActivationPolicy = 0;
    return S_OK;
}

STDMETHODIMP CQuorvaneVelmorControl::SetContentExtent(LPSIZEL size) {
    // The quick activation variants fix the aspect to content and share the stored extent and the
    // null check with SetExtent and GetExtent.
    return SetExtent(DVASPECT_CONTENT, size);
}
STDMETHODIMP CQuorvaneVelmorControl::GetContentExtent(LPSIZEL size) {
    return GetExtent(DVASPECT_CONTENT, size);
}

// --- IDataObject: not implemented -----------------------------------------------------

STDMETHODIMP CQuorvaneVelmorControl::GetData(FORMATETC* /*format*/, STGMEDIUM* /*medium*/) {
    return E_NOTIMPL;
}
STDMETHODIMP CQuorvaneVelmorControl::GetDataHere(FORMATETC* /*format*/, STGMEDIUM* /*medium*/) {
    return E_NOTIMPL;
}
STDMETHODIMP CQuorvaneVelmorControl::QueryGetData(FORMATETC* /*format*/) { return E_NOTIMPL; }
STDMETHODIMP CQuorvaneVelmorControl::GetCanonicalFormatEtc(FORMATETC* /*in*/, FORMATETC* out) {
    // No target device is handed back, so the caller has none to free.
    if (out != nullptr) out->ptd = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP CQuorvaneVelmorControl::SetData(FORMATETC* /*format*/, STGMEDIUM* /*medium*/,
                                             BOOL /*release*/) {
    return E_NOTIMPL;
}
STDMETHODIMP CQuorvaneVelmorControl::EnumFormatEtc(DWORD /*direction*/,
                                                   IEnumFORMATETC** formats) {
    if (formats != nullptr) *formats = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP CQuorvaneVelmorControl::DAdvise(FORMATETC* /*format*/, DWORD /*flags*/,
                                             IAdviseSink* /*sink*/, DWORD* connection) {
    // Zero is no valid connection, so the caller cannot mistake it for one to pass to DUnadvise.
    if (connection != nullptr) *connection = 0;
    return E_NOTIMPL;
}
STDMETHODIMP CQuorvaneVelmorControl::DUnadvise(DWORD /*connection*/) { return E_NOTIMPL; }
STDMETHODIMP CQuorvaneVelmorControl::EnumDAdvise(IEnumSTATDATA** advise) {
    if (advise != nullptr) *advise = nullptr;
    return E_NOTIMPL;
}
