// Tagged values and the collectable objects of the engine (strings, wide
// strings, userdata, tables, closures, prototypes, upvalues) plus the small
// object helpers (number reading, formatted messages, chunk names).
#ifndef VELM_LUA_OBJECT_H
#define VELM_LUA_OBJECT_H

#include <stdarg.h>

#include "framework/script/lua/lua_opcodes.h"

struct Table;
struct lua_State;

// Common header of every collectable object: chain link, tag, mark bits.
struct GCObject {
  GCObject *next;
  lu_byte tt;
  lu_byte marked;
};

union Value {
  GCObject *gc;
  void *p;
  lua_Number n;
  int b;
};

// A tagged value.
struct TObject {
  int tt;
  Value value;
};

typedef TObject *StkId;  // index into a stack

// Tag tests.
#define ttype(o) ((o)->tt)
#define ttisnil(o) (ttype(o) == LUA_TNIL)
#define ttisnumber(o) (ttype(o) == LUA_TNUMBER)
#define ttisstring(o) (ttype(o) == LUA_TSTRING)
#define ttiswstring(o) (ttype(o) == LUA_TWSTRING)
#define ttisanystring(o) (ttype(o) == LUA_TSTRING || ttype(o) == LUA_TWSTRING)
#define ttistable(o) (ttype(o) == LUA_TTABLE)
#define ttisfunction(o) (ttype(o) == LUA_TFUNCTION)
#define ttisboolean(o) (ttype(o) == LUA_TBOOLEAN)
#define ttisuserdata(o) (ttype(o) == LUA_TUSERDATA)
#define ttisthread(o) (ttype(o) == LUA_TTHREAD)
#define ttislightuserdata(o) (ttype(o) == LUA_TLIGHTUSERDATA)
#define iscollectable(o) (ttype(o) >= LUA_TSTRING)

// Value access (the tag must match).
#define gcvalue(o) ((o)->value.gc)
#define pvalue(o) ((o)->value.p)
#define nvalue(o) ((o)->value.n)
#define bvalue(o) ((o)->value.b)
#define tsvalue(o) (static_cast<TString *>((o)->value.gc))
#define uvalue(o) (static_cast<Udata *>((o)->value.gc))
#define clvalue(o) (static_cast<Closure *>((o)->value.gc))
#define hvalue(o) (static_cast<Table *>((o)->value.gc))
#define thvalue(o) (static_cast<lua_State *>((o)->value.gc))
#define ptvalue(o) (static_cast<Proto *>((o)->value.gc))

#define l_isfalse(o) (ttisnil(o) || (ttisboolean(o) && bvalue(o) == 0))

// Value setters.
#define setnvalue(obj, x) { TObject *i_o = (obj); i_o->tt = LUA_TNUMBER; i_o->value.n = (x); }
#define chgnvalue(obj, x) ((obj)->value.n = (x))
#define setpvalue(obj, x) { TObject *i_o = (obj); i_o->tt = LUA_TLIGHTUSERDATA; i_o->value.p = (x); }
#define setbvalue(obj, x) { TObject *i_o = (obj); i_o->tt = LUA_TBOOLEAN; i_o->value.b = (x); }
#define setnilvalue(obj) ((obj)->tt = LUA_TNIL)
#define setgcvalue(obj, x, tag) \
  { TObject *i_o = (obj); i_o->tt = (tag); i_o->value.gc = static_cast<GCObject *>(x); }
#define setsvalue(obj, x) setgcvalue(obj, x, LUA_TSTRING)
#define setwsvalue(obj, x) setgcvalue(obj, x, LUA_TWSTRING)
// A string or wide string object, by its own tag.
#define setanystrvalue(obj, x) setgcvalue(obj, x, (x)->tt)
#define setuvalue(obj, x) setgcvalue(obj, x, LUA_TUSERDATA)
#define setthvalue(obj, x) setgcvalue(obj, x, LUA_TTHREAD)
#define setclvalue(obj, x) setgcvalue(obj, x, LUA_TFUNCTION)
#define sethvalue(obj, x) setgcvalue(obj, x, LUA_TTABLE)
#define setptvalue(obj, x) setgcvalue(obj, x, LUA_TPROTO)
#define setobj(obj1, obj2) { const TObject *o2 = (obj2); TObject *o1 = (obj1); *o1 = *o2; }

// Copies named after where they write (all plain copies here; the names
// document the direction for readers of the collector's invariants).
#define setobjs2s setobj  // stack to same stack
#define setobj2s setobj   // to stack
#define setsvalue2s setsvalue
#define setobjt2t setobj  // table to same table
#define setobj2t setobj   // to table
#define setobj2n setobj   // to new object
#define setsvalue2n setsvalue

#define setttype(obj, tt) (ttype(obj) = (tt))

// Strings and wide strings: the characters follow the header, then a zero
// terminator (one byte, or one zero unit for a wide string).
struct TString : GCObject {
  lu_byte reserved;  // reserved-word index 1..22, else 0
  lu_hash hash;
  size_t len;        // bytes, or 16-bit units for a wide string
};

#define getstr(ts) (reinterpret_cast<const char *>((ts) + 1))
#define getwstr(ts) (reinterpret_cast<const lua_WChar *>((ts) + 1))
#define svalue(o) getstr(tsvalue(o))
#define wsvalue(o) getwstr(tsvalue(o))

// Full userdata: the payload follows the header, aligned for a double. len is
// even for ordinary userdata and 1 for a pointer box.
struct alignas(8) Udata : GCObject {
  Table *metatable;
  size_t len;
};

#define udatapayload(u) (reinterpret_cast<void *>((u) + 1))
#define ispointerbox(u) (((u)->len & 1) != 0)

// Local variable record of a prototype.
struct LocVar {
  TString *varname;
  int startpc;  // first point where the variable is active
  int endpc;    // first point where the variable is dead
};

// Function prototype.
struct Proto : GCObject {
  TObject *k;          // constants
  Instruction *code;
  Proto **p;           // nested functions
  int *lineinfo;       // line of each instruction
  LocVar *locvars;
  TString **upvalues;  // upvalue names
  TString *source;
  int sizeupvalues;
  int sizek;
  int sizecode;
  int sizelineinfo;
  int sizep;
  int sizelocvars;
  int lineDefined;
  GCObject *gclist;
  lu_byte nups;        // number of upvalues
  lu_byte numparams;
  lu_byte is_vararg;
  lu_byte maxstacksize;
};

// Upvalue: v points at a stack slot while open, at value once closed.
struct UpVal : GCObject {
  TObject *v;
  TObject value;
};

// Closures: common part, then the native or the script kind.
struct Closure : GCObject {
  lu_byte isC;
  lu_byte nupvalues;
  GCObject *gclist;
};

struct CClosure : Closure {
  lua_CFunction f;
  TObject upvalue[1];  // nupvalues entries
};

struct LClosure : Closure {
  Proto *p;
  TObject g;           // table of globals
  UpVal *upvals[1];    // nupvalues entries
};

#define iscfunction(o) (ttype(o) == LUA_TFUNCTION && clvalue(o)->isC)
#define isLfunction(o) (ttype(o) == LUA_TFUNCTION && !clvalue(o)->isC)
#define toC(cl) (static_cast<CClosure *>(cl))
#define toL(cl) (static_cast<LClosure *>(cl))

// Tables.
struct Node {
  TObject i_key;
  TObject i_val;
  Node *next;  // chain of the same main position
};

struct Table : GCObject {
  lu_byte flags;      // bit e set: tag method e is known to be absent
  lu_byte lsizenode;  // log2 of the node count
  Table *metatable;
  TObject *array;
  Node *node;
  Node *firstfree;    // every node above this one is in use
  GCObject *gclist;
  int sizearray;
};

// `module' operation for hashing (size is always a power of 2).
#define lmod(s, size) (cast(int, (s) & ((size) - 1)))
#define twoto(x) (1 << (x))
#define sizenode(t) (twoto((t)->lsizenode))

// Shared read-only nil returned by failed lookups.
extern const TObject luaO_nilobject;

#define ceillog2(x) (luaO_log2((x) - 1) + 1)

int luaO_log2(unsigned int x);
int luaO_int2fb(unsigned int x);
// Array size of a table-size byte. A byte from a hand-made chunk may name a
// size beyond any int: that gives -1, which the table constructor refuses.
inline int fb2int(int x) {
  const int mantissa = x & 7, exponent = x >> 3;
  if (mantissa == 0) return 0;
  return (exponent > 27) ? -1 : (mantissa << exponent);
}

int luaO_rawequalObj(const TObject *t1, const TObject *t2);
// Narrow number text: decimal only, surrounding white space allowed.
int luaO_str2d(const char *s, lua_Number *result);
// Wide number text (see luaO_wstrtod); trailing white space allowed.
int luaO_wstr2d(const lua_WChar *s, lua_Number *result);
// Reads a number from wide text (decimal, or 0x hexadecimal with an optional
// fraction and, after a point, a p exponent); *endptr is where it stopped.
lua_Number luaO_wstrtod(const lua_WChar *s, const lua_WChar **endptr);

// Push a formatted string (%s %c %d %f %%) and return its text. The stack
// may be reallocated: recompute stack pointers after these calls.
const char *luaO_pushvfstring(lua_State *L, const char *fmt, va_list argp);
const char *luaO_pushfstring(lua_State *L, const char *fmt, ...);
// Printable form of a chunk name in at most bufflen bytes (with the zero).
void luaO_chunkid(char *out, const char *source, int len);

#endif
