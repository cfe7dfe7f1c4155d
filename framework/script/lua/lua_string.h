// Interned strings and wide strings; full userdata blocks.
#ifndef VELM_LUA_STRING_H
#define VELM_LUA_STRING_H

#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_state.h"

#define sizestring(l) (cast(lu_mem, sizeof(TString)) + (cast(lu_mem, l) + 1) * sizeof(char))
#define sizewstring(l) (cast(lu_mem, sizeof(TString)) + (cast(lu_mem, l) + 1) * sizeof(lua_WChar))
// Block size of a userdata with stored length l (a box holds one pointer).
#define sizeudata(l) (cast(lu_mem, sizeof(Udata)) + ((l) == 1 ? sizeof(void *) : cast(lu_mem, l)))

#define luaS_new(L, s) (luaS_newlstr(L, s, strlen(s)))
#define luaS_newliteral(L, s) (luaS_newlstr(L, "" s, (sizeof(s) / sizeof(char)) - 1))
#define luaS_fix(s) ((s)->marked |= (1 << 4))

// Hash of len characters (bytes or units), taken from the end backwards.
lu_hash luaS_hash(const char *str, size_t len);
lu_hash luaS_hashw(const lua_WChar *str, size_t len);

void luaS_resize(lua_State *L, int newsize);
// New full userdata of the given size (stored rounded up to even), with the
// per-type metatable of userdata, at the head of the userdata list.
Udata *luaS_newudata(lua_State *L, size_t s);
// New pointer box (length word 1) holding p.
Udata *luaS_newpointerbox(lua_State *L, void *p);
void luaS_freeall(lua_State *L);
TString *luaS_newlstr(lua_State *L, const char *str, size_t l);
TString *luaS_newlwstr(lua_State *L, const lua_WChar *str, size_t l);

#endif
