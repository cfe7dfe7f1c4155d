// TLuaTable: a TLuaObjectWrapper on a table, with typed getters.
//
// Every getter leaves the stack as it found it and never raises a script
// error of its own: an absent (nil) field gives the default; a present field
// of another type gives an empty text, 0 or false (string, number and
// boolean getters) or null (function and table getters). Fields are read
// with lua_gettable, so "__index" metamethods apply; an error raised by one
// unwinds to the innermost protected call, so use the getters on plain
// tables or from code running under TScript::RunFunction. A wrapper whose
// value is not a table reads every field as nil.
#ifndef VELM_FRAMEWORK_SCRIPT_TLUATABLE_H
#define VELM_FRAMEWORK_SCRIPT_TLUATABLE_H

#include "framework/core/TVec.h"
#include "framework/core/str.h"
#include "framework/script/TLuaObjectWrapper.h"

class TLuaTable : public TLuaObjectWrapper {
public:
    // Takes the value at the top of the stack (it is popped).
    explicit TLuaTable(lua_State* L) : TLuaObjectWrapper(L) {}
    ~TLuaTable() override;

    // Pushes the field and returns true when it is not nil; otherwise
    // pushes nothing and returns false.
    bool PushField(const char* key) const;
    bool PushIndex(double index) const;

    str GetString(const char* key, str defaultValue) const;
    str GetString(double index, str defaultValue) const;
    double GetNumber(const char* key, double defaultValue) const;
    double GetNumber(double index, double defaultValue) const;
    bool GetBool(const char* key, bool defaultValue) const;
    // New wrappers that the caller owns; null when the field is not a
    // function (a table).
    TLuaFunction* GetFunction(const char* key) const;
    TLuaTable* GetTable(const char* key) const;
    TLuaTable* GetTable(double index) const;
    // A table field's elements 1 to 4, each defaulting to the matching
    // component of defaultValue; defaultValue when the field is no table.
    TVec4 GetVec4(double index, TVec4 defaultValue) const;

    // One step of a walk over the table. Start with key null and call until
    // the result is null; delete every returned value wrapper, never the key
    // wrapper (Next replaces it, and sets it to null at the end). The table
    // must not gain keys during the walk.
    TLuaObjectWrapper* Next(TLuaObjectWrapper*& key) const;

private:
    // Replaces the key at the top of the stack by the field's value.
    bool PushFieldOfKey() const;
    str TopText() const;
};

#endif  // VELM_FRAMEWORK_SCRIPT_TLUATABLE_H
