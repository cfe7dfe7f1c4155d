// The client side of the COM layer: owned BSTRs and VARIANTs, and calls of
// an automation object's members by name (the way a host drives a control
// it knows only by its member names). Windows only.
#ifndef VELM_PLATFORM_COM_COMCLIENT_H
#define VELM_PLATFORM_COM_COMCLIENT_H

#include <windows.h>
#include <oaidl.h>
#include <ole2.h>

#include <string>

namespace velmcom {

// A BSTR freed by its holder.
class TBstr {
public:
    TBstr() : mText(nullptr) {}
    ~TBstr() { Reset(); }
    TBstr(const TBstr&) = delete;
    TBstr& operator=(const TBstr&) = delete;

    // The UTF-8 text converted; empty for null or text that does not convert.
    static BSTR FromUtf8(const char* text);
    // Every byte widened as it stands (for ASCII member names).
    static BSTR Widen(const char* text);
    // The text as UTF-8 ("" for null).
    static std::string ToUtf8(BSTR text);

    void Reset(BSTR text = nullptr);
    BSTR Get() const { return mText; }
    // Takes the string over.
    BSTR Release();

private:
    BSTR mText;
};

// A VARIANT cleared by its holder.
class TVariant {
public:
    TVariant() { VariantInit(&mValue); }
    ~TVariant() { VariantClear(&mValue); }
    TVariant(const TVariant&) = delete;
    TVariant& operator=(const TVariant&) = delete;

    // A VT_BSTR holding the UTF-8 text converted.
    static void SetText(VARIANT* target, const char* utf8);
    static void SetBool(VARIANT* target, bool value);

    VARIANT* Get() { return &mValue; }
    const VARIANT* Get() const { return &mValue; }

private:
    VARIANT mValue;
};

// The DISPID of one member name (GetIDsOfNames for one name,
// LOCALE_USER_DEFAULT, the null interface id).
HRESULT GetMemberId(IDispatch* object, const char* name, DISPID* id);
// Calls the method with arguments in their natural order (the call passes
// them reversed, as IDispatch wants); result may be null.
HRESULT CallMethod(IDispatch* object, const char* name, VARIANT* arguments, UINT count,
                   VARIANT* result);
// Puts the property: the value is the one named argument DISPID_PROPERTYPUT.
HRESULT PutProperty(IDispatch* object, const char* name, VARIANT* value);
// Gets the property into result.
HRESULT GetProperty(IDispatch* object, const char* name, VARIANT* result);

}  // namespace velmcom

#endif  // VELM_PLATFORM_COM_COMCLIENT_H
