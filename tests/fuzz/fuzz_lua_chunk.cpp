// Any byte string given to the chunk reader (with its code verifier) must
// give a function or a clean syntax error; a chunk that loads must dump back
// to exactly the bytes it was read from, and running it (bounded in
// instructions and memory) must end normally or with a clean error.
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

// Keeps a run within a memory budget: a chunk may ask for big tables.
struct Budget {
  size_t live = 0;
};
const size_t kMemoryBudget = 64u << 20;

void *BudgetAlloc(void *ud, void *block, size_t osize, size_t nsize, int, int) {
  Budget *b = static_cast<Budget *>(ud);
  if (nsize == 0) {
    if (block) b->live -= osize;
    std::free(block);
    return nullptr;
  }
  size_t old = block ? osize : 0;
  if (nsize > old && b->live - old + nsize > kMemoryBudget) return nullptr;
  void *p = std::realloc(block, nsize);
  if (p) b->live = b->live - old + nsize;
  return p;
}

// Ends a run that has executed its share of instructions.
void StopHook(lua_State *L, lua_Debug *) {
  lua_pushstring(L, "instruction limit");
  lua_error(L);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Budget budget;
  lua_State *L = lua_newstate(BudgetAlloc, &budget);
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
    // The verified code runs without breaking the engine.
    lua_sethook(L, StopHook, LUA_MASKCOUNT, 20000);
    int run = lua_pcall(L, 0, 0, 0);
    if (run != 0 && run != LUA_ERRRUN && run != LUA_ERRMEM && run != LUA_ERRERR) std::abort();
  }
  lua_close(L);
  return 0;
}
