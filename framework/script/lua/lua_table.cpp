// Script tables.
//
// A table keeps the integer keys 1..sizearray in a plain vector and every
// other key in a node vector of power-of-two size. Each key has a home node
// (its main position); keys that share a home are chained through `next`.
// A key found squatting in another key's home is evicted to a free node, so
// every chain starts at its own home. Free nodes are handed out from the top
// of the vector down (`firstfree`); when none is left the table is measured
// again and rebuilt at the sizes its keys call for.
//
// Iteration order is part of what scripts can see, so placement, the order of
// re-insertion and the sizing rule are fixed; only the bookkeeping is free.
#include "framework/script/lua/lua_table.h"

#include <string.h>

#include "framework/script/lua/lua_debug.h"
#include "framework/script/lua/lua_gc.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_state.h"

namespace {

constexpr int kLargestArray = 1 << MAXBITS;

inline Node *nodeAt(const Table *t, int i) { return t->node + i; }
inline int nodeCount(const Table *t) { return 1 << t->lsizenode; }
inline bool usesDummy(lua_State *L, const Table *t) { return t->node == G(L)->dummynode; }

// ------------------------------------------------------------ home nodes

// Home of a hash that may have regular low bits (numbers, addresses): the
// remainder by an odd number spreads them over every node.
inline Node *homeByRemainder(const Table *t, lu_hash h) {
  const lu_hash oddSize = static_cast<lu_hash>((nodeCount(t) - 1) | 1);
  return nodeAt(t, static_cast<int>(h % oddSize));
}

// Numbers hash by the sum of the two words of n + 1 (so that 0 and -0 agree).
Node *homeOfNumber(const Table *t, lua_Number n) {
  const lua_Number shifted = n + 1;
  lu_int32 words[2];
  static_assert(sizeof(words) == sizeof(shifted), "a number is two 32-bit words");
  memcpy(words, &shifted, sizeof(words));
  return homeByRemainder(t, words[0] + words[1]);
}

inline Node *homeOfAddress(const Table *t, const void *p) {
  return homeByRemainder(t, static_cast<lu_hash>(reinterpret_cast<uintptr_t>(p)));
}

// ------------------------------------------------------------ integer keys

// n as an int when it is one exactly.
inline bool exactInt(lua_Number n, int *out) {
  if (!(n >= -2147483648.0 && n <= 2147483647.0)) return false;  // NaN fails too
  const int i = static_cast<int>(n);
  if (static_cast<lua_Number>(i) != n) return false;
  *out = i;
  return true;
}

// The key as a candidate array index 1..kLargestArray, or 0.
int candidateIndex(const TObject *key) {
  int i;
  if (ttisnumber(key) && exactInt(nvalue(key), &i) && i >= 1 && i <= kLargestArray) return i;
  return 0;
}

// The array slot of index i, or null when i is outside the array part.
inline TObject *arraySlot(const Table *t, int i) {
  const unsigned int offset = static_cast<unsigned int>(i) - 1u;  // 0 wraps past every size
  return offset < static_cast<unsigned int>(t->sizearray) ? t->array + offset : nullptr;
}

// ------------------------------------------------------------ lookups

// The finders below return null for an absent key; the public lookups turn
// that into the shared nil, which callers may compare against. The string
// finder, on the path of every field and method access, gives the shared nil
// itself.
inline const TObject *orNil(const TObject *found) { return found ? found : &luaO_nilobject; }

const TObject *findNumberNode(const Table *t, lua_Number key) {
  for (const Node *n = homeOfNumber(t, key); n != nullptr; n = n->next) {
    if (ttisnumber(gkey(n)) && nvalue(gkey(n)) == key) return gval(n);
  }
  return nullptr;
}

const TObject *findOther(const Table *t, const TObject *key) {
  for (const Node *n = luaH_mainposition(t, key); n != nullptr; n = n->next) {
    if (luaO_rawequalObj(gkey(n), key)) return gval(n);
  }
  return nullptr;
}

// ------------------------------------------------------------ sizing

// How the keys of a table are spread, for choosing its new sizes. Candidate
// array indices are counted per slice: slice 0 holds index 1, slice s > 0
// holds the indices 2^(s-1)+1 .. 2^s.
struct KeyCensus {
  int perSlice[MAXBITS + 1] = {};
  int indices = 0;  // keys that are candidate array indices
  int keys = 0;     // all keys

  void count(const TObject *key) {
    ++keys;
    const int i = candidateIndex(key);
    if (i == 0) return;
    ++perSlice[i == 1 ? 0 : luaO_log2(static_cast<unsigned int>(i - 1)) + 1];
    ++indices;
  }

  // The array part of t, counted a slice at a time.
  void countArray(const Table *t) {
    int index = 1;
    for (int slice = 0, sliceEnd = 1; slice <= MAXBITS && index <= t->sizearray;
         ++slice, sliceEnd *= 2) {
      const int last = sliceEnd < t->sizearray ? sliceEnd : t->sizearray;
      int present = 0;
      for (; index <= last; ++index) present += !ttisnil(t->array + index - 1);
      perSlice[slice] += present;
      indices += present;
      keys += present;
    }
  }

  // The nodes of t that hold a value.
  void countNodes(const Table *t) {
    for (int i = nodeCount(t) - 1; i >= 0; --i) {
      const Node *n = nodeAt(t, i);
      if (!ttisnil(gval(n))) count(gkey(n));
    }
  }

  // The largest power of two 2^s such that at least half of 1..2^s are keys
  // (0 when no candidate index is present); *inArray is how many keys that
  // array part takes.
  int arraySize(int *inArray) const {
    int best = -1, upToHere = 0;
    *inArray = 0;
    for (int slice = 0; slice <= MAXBITS && upToHere < indices; ++slice) {
      if (perSlice[slice] == 0) continue;
      upToHere += perSlice[slice];
      const int half = slice == 0 ? 0 : 1 << (slice - 1);
      if (upToHere >= half) {
        best = slice;
        *inArray = upToHere;
      }
    }
    return best < 0 ? 0 : 1 << best;
  }
};

void sizeArray(lua_State *L, Table *t, int size) {
  luaM_reallocvector(L, t->array, t->sizearray, size, TObject);
  for (int i = t->sizearray; i < size; ++i) setnilvalue(t->array + i);
  t->sizearray = size;
}

// A fresh node vector of 2^log2Size empty nodes (the shared dummy for 0).
void freshNodes(lua_State *L, Table *t, int log2Size) {
  if (log2Size > MAXBITS) luaG_runerror(L, "table overflow");
  const int size = 1 << log2Size;
  if (log2Size == 0) {
    t->node = G(L)->dummynode;  // read-only: nothing is ever stored in it
  } else {
    t->node = luaM_newvector(L, size, Node);
    for (Node *n = t->node; n != t->node + size; ++n) *n = Node{kNilValue, kNilValue, nullptr};
  }
  t->lsizenode = static_cast<lu_byte>(log2Size);
  t->firstfree = nodeAt(t, size - 1);
}

TObject *placeKey(lua_State *L, Table *t, const TObject *key);

// Slot for a key known to be absent from t.
TObject *slotForAbsent(lua_State *L, Table *t, const TObject *key) {
  if (TObject *slot = arraySlot(t, candidateIndex(key))) return slot;
  return placeKey(L, t, key);
}

// Rebuilds t with an array part of arrayLen slots and 2^nodeLog nodes,
// carrying every entry over: first the array entries that no longer fit,
// then the old nodes from the last to the first.
void rebuild(lua_State *L, Table *t, int arrayLen, int nodeLog) {
  const int oldArrayLen = t->sizearray;
  const int oldNodeCount = nodeCount(t);
  Node *const oldNodes = t->node;
  const bool hadDummy = usesDummy(L, t);

  if (arrayLen > oldArrayLen) sizeArray(L, t, arrayLen);
  freshNodes(L, t, nodeLog);
  if (arrayLen < oldArrayLen) {
    t->sizearray = arrayLen;  // the cut-off tail goes to the nodes
    for (int i = arrayLen; i < oldArrayLen; ++i) {
      const TObject *v = t->array + i;
      if (ttisnil(v)) continue;
      TObject k;
      setnvalue(&k, static_cast<lua_Number>(i + 1));
      setobjt2t(placeKey(L, t, &k), v);
    }
    luaM_reallocvector(L, t->array, oldArrayLen, arrayLen, TObject);
  }
  for (Node *n = oldNodes + oldNodeCount; n-- != oldNodes;) {
    if (!ttisnil(gval(n))) setobjt2t(slotForAbsent(L, t, gkey(n)), gval(n));
  }
  if (!hadDummy) luaM_freearray(L, oldNodes, oldNodeCount, Node);
}

// Measures t (and the key about to be added, when given) and rebuilds it.
void regrow(lua_State *L, Table *t, const TObject *comingKey) {
  KeyCensus census;
  census.countArray(t);
  census.countNodes(t);
  if (comingKey != nullptr) census.count(comingKey);
  int inArray;
  const int arrayLen = census.arraySize(&inArray);
  const int hashKeys = census.keys - inArray;
  rebuild(L, t, arrayLen, luaO_log2(static_cast<unsigned int>(hashKeys)) + 1);
}

// Moves firstfree down to the next node without a key; false when there is none.
bool findFreeNode(Table *t) {
  for (;;) {
    if (ttisnil(gkey(t->firstfree))) return true;
    if (t->firstfree == t->node) return false;
    --t->firstfree;
  }
}

// Stores a key that is not in t into the node part and returns its value
// slot (nil, for the caller to fill).
TObject *placeKey(lua_State *L, Table *t, const TObject *key) {
  if (usesDummy(L, t)) {  // first key of the node part: size it for this key
    regrow(L, t, key);
    return slotForAbsent(L, t, key);
  }
  Node *home = luaH_mainposition(t, key);
  Node *target = home;
  if (!ttisnil(gval(home))) {
    Node *spare = t->firstfree;
    Node *occupantHome = luaH_mainposition(t, gkey(home));
    if (occupantHome == home) {
      // Same home: the new key joins the chain in the spare node.
      spare->next = home->next;
      home->next = spare;
      target = spare;
    } else {
      // A squatter: move it to the spare node and take its place.
      Node *before = occupantHome;
      while (before->next != home) before = before->next;
      before->next = spare;
      *spare = *home;
      home->next = nullptr;
      setnilvalue(gval(home));
    }
  }
  setobj2t(gkey(target), key);
  if (findFreeNode(t)) return gval(target);
  // That took the last free node. A non-nil value keeps the new key through
  // the rebuild (a nil one would count as free and be dropped); afterwards
  // the slot is emptied again, since callers tell a new key by its nil slot
  // (the __newindex handler answers for a nil slot, present key or not).
  setbvalue(gval(target), 0);
  regrow(L, t, nullptr);
  TObject *slot = const_cast<TObject *>(luaH_get(t, key));
  setnilvalue(slot);
  return slot;
}

// Traversal position of a key: 0 before the first entry, then array slots,
// then nodes. Raises for a key that is not in t.
int positionAfter(lua_State *L, Table *t, const TObject *key) {
  if (ttisnil(key)) return 0;
  const int i = candidateIndex(key);
  if (i != 0 && i <= t->sizearray) return i;
  const TObject *v = luaH_get(t, key);
  if (v == &luaO_nilobject) luaG_runerror(L, "invalid key for `next'");
  const Node *n = reinterpret_cast<const Node *>(reinterpret_cast<const char *>(v) -
                                                  offsetof(Node, i_val));
  return t->sizearray + static_cast<int>(n - t->node) + 1;
}

}  // namespace

Node *luaH_mainposition(const Table *t, const TObject *key) {
  switch (ttype(key)) {
    case LUA_TNUMBER:
      return homeOfNumber(t, nvalue(key));
    case LUA_TSTRING:
    case LUA_TWSTRING:
      return luaH_homebymask(t, tsvalue(key)->hash);
    case LUA_TBOOLEAN:
      return luaH_homebymask(t, static_cast<lu_hash>(bvalue(key)));
    case LUA_TLIGHTUSERDATA:
      return homeOfAddress(t, pvalue(key));
    default:
      return homeOfAddress(t, gcvalue(key));
  }
}

Table *luaH_new(lua_State *L, int narray, int lnhash) {
  // Sizes can come from a hand-made chunk: refuse them before allocating,
  // so that no half-built table is left behind.
  if (narray < 0 || narray > kLargestArray || lnhash < 0 || lnhash > MAXBITS)
    luaG_runerror(L, "table overflow");
  Table *t = luaM_new(L, Table);
  luaC_link(L, t, LUA_TTABLE);
  const TObject *perType = &G(L)->typemt[LUA_TTABLE];
  t->metatable = ttistable(perType) ? hvalue(perType) : nullptr;
  t->flags = static_cast<lu_byte>(~0u);
  t->array = nullptr;
  t->sizearray = 0;
  t->node = nullptr;
  t->lsizenode = 0;
  t->gclist = nullptr;
  sizeArray(L, t, narray);
  freshNodes(L, t, lnhash);
  return t;
}

void luaH_free(lua_State *L, Table *t) {
  if (!usesDummy(L, t)) luaM_freearray(L, t->node, nodeCount(t), Node);
  luaM_freearray(L, t->array, t->sizearray, TObject);
  luaM_freelem(L, t);
}

int luaH_next(lua_State *L, Table *t, StkId key) {
  int pos = positionAfter(L, t, key);  // the first candidate, counted from 0
  for (; pos < t->sizearray; ++pos) {
    const TObject *v = t->array + pos;
    if (ttisnil(v)) continue;
    setnvalue(key, static_cast<lua_Number>(pos + 1));
    setobj2s(key + 1, v);
    return 1;
  }
  for (pos -= t->sizearray; pos < nodeCount(t); ++pos) {
    const Node *n = nodeAt(t, pos);
    if (ttisnil(gval(n))) continue;
    setobj2s(key, gkey(n));
    setobj2s(key + 1, gval(n));
    return 1;
  }
  return 0;
}

const TObject *luaH_getnumnode(Table *t, int key) {
  return orNil(findNumberNode(t, static_cast<lua_Number>(key)));
}

const TObject *luaH_getwstr(Table *t, TString *key) {
  return luaH_findinterned(t, key, LUA_TWSTRING);
}

const TObject *luaH_get(Table *t, const TObject *key) {
  switch (ttype(key)) {
    case LUA_TNUMBER: {
      const lua_Number n = nvalue(key);
      int i;
      if (exactInt(n, &i)) {
        if (const TObject *slot = arraySlot(t, i)) return slot;
      }
      return orNil(findNumberNode(t, n));
    }
    case LUA_TSTRING:
    case LUA_TWSTRING:
      return luaH_findinterned(t, tsvalue(key), ttype(key));
    case LUA_TNIL:
      return &luaO_nilobject;
    default:
      return orNil(findOther(t, key));
  }
}

TObject *luaH_set(lua_State *L, Table *t, const TObject *key) {
  t->flags = 0;  // a metamethod may be about to appear
  const TObject *found = luaH_get(t, key);
  if (found != &luaO_nilobject) return const_cast<TObject *>(found);
  if (ttisnil(key)) luaG_runerror(L, "table index is nil");
  if (ttisnumber(key) && nvalue(key) != nvalue(key)) luaG_runerror(L, "table index is NaN");
  return placeKey(L, t, key);
}

TObject *luaH_setnum(lua_State *L, Table *t, int key) {
  const TObject *found = luaH_getnum(t, key);
  if (found != &luaO_nilobject) return const_cast<TObject *>(found);
  TObject k;
  setnvalue(&k, static_cast<lua_Number>(key));
  return placeKey(L, t, &k);
}
