// Public programming interface of the script engine.
//
// Everything the program does with a script state goes through these
// functions. The interface keeps the classic calling conventions (stack
// indices, pseudo-indices, status codes) and adds wide strings (type 9),
// per-type metatables, pointer boxes, a registry shortcut for integer keys
// and an allocation function that is told what kind of block it serves.
#ifndef VELM_LUA_H
#define VELM_LUA_H

#include <stdarg.h>
#include <stddef.h>

#define LUA_VERSION "Lua 5.0.2"
#define LUA_COPYRIGHT "Velmora script engine"
#define LUA_AUTHORS "Velmora engine team"

// Option for multiple returns in lua_pcall and lua_call.
#define LUA_MULTRET (-1)

// Pseudo-indices.
#define LUA_REGISTRYINDEX (-10000)
#define LUA_GLOBALSINDEX (-10001)
#define lua_upvalueindex(i) (LUA_GLOBALSINDEX - (i))
// An index below this one addresses the registry entry under the integer key
// LUA_REGISTRYINTBASE - index (absent entries read as nil).
#define LUA_REGISTRYINTBASE (-40000)
#define lua_registryintindex(k) (LUA_REGISTRYINTBASE - (k))

// Error codes of lua_load, lua_pcall and lua_resume.
#define LUA_ERRRUN 1
#define LUA_ERRFILE 2
#define LUA_ERRSYNTAX 3
#define LUA_ERRMEM 4
#define LUA_ERRERR 5

typedef struct lua_State lua_State;

typedef int (*lua_CFunction)(lua_State *L);

// Reads a block of a chunk: returns the block and its size, or null (or size
// 0) at the end.
typedef const char *(*lua_Chunkreader)(lua_State *L, void *ud, size_t *sz);

// Receives one block of a dumped chunk; the result is ignored.
typedef int (*lua_Chunkwriter)(lua_State *L, const void *p, size_t sz, void *ud);

// One 16-bit unit of a wide string (UTF-16 code unit, no surrogate logic).
typedef unsigned short lua_WChar;

// Allocation function: realloc semantics (nsize 0 frees and returns null;
// null result for nsize > 0 means failure). reserved is always 0; kind is one
// of LUA_ALLOCKIND_*.
typedef void *(*lua_Alloc)(void *ud, void *block, size_t osize, size_t nsize,
                           int reserved, int kind);
#define LUA_ALLOCKIND_NORMAL 0
#define LUA_ALLOCKIND_BUFFER 1  // the state's shared buffer is growing

// Basic types.
#define LUA_TNONE (-1)
#define LUA_TNIL 0
#define LUA_TBOOLEAN 1
#define LUA_TLIGHTUSERDATA 2
#define LUA_TNUMBER 3
#define LUA_TSTRING 4
#define LUA_TTABLE 5
#define LUA_TFUNCTION 6
#define LUA_TUSERDATA 7
#define LUA_TTHREAD 8
#define LUA_TWSTRING 9

// Slots a program function may use without calling lua_checkstack.
#define LUA_MINSTACK 20

typedef double lua_Number;

#define LUA_API extern

// State manipulation.
LUA_API lua_State *lua_open(void);
LUA_API lua_State *lua_newstate(lua_Alloc f, void *ud);  // null on failure
LUA_API lua_Alloc lua_getallocf(lua_State *L, void **ud);
LUA_API void lua_close(lua_State *L);
LUA_API lua_State *lua_newthread(lua_State *L);
LUA_API lua_CFunction lua_atpanic(lua_State *L, lua_CFunction panicf);

// Basic stack manipulation.
LUA_API int lua_gettop(lua_State *L);
LUA_API void lua_settop(lua_State *L, int idx);
LUA_API void lua_pushvalue(lua_State *L, int idx);
LUA_API void lua_remove(lua_State *L, int idx);
LUA_API void lua_insert(lua_State *L, int idx);
LUA_API void lua_replace(lua_State *L, int idx);
LUA_API int lua_checkstack(lua_State *L, int sz);
LUA_API void lua_xmove(lua_State *from, lua_State *to, int n);

// Access functions (stack -> program).
LUA_API int lua_isnumber(lua_State *L, int idx);
LUA_API int lua_isstring(lua_State *L, int idx);  // numbers, strings, wide strings
LUA_API int lua_iscfunction(lua_State *L, int idx);
LUA_API int lua_isuserdata(lua_State *L, int idx);
LUA_API int lua_type(lua_State *L, int idx);
LUA_API const char *lua_typename(lua_State *L, int tp);

LUA_API int lua_equal(lua_State *L, int idx1, int idx2);
LUA_API int lua_rawequal(lua_State *L, int idx1, int idx2);
LUA_API int lua_lessthan(lua_State *L, int idx1, int idx2);

LUA_API lua_Number lua_tonumber(lua_State *L, int idx);
LUA_API int lua_toboolean(lua_State *L, int idx);
LUA_API const char *lua_tostring(lua_State *L, int idx);  // null for wide strings
LUA_API size_t lua_strlen(lua_State *L, int idx);  // units for wide strings
LUA_API lua_CFunction lua_tocfunction(lua_State *L, int idx);
LUA_API void *lua_touserdata(lua_State *L, int idx);  // a pointer box gives its pointer
LUA_API lua_State *lua_tothread(lua_State *L, int idx);
LUA_API const void *lua_topointer(lua_State *L, int idx);

// Wide strings.
LUA_API int lua_wstrlen(const lua_WChar *s);
// Units of the wide string at idx; a number is converted in place first.
LUA_API const lua_WChar *lua_towstring(lua_State *L, int idx);
LUA_API void lua_pushlwstring(lua_State *L, const lua_WChar *s, size_t len);
LUA_API void lua_pushwstring(lua_State *L, const lua_WChar *s);  // null pushes nil

// Push functions (program -> stack). Each grows the stack by one slot when
// the caller has used up its reserved slots.
LUA_API void lua_pushnil(lua_State *L);
LUA_API void lua_pushnumber(lua_State *L, lua_Number n);
LUA_API void lua_pushlstring(lua_State *L, const char *s, size_t l);
LUA_API void lua_pushstring(lua_State *L, const char *s);
LUA_API const char *lua_pushvfstring(lua_State *L, const char *fmt, va_list argp);
LUA_API const char *lua_pushfstring(lua_State *L, const char *fmt, ...);
LUA_API void lua_pushcclosure(lua_State *L, lua_CFunction fn, int n);
LUA_API void lua_pushboolean(lua_State *L, int b);
LUA_API void lua_pushlightuserdata(lua_State *L, void *p);

// Get functions (scripts -> stack).
LUA_API void lua_gettable(lua_State *L, int idx);
LUA_API void lua_rawget(lua_State *L, int idx);
LUA_API void lua_rawgeti(lua_State *L, int idx, int n);
LUA_API void lua_newtable(lua_State *L);
LUA_API void *lua_newuserdata(lua_State *L, size_t sz);  // size rounded up to even
LUA_API int lua_getmetatable(lua_State *L, int objindex);
LUA_API void lua_getfenv(lua_State *L, int idx);

// Set functions (stack -> scripts).
LUA_API void lua_settable(lua_State *L, int idx);
LUA_API void lua_rawset(lua_State *L, int idx);
LUA_API void lua_rawseti(lua_State *L, int idx, int n);
LUA_API int lua_setmetatable(lua_State *L, int objindex);  // nil installs the default metatable
LUA_API int lua_setfenv(lua_State *L, int idx);

// Per-type metatables (tags 1..10 hold tables; tag 0 holds none).
LUA_API void lua_gettypemetatable(lua_State *L, int tag);
LUA_API void lua_settypemetatable(lua_State *L, int tag);

// Pointer boxes: 4-byte userdata holding one pointer of the program.
LUA_API void PushPointerBox(lua_State *L, void *p);

// Size of the table at idx: its numeric field "n", else the largest
// non-nil integer key.
LUA_API int lua_getn(lua_State *L, int idx);

// "load" and "do" functions (load and run code).
LUA_API void lua_call(lua_State *L, int nargs, int nresults);
LUA_API int lua_pcall(lua_State *L, int nargs, int nresults, int errfunc);
LUA_API int lua_cpcall(lua_State *L, lua_CFunction func, void *ud);
LUA_API int lua_load(lua_State *L, lua_Chunkreader reader, void *dt,
                     const char *chunkname);
LUA_API int lua_dump(lua_State *L, lua_Chunkwriter writer, void *data);

// Coroutine functions.
LUA_API int lua_yield(lua_State *L, int nresults);
LUA_API int lua_resume(lua_State *L, int narg);

// Garbage-collection functions (sizes in Kbytes).
LUA_API int lua_getgcthreshold(lua_State *L);
LUA_API int lua_getgccount(lua_State *L);
LUA_API void lua_setgcthreshold(lua_State *L, int newthreshold);

// Miscellaneous functions.
LUA_API const char *lua_version(void);
LUA_API int lua_error(lua_State *L);
LUA_API int lua_next(lua_State *L, int idx);
LUA_API void lua_concat(lua_State *L, int n);
LUA_API int lua_pushupvalues(lua_State *L);

// Stress modes for tests: process-wide switches, off by default.
#define LUA_STRESS_GC 1     // collect at every collection check point
#define LUA_STRESS_STACK 2  // reallocate the stack at every growth check
LUA_API void lua_setstressmode(int flags);
LUA_API int lua_getstressmode(void);

// Useful macros.
#define lua_boxpointer(L, u) (*(void **)(lua_newuserdata(L, sizeof(void *))) = (u))
#define lua_unboxpointer(L, i) (*(void **)(lua_touserdata(L, i)))
#define lua_pop(L, n) lua_settop(L, -(n)-1)
#define lua_register(L, n, f) \
  (lua_pushstring(L, n), lua_pushcfunction(L, f), lua_settable(L, LUA_GLOBALSINDEX))
#define lua_pushcfunction(L, f) lua_pushcclosure(L, f, 0)
#define lua_isfunction(L, n) (lua_type(L, n) == LUA_TFUNCTION)
#define lua_istable(L, n) (lua_type(L, n) == LUA_TTABLE)
#define lua_islightuserdata(L, n) (lua_type(L, n) == LUA_TLIGHTUSERDATA)
#define lua_isnil(L, n) (lua_type(L, n) == LUA_TNIL)
#define lua_isboolean(L, n) (lua_type(L, n) == LUA_TBOOLEAN)
#define lua_iswstring(L, n) (lua_type(L, n) == LUA_TWSTRING)
#define lua_isnone(L, n) (lua_type(L, n) == LUA_TNONE)
#define lua_isnoneornil(L, n) (lua_type(L, n) <= 0)
#define lua_pushliteral(L, s) lua_pushlstring(L, "" s, (sizeof(s) / sizeof(char)) - 1)
#define lua_getregistry(L) lua_pushvalue(L, LUA_REGISTRYINDEX)

// Compatibility macros (references live in the auxiliary library).
#define LUA_NOREF (-2)
#define LUA_REFNIL (-1)
#define lua_ref(L, lock) \
  ((lock) ? luaL_ref(L, LUA_REGISTRYINDEX) \
          : (lua_pushstring(L, "unlocked references are obsolete"), lua_error(L), 0))
#define lua_unref(L, ref) luaL_unref(L, LUA_REGISTRYINDEX, (ref))
#define lua_getref(L, ref) lua_rawgeti(L, LUA_REGISTRYINDEX, ref)

// Conversion of numbers to text: the engine's "%.14g" (with "inf", "-inf",
// "nan" for the special values, identical in every build). buff holds at
// least LUA_NUMBERBUFFSIZE bytes; returns the text length.
#define LUA_NUMBER_FMT "%.14g"
#define LUA_NUMBERBUFFSIZE 32
LUA_API int lua_number2str(char *buff, lua_Number n);

// Debug interface.
#define LUA_HOOKCALL 0
#define LUA_HOOKRET 1
#define LUA_HOOKLINE 2
#define LUA_HOOKCOUNT 3
#define LUA_HOOKTAILRET 4

#define LUA_MASKCALL (1 << LUA_HOOKCALL)
#define LUA_MASKRET (1 << LUA_HOOKRET)
#define LUA_MASKLINE (1 << LUA_HOOKLINE)
#define LUA_MASKCOUNT (1 << LUA_HOOKCOUNT)

#define LUA_IDSIZE 60

typedef struct lua_Debug lua_Debug;
typedef void (*lua_Hook)(lua_State *L, lua_Debug *ar);

LUA_API int lua_getstack(lua_State *L, int level, lua_Debug *ar);
LUA_API int lua_getinfo(lua_State *L, const char *what, lua_Debug *ar);
LUA_API const char *lua_getlocal(lua_State *L, const lua_Debug *ar, int n);
LUA_API const char *lua_setlocal(lua_State *L, const lua_Debug *ar, int n);
LUA_API int lua_sethook(lua_State *L, lua_Hook func, int mask, int count);
LUA_API lua_Hook lua_gethook(lua_State *L);
LUA_API int lua_gethookmask(lua_State *L);
LUA_API int lua_gethookcount(lua_State *L);
LUA_API const char *lua_getupvalue(lua_State *L, int funcindex, int n);
LUA_API const char *lua_setupvalue(lua_State *L, int funcindex, int n);

struct lua_Debug {
  int event;
  const char *name;      // (n)
  const char *namewhat;  // (n) "global", "local", "field", "method" or ""
  const char *what;      // (S) "Lua", "C", "main", "tail"
  const char *source;    // (S)
  int currentline;       // (l)
  int nups;              // (u) number of upvalues
  int linedefined;       // (S)
  char short_src[LUA_IDSIZE];  // (S)
  // private part
  int i_ci;  // active function
};

#endif
