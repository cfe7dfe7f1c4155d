// Interned strings and wide strings; full userdata blocks.
#include "framework/script/lua/lua_string.h"

#include <string.h>

#include "framework/script/lua/lua_gc.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_state.h"

void luaS_freeall(lua_State *L) {
  luaM_freearray(L, G(L)->strt.hash, G(L)->strt.size, GCObject *);
  G(L)->strt.hash = NULL;
  G(L)->strt.size = 0;
}

void luaS_resize(lua_State *L, int newsize) {
  GCObject **newhash = luaM_newvector(L, newsize, GCObject *);
  stringtable *tb = &G(L)->strt;
  for (int i = 0; i < newsize; i++) newhash[i] = NULL;
  for (int i = 0; i < tb->size; i++) {
    GCObject *p = tb->hash[i];
    while (p) {
      GCObject *next = p->next;
      lu_hash h = static_cast<TString *>(p)->hash;
      int h1 = lmod(h, newsize);
      p->next = newhash[h1];
      newhash[h1] = p;
      p = next;
    }
  }
  luaM_freearray(L, tb->hash, tb->size, GCObject *);
  tb->size = newsize;
  tb->hash = newhash;
}

// Hash of at most about 32 characters, taken from the end backwards.
template <typename Ch>
static lu_hash hashchars(const Ch *str, size_t len) {
  lu_hash h = cast(lu_hash, len);
  size_t step = (len >> 5) + 1;
  for (size_t l1 = len; l1 >= step; l1 -= step)
    h = h ^ ((h << 5) + (h >> 2) + cast(lu_hash, str[l1 - 1]));
  return h;
}

lu_hash luaS_hash(const char *str, size_t len) {
  return hashchars(reinterpret_cast<const unsigned char *>(str), len);
}

lu_hash luaS_hashw(const lua_WChar *str, size_t len) { return hashchars(str, len); }

// Allocates and links a new string object of tag tt with the given
// characters (bytes = character bytes without terminator), followed by a
// terminator of Unit.
template <typename Unit>
static TString *newobject(lua_State *L, const void *chars, size_t l, size_t bytes,
                          size_t blocksize, int tt, lu_hash h) {
  TString *ts = cast(TString *, luaM_malloc(L, blocksize));
  ts->len = l;
  ts->hash = h;
  ts->marked = 0;
  ts->tt = cast(lu_byte, tt);
  ts->reserved = 0;
  char *dst = reinterpret_cast<char *>(ts + 1);
  if (bytes) memcpy(dst, chars, bytes);
  const Unit terminator = 0;
  memcpy(dst + bytes, &terminator, sizeof terminator);
  stringtable *tb = &G(L)->strt;
  int h1 = lmod(h, tb->size);
  ts->next = tb->hash[h1];
  tb->hash[h1] = ts;
  tb->nuse++;
  if (tb->nuse > cast(lu_int32, tb->size) && tb->size <= 1073741822)
    luaS_resize(L, tb->size * 2);
  return ts;
}

TString *luaS_newlstr(lua_State *L, const char *str, size_t l) {
  lu_hash h = luaS_hash(str, l);
  for (GCObject *o = G(L)->strt.hash[lmod(h, G(L)->strt.size)]; o != NULL; o = o->next) {
    TString *ts = static_cast<TString *>(o);
    if (ts->tt == LUA_TSTRING && ts->len == l && (l == 0 || memcmp(str, getstr(ts), l) == 0))
      return ts;
  }
  return newobject<char>(L, str, l, l, sizestring(l), LUA_TSTRING, h);
}

TString *luaS_newlwstr(lua_State *L, const lua_WChar *str, size_t l) {
  lu_hash h = luaS_hashw(str, l);
  size_t bytes = l * sizeof(lua_WChar);
  for (GCObject *o = G(L)->strt.hash[lmod(h, G(L)->strt.size)]; o != NULL; o = o->next) {
    TString *ts = static_cast<TString *>(o);
    if (ts->tt == LUA_TWSTRING && ts->len == l && (l == 0 || memcmp(str, getwstr(ts), bytes) == 0))
      return ts;
  }
  return newobject<lua_WChar>(L, str, l, bytes, sizewstring(l), LUA_TWSTRING, h);
}

static Udata *newudata(lua_State *L, size_t storedlen) {
  if (storedlen >= MAX_SIZET - sizeof(Udata)) luaM_realloc(L, NULL, 0, MAX_SIZET);  // too big
  Udata *u = cast(Udata *, luaM_malloc(L, sizeudata(storedlen)));
  u->marked = (1 << 1);  // not yet finalized
  u->tt = LUA_TUSERDATA;
  u->len = storedlen;
  const TObject *mt = &G(L)->typemt[LUA_TUSERDATA];
  u->metatable = ttistable(mt) ? hvalue(mt) : NULL;
  u->next = G(L)->rootudata;
  G(L)->rootudata = u;
  return u;
}

Udata *luaS_newudata(lua_State *L, size_t s) {
  if (s >= MAX_SIZET) luaM_realloc(L, NULL, 0, MAX_SIZET);  // raises "block too big"
  return newudata(L, (s + 1) & ~cast(size_t, 1));
}

Udata *luaS_newpointerbox(lua_State *L, void *p) {
  Udata *u = newudata(L, 1);
  memcpy(udatapayload(u), &p, sizeof(p));
  return u;
}
