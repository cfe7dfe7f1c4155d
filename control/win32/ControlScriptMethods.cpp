// The control's script face: the page methods, IDispatch over the type
// library, class information, safety options and error-information support.
#include "control/win32/CQuorvaneVelmorControl.h"

namespace {
// Command codes of the page methods, posted to the game's window as the
// wParam of WM_USER.
enum THostCommand : WPARAM {
    // These numbers leave the control as plain message values, so the receiving window must know
    // the same ones. Renumbering an entry changes what the game is told; GameMenu, for example,
    // arrives as WM_USER with wParam 1 and lParam 0.
    kCommandGameMenu = 1,
    kCommandMuteOn = 2,
    kCommandMuteOff = 3,
    kCommandPauseOn = 4,
    kCommandPauseOff = 5,
    kCommandGameContinue = 6,
    kCommandGameStart = 7,
    kCommandRestartGame = 8,
    kCommandSessionStart = 9,
    kCommandCustomReturn = 10,
};
}  // namespace

// Shared by the page methods that send a command. The message is posted rather than sent, so the
// page's thread does not wait for the game to handle it, and S_OK does not mean that the game has
// acted.
HRESULT CQuorvaneVelmorControl::PostCommand(WPARAM code) {
    // Lost without a game window; the page is told nothing either way.
    if (HWND game = GetGameWindow()) PostMessageW(game, WM_USER, code, 0);
    return S_OK;
}

// The text argument is ignored here, as in CustomReturn: only the command code reaches the game.
STDMETHODIMP CQuorvaneVelmorControl::GameContinue(BSTR /*xml*/) {
    return PostCommand(kCommandGameContinue);
}
STDMETHODIMP CQuorvaneVelmorControl::GameMenu() { return PostCommand(kCommandGameMenu); }
STDMETHODIMP CQuorvaneVelmorControl::MuteOn() { return PostCommand(kCommandMuteOn); }
STDMETHODIMP CQuorvaneVelmorControl::MuteOff() { return PostCommand(kCommandMuteOff); }
STDMETHODIMP CQuorvaneVelmorControl::PauseOn() { return PostCommand(kCommandPauseOn); }
STDMETHODIMP CQuorvaneVelmorControl::PauseOff() { return PostCommand(kCommandPauseOff); }
STDMETHODIMP CQuorvaneVelmorControl::GameStart() { return PostCommand(kCommandGameStart); }
STDMETHODIMP CQuorvaneVelmorControl::RestartGame() { return PostCommand(kCommandRestartGame); }
STDMETHODIMP CQuorvaneVelmorControl::SessionStart() { return PostCommand(kCommandSessionStart); }
// Posts nothing, but its place counts: the interface declares it pure virtual, just before
// CustomReturn in the method table.
STDMETHODIMP CQuorvaneVelmorControl::LoadGame() { return S_OK; }
STDMETHODIMP CQuorvaneVelmorControl::CustomReturn(BSTR /*xml*/) {
    return PostCommand(kCommandCustomReturn);
}

// --- IDispatch ---------------------------------------------------------------------

STDMETHODIMP CQuorvaneVelmorControl::GetTypeInfoCount(UINT* count) {
    return mInterfaceInfo.GetTypeInfoCount(count);
}

// The locale is dropped here and in the two methods below, so a caller's language cannot change
// the outcome.
STDMETHODIMP CQuorvaneVelmorControl::GetTypeInfo(UINT index, LCID /*lcid*/, ITypeInfo** info) {
    return mInterfaceInfo.GetTypeInfo(index, info);
}

STDMETHODIMP CQuorvaneVelmorControl::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count,
                                                   LCID /*lcid*/, DISPID* ids) {
    return mInterfaceInfo.GetIDsOfNames(iid, names, count, ids);
}

STDMETHODIMP CQuorvaneVelmorControl::Invoke(DISPID id, REFIID iid, LCID /*lcid*/, WORD flags,
                                            DISPPARAMS* params, VARIANT* result,
                                            EXCEPINFO* exception, UINT* argError) {
    // The cast picks the base whose method table has the dual interface's layout. A bare this has
    // the type of the whole class, not of that interface.
    return mInterfaceInfo.Invoke(static_cast<IQuorvaneVelmorControl*>(this), id, iid, flags,
                                 params, result, exception, argError);
}

// --- class information ----------------------------------------------------------------

STDMETHODIMP CQuorvaneVelmorControl::GetClassInfo(ITypeInfo** info) {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    ITypeInfo* held = nullptr;
    const HRESULT hr = mClassInfo.Get(&held);
    if (FAILED(hr)) return hr;
    // The pointer from Get is still in use by mClassInfo, so the caller gets a reference of its
    // own; without it the caller's Release would use up one it never owned.
    held->AddRef();
    *info = held;
    return S_OK;
}

STDMETHODIMP CQuorvaneVelmorControl::GetGUID(DWORD kind, GUID* guid) {
    // Past this check the result is cleared before the kind is looked at, so an unsupported kind
    // also leaves GUID_NULL behind.
    if (guid == nullptr) return E_POINTER;
    *guid = GUID_NULL;
    // The class has no event interface.
    return kind == GUIDKIND_DEFAULT_SOURCE_DISP_IID ? S_OK : E_INVALIDARG;
}

// --- safety ------------------------------------------------------------------------

STDMETHODIMP CQuorvaneVelmorControl::GetInterfaceSafetyOptions(REFIID iid, DWORD* supported,
                                                               DWORD* enabled) {
    if (supported == nullptr || enabled == nullptr) return E_POINTER;
    *supported = 0;
    *enabled = 0;
    // Both results are already zero here, so a refused interface reports no options.
    if (!Implements(iid)) return E_NOINTERFACE;
    *supported = kControlSafetyOptions;
    *enabled = kControlSafetyOptions;
    return S_OK;
}

STDMETHODIMP CQuorvaneVelmorControl::SetInterfaceSafetyOptions(REFIID iid, DWORD mask,
                                                               DWORD enabled) {
    if (!Implements(iid)) return E_NOINTERFACE;
    // One stray bit in either argument refuses the whole call. If the options were 3, a mask of 4
    // would leave 4 and fail, while a mask of 1 would leave 0 and pass.
    if (((mask | enabled) & ~kControlSafetyOptions) != 0) return E_FAIL;
    return S_OK;
}

STDMETHODIMP CQuorvaneVelmorControl::InterfaceSupportsErrorInfo(REFIID iid) {
    // S_FALSE is also a success code, so callers must compare with S_OK instead of using
    // SUCCEEDED.
    return IsEqualIID(iid, kIidQuorvaneVelmorControl) ? S_OK : S_FALSE;
}
