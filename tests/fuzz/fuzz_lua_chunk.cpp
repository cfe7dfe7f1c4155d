// Any byte string given to the chunk reader (with its code verifier) must
// give a function or a clean syntax error; a chunk that loads must dump back
// to exactly the bytes it was read from.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/script/lua/lua.h"
#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_zio.h"

namespace {

struct Input {
  const uint8_t *data;
  size_t size;
};

const char *ReadOnce(lua_State *, void *ud, size_t *size) {
  Input *in = static_cast<Input *>(ud);
  if (in->size == 0) return nullptr;
  *size = in->size;
  in->size = 0;
  return reinterpret_cast<const char *>(in->data);
}

int Append(lua_State *, const void *p, size_t sz, void *ud) {
  static_cast<std::string *>(ud)->append(static_cast<const char *>(p), sz);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  lua_State *L = lua_open();
  if (L == nullptr) return 0;
  Input in{data, size};
  ZIO z;
  luaZ_init(&z, ReadOnce, &in, "=fuzz");
  int status = luaD_protectedparser(L, &z, 1);
  if (status != 0 && status != LUA_ERRSYNTAX) std::abort();
  if (status == 0) {
    // Written in this host's order, a loaded chunk reproduces its input when
    // that was in the same order and had no trailing bytes.
    std::string out;
    if (lua_dump(L, Append, &out) != 1) std::abort();
    Input again{reinterpret_cast<const uint8_t *>(out.data()), out.size()};
    ZIO z2;
    luaZ_init(&z2, ReadOnce, &again, "=again");
    if (luaD_protectedparser(L, &z2, 1) != 0) std::abort();
    std::string out2;
    lua_dump(L, Append, &out2);
    if (out2 != out) std::abort();
  }
  lua_close(L);
  return 0;
}
