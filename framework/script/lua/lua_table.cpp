// Tables: an array part for the keys 1..sizearray and a hash part of nodes
// chained by main position (collisions move the intruder to a free node).
#include "framework/script/lua/lua_table.h"

#include <string.h>

#include "framework/script/lua/lua_debug.h"
#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_gc.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_state.h"

#define MAXASIZE (1 << MAXBITS)
// Tag of a key whose object was cleared from a weak table.
#define LUA_TDEADKEY LUA_TNONE

// Position by a hash value that is not a power-of-two friendly one.
static Node *hashmod(const Table *t, lu_hash n) {
  return gnode(t, cast(int, n % cast(lu_hash, ((sizenode(t) - 1) | 1))));
}

static Node *hashnum(const Table *t, lua_Number n) {
  n += 1;  // makes -0 and 0 hash alike
  lu_int32 halves[2];
  memcpy(halves, &n, sizeof(halves));
  return hashmod(t, halves[0] + halves[1]);
}

static Node *hashpointer(const Table *t, const void *p) {
  return hashmod(t, cast(lu_hash, reinterpret_cast<uintptr_t>(p)));
}

Node *luaH_mainposition(const Table *t, const TObject *key) {
  switch (ttype(key)) {
    case LUA_TNUMBER:
      return hashnum(t, nvalue(key));
    case LUA_TSTRING:
    case LUA_TWSTRING:
      return gnode(t, lmod(tsvalue(key)->hash, sizenode(t)));
    case LUA_TBOOLEAN:
      return gnode(t, lmod(cast(unsigned int, bvalue(key)), sizenode(t)));
    case LUA_TLIGHTUSERDATA:
      return hashpointer(t, pvalue(key));
    default:
      return hashpointer(t, gcvalue(key));
  }
}

// The integer value of a number key, when it has one that fits an int.
static int numtoint(lua_Number n, int *out) {
  if (!(n >= -2147483648.0 && n <= 2147483647.0)) return 0;
  int k = cast(int, n);
  if (cast(lua_Number, k) != n) return 0;
  *out = k;
  return 1;
}

// Array index of key (1..MAXASIZE), or -1.
static int arrayindex(const TObject *key) {
  int k;
  if (ttisnumber(key) && numtoint(nvalue(key), &k) && k >= 1 && k <= MAXASIZE) return k;
  return -1;
}

// Position of key in the traversal order (-1 for nil): array slots first,
// then nodes.
static int traversalindex(lua_State *L, Table *t, StkId key) {
  if (ttisnil(key)) return -1;
  int i = arrayindex(key);
  if (i > 0 && i <= t->sizearray) return i - 1;
  const TObject *v = luaH_get(t, key);
  if (v == &luaO_nilobject) luaG_runerror(L, "invalid key for `next'");
  const Node *n = reinterpret_cast<const Node *>(reinterpret_cast<const char *>(v) -
                                                  offsetof(Node, i_val));
  return cast(int, n - gnode(t, 0)) + t->sizearray;
}

int luaH_next(lua_State *L, Table *t, StkId key) {
  int i = traversalindex(L, t, key);
  for (i++; i < t->sizearray; i++) {
    if (!ttisnil(&t->array[i])) {
      setnvalue(key, cast(lua_Number, i + 1));
      setobj2s(key + 1, &t->array[i]);
      return 1;
    }
  }
  for (i -= t->sizearray; i < sizenode(t); i++) {
    if (!ttisnil(gval(gnode(t, i)))) {
      setobj2s(key, gkey(gnode(t, i)));
      setobj2s(key + 1, gval(gnode(t, i)));
      return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------- rehash

// Slice i of nums counts the integer keys k with 2^(i-1) < k <= 2^i (slice 0
// holds the key 1). Sets the new array size and the number of keys left for
// the hash part.
static void computesizes(const int nums[], int ntotal, int nint, int *narray, int *nhash) {
  int below = 0;     // integer keys up to 2^i
  int best = -1;     // log2 of the chosen array size (-1: no array part)
  int inarray = 0;   // keys that go to the array part
  for (int i = 0; i <= MAXBITS && below < nint; i++) {
    if (nums[i] == 0) continue;
    below += nums[i];
    int half = (i == 0) ? 0 : twoto(i - 1);
    if (below >= half && (i > 0 || below > 0)) {
      best = i;
      inarray = below;
    }
  }
  *narray = (best < 0) ? 0 : twoto(best);
  *nhash = ntotal - inarray;
}

static void countkey(const TObject *key, int nums[], int *nint) {
  int k = arrayindex(key);
  if (k > 0) {
    nums[(k == 1) ? 0 : luaO_log2(cast(unsigned int, k - 1)) + 1]++;
    (*nint)++;
  }
}

// Counts keys by slice; returns the total number of keys.
static int numuse(const Table *t, int nums[], int *nint) {
  int total = 0;
  for (int i = 0; i <= MAXBITS; i++) nums[i] = 0;
  *nint = 0;
  // array part, slice by slice
  int i = 1, lg = 0, ttlg = 1;  // slice lg holds the keys i .. ttlg
  for (; lg <= MAXBITS; lg++, ttlg *= 2) {
    int lim = (ttlg > t->sizearray) ? t->sizearray : ttlg;
    if (i > lim) break;
    for (; i <= lim; i++) {
      if (!ttisnil(&t->array[i - 1])) {
        nums[lg]++;
        (*nint)++;
        total++;
      }
    }
  }
  // hash part
  for (int j = sizenode(t) - 1; j >= 0; j--) {
    const Node *n = gnode(t, j);
    if (!ttisnil(gval(n))) {
      countkey(gkey(n), nums, nint);
      total++;
    }
  }
  return total;
}

static void setarrayvector(lua_State *L, Table *t, int size) {
  luaM_reallocvector(L, t->array, t->sizearray, size, TObject);
  for (int i = t->sizearray; i < size; i++) setnilvalue(&t->array[i]);
  t->sizearray = size;
}

static void setnodevector(lua_State *L, Table *t, int lsize) {
  if (lsize > MAXBITS) luaG_runerror(L, "table overflow");
  int size = twoto(lsize);
  if (lsize == 0) {
    t->node = G(L)->dummynode;  // shared, never written
  } else {
    t->node = luaM_newvector(L, size, Node);
    for (int i = 0; i < size; i++) {
      Node *n = gnode(t, i);
      n->next = NULL;
      setnilvalue(gkey(n));
      setnilvalue(gval(n));
    }
  }
  t->lsizenode = cast(lu_byte, lsize);
  t->firstfree = gnode(t, size - 1);  // free nodes are taken from the end
}

static void resize(lua_State *L, Table *t, int nasize, int nhsize) {
  int oldasize = t->sizearray;
  int oldhsize = t->lsizenode;
  Node *nold = t->node;
  bool olddummy = (nold == G(L)->dummynode);
  if (nasize > oldasize) setarrayvector(L, t, nasize);
  setnodevector(L, t, nhsize);
  if (nasize < oldasize) {  // move the entries beyond the new array part
    t->sizearray = nasize;
    for (int i = nasize; i < oldasize; i++) {
      if (!ttisnil(&t->array[i])) setobjt2t(luaH_setnum(L, t, i + 1), &t->array[i]);
    }
    luaM_reallocvector(L, t->array, oldasize, nasize, TObject);
  }
  for (int i = twoto(oldhsize) - 1; i >= 0; i--) {  // re-insert the old nodes
    Node *old = nold + i;
    if (!ttisnil(gval(old))) setobjt2t(luaH_set(L, t, gkey(old)), gval(old));
  }
  if (!olddummy) luaM_freearray(L, nold, twoto(oldhsize), Node);
}

// Resizes t for its keys plus extrakey (when not null).
static void rehash(lua_State *L, Table *t, const TObject *extrakey) {
  int nums[MAXBITS + 1];
  int nint;
  int total = numuse(t, nums, &nint);
  if (extrakey) {
    countkey(extrakey, nums, &nint);
    total++;
  }
  int nasize, nhsize;
  computesizes(nums, total, nint, &nasize, &nhsize);
  resize(L, t, nasize, luaO_log2(cast(unsigned int, nhsize)) + 1);
}

Table *luaH_new(lua_State *L, int narray, int lnhash) {
  // Sizes come from instructions too, so a hand-made chunk can ask for any;
  // refuse before anything is allocated, so no half-built table is left.
  if (narray < 0 || narray > MAXASIZE || lnhash < 0 || lnhash > MAXBITS)
    luaG_runerror(L, "table overflow");
  Table *t = luaM_new(L, Table);
  luaC_link(L, t, LUA_TTABLE);
  const TObject *mt = &G(L)->typemt[LUA_TTABLE];
  t->metatable = ttistable(mt) ? hvalue(mt) : NULL;
  t->flags = cast(lu_byte, ~0);
  t->array = NULL;
  t->sizearray = 0;
  t->lsizenode = 0;
  t->node = NULL;
  t->gclist = NULL;
  setarrayvector(L, t, narray);
  setnodevector(L, t, lnhash);
  return t;
}

void luaH_free(lua_State *L, Table *t) {
  if (t->node != G(L)->dummynode) luaM_freearray(L, t->node, sizenode(t), Node);
  luaM_freearray(L, t->array, t->sizearray, TObject);
  luaM_freelem(L, t);
}

// Places a key that is not in the table. When the main position is taken
// by a key that belongs elsewhere, that key moves to the free node;
// otherwise the new key takes the free node, chained after the main one.
static TObject *newkey(lua_State *L, Table *t, const TObject *key) {
  if (t->node == G(L)->dummynode) {  // no hash part yet: size it with the key
    rehash(L, t, key);
    return luaH_set(L, t, key);
  }
  Node *mp = luaH_mainposition(t, key);
  if (!ttisnil(gval(mp))) {
    Node *n = t->firstfree;
    Node *othern = luaH_mainposition(t, gkey(mp));
    if (othern != mp) {  // the occupant is out of its main position: move it
      while (othern->next != mp) othern = othern->next;
      othern->next = n;
      *n = *mp;
      mp->next = NULL;
      setnilvalue(gval(mp));
    } else {  // the occupant is at home: the new key goes to the free node
      n->next = mp->next;
      mp->next = n;
      mp = n;
    }
  }
  setobj2t(gkey(mp), key);
  // Find the next free node below firstfree.
  for (;;) {
    if (ttisnil(gkey(t->firstfree))) return gval(mp);
    if (t->firstfree == t->node) break;
    t->firstfree--;
  }
  // No free node left: grow, keeping the new key alive through the rehash.
  setbvalue(gval(mp), 0);
  rehash(L, t, NULL);
  return const_cast<TObject *>(luaH_get(t, key));
}

// ---------------------------------------------------------------- lookup

static const TObject *getnumhash(Table *t, lua_Number key) {
  for (Node *n = hashnum(t, key); n != NULL; n = n->next) {
    if (ttisnumber(gkey(n)) && nvalue(gkey(n)) == key) return gval(n);
  }
  return &luaO_nilobject;
}

const TObject *luaH_getnum(Table *t, int key) {
  // Unsigned arithmetic: key may be INT_MIN, where a signed key - 1 would overflow.
  const unsigned int slot = cast(unsigned int, key) - 1u;
  if (slot < cast(unsigned int, t->sizearray)) return &t->array[slot];
  return getnumhash(t, cast(lua_Number, key));
}

const TObject *luaH_getstr(Table *t, TString *key) {
  for (Node *n = gnode(t, lmod(key->hash, sizenode(t))); n != NULL; n = n->next) {
    if (ttisstring(gkey(n)) && tsvalue(gkey(n)) == key) return gval(n);
  }
  return &luaO_nilobject;
}

const TObject *luaH_getwstr(Table *t, TString *key) {
  for (Node *n = gnode(t, lmod(key->hash, sizenode(t))); n != NULL; n = n->next) {
    if (ttiswstring(gkey(n)) && tsvalue(gkey(n)) == key) return gval(n);
  }
  return &luaO_nilobject;
}

static const TObject *getany(Table *t, const TObject *key) {
  for (Node *n = luaH_mainposition(t, key); n != NULL; n = n->next) {
    if (luaO_rawequalObj(gkey(n), key)) return gval(n);
  }
  return &luaO_nilobject;
}

const TObject *luaH_get(Table *t, const TObject *key) {
  switch (ttype(key)) {
    case LUA_TSTRING:
      return luaH_getstr(t, tsvalue(key));
    case LUA_TWSTRING:
      return luaH_getwstr(t, tsvalue(key));
    case LUA_TNUMBER: {
      int k;
      if (numtoint(nvalue(key), &k)) return luaH_getnum(t, k);
      return getnumhash(t, nvalue(key));
    }
    case LUA_TNIL:
      return &luaO_nilobject;
    default:
      return getany(t, key);
  }
}

TObject *luaH_set(lua_State *L, Table *t, const TObject *key) {
  const TObject *p = luaH_get(t, key);
  t->flags = 0;
  if (p != &luaO_nilobject) return const_cast<TObject *>(p);
  if (ttisnil(key)) luaG_runerror(L, "table index is nil");
  if (ttisnumber(key) && nvalue(key) != nvalue(key)) luaG_runerror(L, "table index is NaN");
  return newkey(L, t, key);
}

TObject *luaH_setnum(lua_State *L, Table *t, int key) {
  const TObject *p = luaH_getnum(t, key);
  if (p != &luaO_nilobject) return const_cast<TObject *>(p);
  TObject k;
  setnvalue(&k, cast(lua_Number, key));
  return newkey(L, t, &k);
}
