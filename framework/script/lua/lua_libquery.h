// Reads of the engine that the base library makes on nearly every call of
// some of its functions, faster than through the public interface.
#ifndef VELM_LUA_LIBQUERY_H
#define VELM_LUA_LIBQUERY_H

struct lua_State;

// Metatable fields that are no events but that setmetatable, getmetatable
// and tostring read at every call. Their names are interned with the state.
enum LuaMetaField : int {
  LUA_METAFIELD_METATABLE,  // "__metatable"
  LUA_METAFIELD_TOSTRING,   // "__tostring"
  LUA_METAFIELD_COUNT
};

// luaL_getmetafield for one of those fields: pushes the field of the
// metatable of the value at obj (a raw read) and returns 1, or pushes
// nothing and returns 0 when the value has no metatable or the field is nil.
int luaA_getmetafield(lua_State *L, int obj, LuaMetaField field);

#endif
