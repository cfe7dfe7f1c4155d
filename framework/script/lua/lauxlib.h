// Auxiliary library of the script engine: argument checks with their error
// messages, library registration, string buffers (narrow and wide), table
// sizes, references, and loading chunks from files and memory.
//
// Everything here is written against the public interface in lua.h only.
// Errors raise through lua_error, so functions that call into this library
// must not keep objects with destructors alive across such calls.
#ifndef VELM_LAUXLIB_H
#define VELM_LAUXLIB_H

#include <stddef.h>

#include "framework/script/lua/lua.h"
#include "framework/script/lua/lua_numconv.h"

#define LUALIB_API extern

// One entry of a library's function list; the list ends with {0, 0}.
typedef struct luaL_reg {
  const char *name;
  lua_CFunction func;
} luaL_reg;

// Registers the functions of l (each a closure over the nup values at the top
// of the stack, which are popped). With a name, into the global table of that
// name (created when absent), which is left on the stack; without one, into
// the table just below the upvalues.
LUALIB_API void luaL_openlib(lua_State *L, const char *libname, const luaL_reg *l, int nup);

// Pushes the field `e` of the metatable of the value at obj and returns 1;
// returns 0 and pushes nothing when there is no metatable or no such field.
LUALIB_API int luaL_getmetafield(lua_State *L, int obj, const char *e);
// Calls the metamethod `e` of the value at obj with that value; returns 1 with
// its result pushed, or 0 (nothing pushed) when there is none.
LUALIB_API int luaL_callmeta(lua_State *L, int obj, const char *e);

// Argument checks. Each raises "bad argument #n to `name' (...)" on failure.
LUALIB_API int luaL_typerror(lua_State *L, int narg, const char *tname);
LUALIB_API int luaL_argerror(lua_State *L, int numarg, const char *extramsg);
LUALIB_API const char *luaL_checklstring(lua_State *L, int numArg, size_t *l);
LUALIB_API const char *luaL_optlstring(lua_State *L, int numArg, const char *def, size_t *l);
LUALIB_API lua_Number luaL_checknumber(lua_State *L, int numArg);
LUALIB_API lua_Number luaL_optnumber(lua_State *L, int nArg, lua_Number def);
// The wide string at numArg (a number is converted in place); *l receives its
// unit count when l is not null.
LUALIB_API const lua_WChar *luaL_checkwstring(lua_State *L, int numArg, size_t *l);

LUALIB_API void luaL_checkstack(lua_State *L, int sz, const char *msg);
LUALIB_API void luaL_checktype(lua_State *L, int narg, int t);
LUALIB_API void luaL_checkany(lua_State *L, int narg);

// Metatables registered by name in the registry.
LUALIB_API int luaL_newmetatable(lua_State *L, const char *tname);
LUALIB_API void luaL_getmetatable(lua_State *L, const char *tname);
LUALIB_API void *luaL_checkudata(lua_State *L, int ud, const char *tname);

// Pushes "chunk:line: " for the function at the given level, or "".
LUALIB_API void luaL_where(lua_State *L, int lvl);
// Raises the formatted message (lua_pushfstring directives) with the position
// of the calling script function in front.
LUALIB_API int luaL_error(lua_State *L, const char *fmt, ...);

// Index of name in the null-terminated list, or -1.
LUALIB_API int luaL_findstring(const char *st, const char *const lst[]);

// References: stores the value at the top in table t and returns its key
// (LUA_REFNIL for nil); the value is popped.
LUALIB_API int luaL_ref(lua_State *L, int t);
LUALIB_API void luaL_unref(lua_State *L, int t, int ref);

// Table sizes: the field "n" when it is a number, else the entry of the weak
// sizes table (registry key 2), else the count of consecutive non-nil integer
// keys from 1.
LUALIB_API int luaL_getn(lua_State *L, int t);
LUALIB_API void luaL_setn(lua_State *L, int t, int n);

// Loading. luaL_loadfile reads through the file access installed with
// luaL_setfileops (the framework's file layer); status 2 when the file
// cannot be read.
LUALIB_API int luaL_loadfile(lua_State *L, const char *filename);
LUALIB_API int luaL_loadbuffer(lua_State *L, const char *buff, size_t sz, const char *name);

// File access used by luaL_loadfile. The framework installs its file layer
// here; until something is installed every file is missing. Modes: 0 reads
// raw bytes, 1 reads text (line ends translated where the platform does so).
typedef struct luaL_FileOps {
  void *(*open)(const char *name, int mode);  // null when it cannot be opened
  size_t (*read)(void *file, void *buffer, size_t size);  // bytes read
  int (*eof)(void *file);       // non-zero at the end of the file
  int (*notopen)(void *file);   // non-zero when the handle lost its backend
  void (*close)(void *file);    // also frees the handle
} luaL_FileOps;
#define LUAL_FILEMODE_BINARY 0
#define LUAL_FILEMODE_TEXT 1

// Installs the file access (null: none). The table must outlive its use; the
// setting is process-wide.
LUALIB_API void luaL_setfileops(const luaL_FileOps *ops);
LUALIB_API const luaL_FileOps *luaL_getfileops(void);

// The low 32 bits of a number's truncation, as an int (lua_numtounsigned in
// the bits of an int): for values read as unsigned. Int arguments use
// luaL_checkint and luaL_optint (lua_numtoint).
LUALIB_API int luaL_num2int(lua_Number n);

#define luaL_argcheck(L, cond, numarg, extramsg) \
  ((void)((cond) || luaL_argerror(L, (numarg), (extramsg))))
#define luaL_checkstring(L, n) (luaL_checklstring(L, (n), NULL))
#define luaL_optstring(L, n, d) (luaL_optlstring(L, (n), (d), NULL))
#define luaL_checkint(L, n) (lua_numtoint(luaL_checknumber(L, n)))
#define luaL_checklong(L, n) ((long)lua_numtoint(luaL_checknumber(L, n)))
#define luaL_optint(L, n, d) (lua_numtoint(luaL_optnumber(L, n, (lua_Number)(d))))
#define luaL_optlong(L, n, d) ((long)lua_numtoint(luaL_optnumber(L, n, (lua_Number)(d))))

// Older spellings of the checks, kept for code written against them.
#define luaL_check_lstr luaL_checklstring
#define luaL_opt_lstr luaL_optlstring
#define luaL_check_number luaL_checknumber
#define luaL_opt_number luaL_optnumber
#define luaL_arg_check luaL_argcheck
#define luaL_check_string luaL_checkstring
#define luaL_opt_string luaL_optstring
#define luaL_check_int luaL_checkint
#define luaL_check_long luaL_checklong
#define luaL_opt_int luaL_optint
#define luaL_opt_long luaL_optlong

// String buffers. A narrow buffer collects bytes; a wide buffer collects
// 16-bit units, stored low byte first, and its result is a wide string.
// While a buffer is in use it keeps pieces on the stack: the caller must not
// touch the stack below them until luaL_pushresult.
#define LUAL_BUFFERSIZE 512

typedef struct luaL_Buffer {
  char *p;    // write position in buffer
  int lvl;    // number of pieces pushed on the stack
  int wide;   // 0 narrow, 1 wide
  lua_State *L;
  char buffer[LUAL_BUFFERSIZE];
} luaL_Buffer;

// The longest string a buffer builds, and so the longest string any library
// function makes: a 32-bit program must find room for the result together
// with the pieces it is joined from, the engine's joining copy and the
// garbage of earlier joins, about four times its size. A buffer refuses to
// grow past it with the error "resulting string too large", raised before
// the bytes that would pass it are copied.
#define LUAL_MAXRESULT ((size_t)1 << 28)

// Raises "resulting string too large" when a result of the given number of
// bytes would be longer than LUAL_MAXRESULT: for functions that know the
// size of their result before they build it, so that the refusal comes
// before any work. The count is a number, so that a product of counts
// cannot wrap.
LUALIB_API void luaL_checkresultsize(lua_State *L, lua_Number bytes);

#define luaL_putchar(B, c) \
  ((void)((B)->p < ((B)->buffer + LUAL_BUFFERSIZE) || luaL_prepbuffer(B)), \
   (*(B)->p++ = (char)(c)))
#define luaL_addsize(B, n) ((B)->p += (n))

LUALIB_API void luaL_buffinit(lua_State *L, luaL_Buffer *B);
LUALIB_API void luaL_wbuffinit(lua_State *L, luaL_Buffer *B);
// Flushes the collected bytes to the stack; returns the (empty) buffer.
LUALIB_API char *luaL_prepbuffer(luaL_Buffer *B);
LUALIB_API void luaL_addlstring(luaL_Buffer *B, const char *s, size_t l);
LUALIB_API void luaL_addstring(luaL_Buffer *B, const char *s);
// Appends count units, two bytes each, low byte first.
LUALIB_API void luaL_addlwstring(luaL_Buffer *B, const lua_WChar *s, size_t count);
// Appends the value at the top of the stack and pops it: a string or number
// to a narrow buffer, a wide string or number to a wide one. Any other value
// raises an error.
LUALIB_API void luaL_addvalue(luaL_Buffer *B);
LUALIB_API void luaL_pushresult(luaL_Buffer *B);

// Load and run under lua_pcall, keeping all results. A failure of either
// step is passed to the global "_ALERT" (or written to the standard error
// stream) and its status returned.
LUALIB_API int lua_dofile(lua_State *L, const char *filename);
LUALIB_API int lua_dostring(lua_State *L, const char *str);
LUALIB_API int lua_dobuffer(lua_State *L, const char *buff, size_t sz, const char *n);

#endif
