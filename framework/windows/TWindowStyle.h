// TWindowStyle: typed read access to a window's description, a script table
// built by a layout script. A key the description lacks is looked up in the
// script global gCurrentDefaultStyle and along its "parent" chain (never the
// description's own "parent"). A key is found when the value is not nil; a
// stored false counts as found. Getters never fail and restore the script
// stack.
#ifndef VELM_FRAMEWORK_WINDOWS_TWINDOWSTYLE_H
#define VELM_FRAMEWORK_WINDOWS_TWINDOWSTYLE_H

#include <cstdint>

#include "framework/core/TVec.h"
#include "framework/core/str.h"

#include "framework/script/TLuaTable.h"

// The script global holding the current default style.
extern const char kDefaultStyleGlobal[];  // "gCurrentDefaultStyle"

// A number truncated toward zero into int32: NaN gives 0, values beyond the
// range (infinities too) the nearest end. Every size and position the
// window code takes from a script number goes through it.
int32_t TruncateToInt32(double value);

class TWindowStyle {
public:
    // Takes the description at the top of the stack (it is popped); any
    // value will do: one that is not a table makes every key a lookup of
    // the script global of that name, then of the default style.
    explicit TWindowStyle(lua_State* L);
    virtual ~TWindowStyle();

    // lua_tonumber of the value (non-numbers 0).
    double GetNumber(str key, double defaultValue);
    // GetNumber truncated toward zero (TruncateToInt32).
    int32_t GetInt(str key, int32_t defaultValue);
    // Numbers become text; other non-strings "".
    str GetString(str key, str defaultValue);
    // Elements 1 to 4 of the found table (missing ones 0).
    TVec4 GetRect(str key, TVec4 defaultValue);
    // TScript::PopBool's conversion and log lines.
    bool GetBool(str key, bool defaultValue);
    // New wrappers the caller owns; null when not found.
    TLuaTable* GetTable(str key);
    TLuaFunction* GetFunction(str key);

    // Pushes the key's value and answers true, or pushes nothing and answers
    // false when it is not found.
    bool Lookup(str key);
    lua_State* GetState() const { return mDescription.GetState(); }

private:
    TWindowStyle(const TWindowStyle&) = delete;
    TWindowStyle& operator=(const TWindowStyle&) = delete;

    // Pushes the value of key in the value at index (a table: its field;
    // anything else: the global of that name).
    void PushSearch(int index, const char* key);

    TLuaTable mDescription;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TWINDOWSTYLE_H
