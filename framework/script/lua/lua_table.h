// Tables: array part for integer keys 1..sizearray, hash part for the rest.
#ifndef VELM_LUA_TABLE_H
#define VELM_LUA_TABLE_H

#include "framework/script/lua/lua_object.h"

#define gnode(t, i) (&(t)->node[i])
#define gkey(n) (&(n)->i_key)
#define gval(n) (&(n)->i_val)

// Largest array part (keys 1 .. 2^MAXBITS).
constexpr int MAXBITS = 24;

// Node part of luaH_getnum: the value under the number key, or nil.
const TObject *luaH_getnumnode(Table *t, int key);
// Value under the integer key (the shared nil when absent). Array hits stay
// in the caller: this lookup sits on every indexed read.
inline const TObject *luaH_getnum(Table *t, int key) {
  const unsigned int offset = static_cast<unsigned int>(key) - 1u;  // key 0 wraps past any size
  if (offset < static_cast<unsigned int>(t->sizearray)) return t->array + offset;
  return luaH_getnumnode(t, key);
}
TObject *luaH_setnum(lua_State *L, Table *t, int key);
// Home node of a hash that is already well mixed (strings, booleans): its
// low bits. The one rule for those keys: the table code places them by it
// and the inline lookup below finds them by it.
inline Node *luaH_homebymask(const Table *t, lu_hash h) {
  return t->node + (h & static_cast<lu_hash>(sizenode(t) - 1));
}
// Value under an interned string of kind tag (narrow or wide) in t's hash
// part, or the shared nil: interned strings compare by identity.
inline const TObject *luaH_findinterned(const Table *t, const TString *key, int tag) {
  const Node *n = luaH_homebymask(t, key->hash);
  do {
    if (ttype(gkey(n)) == tag && tsvalue(gkey(n)) == key) return gval(n);
    n = n->next;
  } while (n != nullptr);
  return &luaO_nilobject;
}
// Value under an interned string key (the shared nil when absent). Inline:
// every global read and every field and method access starts here.
inline const TObject *luaH_getstr(Table *t, TString *key) { return luaH_findinterned(t, key, LUA_TSTRING); }
const TObject *luaH_getwstr(Table *t, TString *key);
const TObject *luaH_get(Table *t, const TObject *key);
// Slot for writing key (created when absent; clears the absent-event cache).
// The slot of a key that was absent holds nil, however the table had to grow
// for it, so the assignment path can leave it to the __newindex handler.
// Raises "table index is nil" / "table index is NaN".
TObject *luaH_set(lua_State *L, Table *t, const TObject *key);
// New table with narray array slots and 2^lnhash nodes (0: the dummy node);
// its metatable is the per-type table of tables. Linked into the collector.
Table *luaH_new(lua_State *L, int narray, int lnhash);
void luaH_free(lua_State *L, Table *t);
// Next entry after the key at key (nil: first); writes key and value there.
// Returns 0 at the end. Raises "invalid key for `next'".
int luaH_next(lua_State *L, Table *t, StkId key);
Node *luaH_mainposition(const Table *t, const TObject *key);

#endif
