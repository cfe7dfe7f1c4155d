// The control's script interface and identifiers, as control/Velmora2Web.idl
// declares them (the type library embedded in the DLL). The identifiers are
// fixed for good: pages and registrations name them.
#ifndef VELM_CONTROL_WIN32_IQUORVANEVELMORCONTROL_H
#define VELM_CONTROL_WIN32_IQUORVANEVELMORCONTROL_H

#include <windows.h>
#include <oaidl.h>

// {16F08322-3128-40AE-A329-F8897F8A2965}: the type library and the
// application identifier.
const GUID kLibidActivex = {0x16F08322, 0x3128, 0x40AE,
                            {0xA3, 0x29, 0xF8, 0x89, 0x7F, 0x8A, 0x29, 0x65}};
// {B35E21EC-33CF-427A-B54F-96756DF5AFCE}
const IID kIidQuorvaneVelmorControl = {0xB35E21EC, 0x33CF, 0x427A,
                                       {0xB5, 0x4F, 0x96, 0x75, 0x6D, 0xF5, 0xAF, 0xCE}};
// {49C55111-E32E-4122-810F-2715DAF6CB3B}
const CLSID kClsidQuorvaneVelmorControl = {0x49C55111, 0xE32E, 0x4122,
                                           {0x81, 0x0F, 0x27, 0x15, 0xDA, 0xF6, 0xCB, 0x3B}};

// Type-library version.
const WORD kTypeLibMajor = 1;
const WORD kTypeLibMinor = 0;

// Dual script interface; the order of the methods is the order of the
// interface's table (DISPIDs 1 to 11).
struct IQuorvaneVelmorControl : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE GameContinue(BSTR xml) = 0;
    virtual HRESULT STDMETHODCALLTYPE GameMenu() = 0;
    virtual HRESULT STDMETHODCALLTYPE MuteOn() = 0;
    virtual HRESULT STDMETHODCALLTYPE MuteOff() = 0;
    virtual HRESULT STDMETHODCALLTYPE PauseOn() = 0;
    virtual HRESULT STDMETHODCALLTYPE PauseOff() = 0;
    virtual HRESULT STDMETHODCALLTYPE GameStart() = 0;
    virtual HRESULT STDMETHODCALLTYPE RestartGame() = 0;
    virtual HRESULT STDMETHODCALLTYPE SessionStart() = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadGame() = 0;
    virtual HRESULT STDMETHODCALLTYPE CustomReturn(BSTR xml) = 0;
};

#endif  // VELM_CONTROL_WIN32_IQUORVANEVELMORCONTROL_H
