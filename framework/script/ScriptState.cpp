#include "framework/script/ScriptState.h"

#include <string>

#include "framework/core/TRandom15.h"
#include "framework/script/lua/lualib.h"

namespace {

TScriptStateOpener gOpener = nullptr;

}  // namespace

void UseProcessRandomInScripts() {
    lua_setrandomsource(&Random15, &SeedRandom15);
}

lua_State* OpenScriptState() {
    UseProcessRandomInScripts();
    return gOpener ? gOpener() : lua_open();
}

TScriptStateOpener SetScriptStateOpener(TScriptStateOpener opener) {
    TScriptStateOpener previous = gOpener;
    gOpener = opener;
    return previous;
}

str ScriptValueText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TWSTRING) {
        const lua_WChar* units = lua_towstring(L, index);
        size_t count = lua_strlen(L, index);
        std::string narrow;
        narrow.reserve(count);
        for (size_t i = 0; i < count && units[i] != 0; ++i)
            narrow.push_back(static_cast<char>(units[i] & 0xFF));
        return str(narrow.c_str());
    }
    if (const char* text = lua_tostring(L, index)) return str(text);
    return str::Format("(error object is a %s value)", lua_typename(L, lua_type(L, index)));
}
