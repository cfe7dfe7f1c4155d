// Fuzz target of the script compiler: any source text compiles or gives a
// clean syntax error. Compiled code must pass the loader's code check and
// survive a dump and reload.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "framework/script/lua/lua.h"
#include "framework/script/lua/lua_debug.h"
#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_state.h"

namespace {

// Hands the text out in blocks of a size derived from its length, so that
// token and character boundaries fall across blocks too.
struct BlockReader {
  const char *data;
  size_t left;
  size_t block;
};

const char *readBlocks(lua_State *, void *ud, size_t *size) {
  BlockReader *r = static_cast<BlockReader *>(ud);
  if (r->left == 0) return NULL;
  size_t n = r->left < r->block ? r->left : r->block;
  const char *p = r->data;
  r->data += n;
  r->left -= n;
  *size = n;
  return p;
}

int writeString(lua_State *, const void *p, size_t size, void *ud) {
  static_cast<std::string *>(ud)->append(static_cast<const char *>(p), size);
  return 0;
}

bool checkAll(const Proto *p) {
  if (!luaG_checkcode(p)) return false;
  for (int i = 0; i < p->sizep; ++i) {
    if (!checkAll(p->p[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 0 && data[0] == 27) return 0;  // a precompiled chunk: not this target's input
  lua_State *L = lua_open();
  if (!L) return 0;
  BlockReader reader = {reinterpret_cast<const char *>(data), size, size % 13 + 1};
  int status = lua_load(L, readBlocks, &reader, "=fuzz");
  if (status == 0) {
    const TObject *f = L->top - 1;
    if (!checkAll(toL(clvalue(f))->p)) abort();
    std::string chunk;
    if (!lua_dump(L, writeString, &chunk)) abort();
    BlockReader again = {chunk.data(), chunk.size(), chunk.size()};
    if (lua_load(L, readBlocks, &again, "=fuzz") != 0) abort();
  } else {
    // a syntax error, or a run-time error from a size limit, with its message
    if (status != LUA_ERRSYNTAX && status != LUA_ERRRUN && status != LUA_ERRMEM) abort();
    if (lua_type(L, -1) != LUA_TSTRING) abort();
  }
  lua_close(L);
  return 0;
}
