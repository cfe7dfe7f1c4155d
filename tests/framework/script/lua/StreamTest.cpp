// Input streams and the shared buffer.
#include <gtest/gtest.h>

#include "tests/framework/script/lua/EngineTestUtil.h"

using namespace enginetest;

namespace {

// Hands out the blocks of a list, one per call.
struct Blocks {
  std::vector<std::string> parts;
  size_t next = 0;
  static const char *Read(lua_State *L, void *ud, size_t *size) {
    EXPECT_EQ(L, nullptr);  // streams read without a state
    Blocks *b = static_cast<Blocks *>(ud);
    if (b->next == b->parts.size()) return nullptr;
    const std::string &s = b->parts[b->next++];
    *size = s.size();
    return s.data();
  }
};

TEST(StreamTest, ReadReportsTheMissingBytes) {
  Blocks b{{"ab", "cd"}};
  ZIO z;
  luaZ_init(&z, Blocks::Read, &b, "=s");
  char out[10];
  EXPECT_EQ(luaZ_read(&z, out, 10), 6u);
  EXPECT_EQ(std::string(out, 4), "abcd");
  EXPECT_EQ(zgetc(&z), EOZ);
}

TEST(StreamTest, LookaheadDoesNotConsume) {
  Blocks b{{"x", "yz"}};
  ZIO z;
  luaZ_init(&z, Blocks::Read, &b, "=s");
  EXPECT_EQ(z.wide, 0);
  EXPECT_EQ(luaZ_lookahead(&z), 'x');
  EXPECT_EQ(zgetc(&z), 'x');
  EXPECT_EQ(luaZ_lookahead16(&z), 'y' | ('z' << 8));
  EXPECT_EQ(zgetc(&z), 'y');
  EXPECT_EQ(zgetc(&z), 'z');
  EXPECT_EQ(luaZ_lookahead16(&z), EOZ);
  EXPECT_EQ(luaZ_lookahead(&z), EOZ);
}

TEST(StreamTest, AOneByteFirstBlockCountsAsSingleByteText) {
  Blocks b{{"\xFF", "\xFE" "a"}};
  ZIO z;
  luaZ_init(&z, Blocks::Read, &b, "=s");
  EXPECT_EQ(luaZ_lookahead16(&z), EOZ);
  EXPECT_EQ(zgetc(&z), 0xFF);
}

TEST(StreamTest, EmptyBlocksEndTheStream) {
  Blocks b{{"a", "", "b"}};
  ZIO z;
  luaZ_init(&z, Blocks::Read, &b, "=s");
  EXPECT_EQ(zgetc(&z), 'a');
  EXPECT_EQ(zgetc(&z), EOZ);
}

TEST(StreamTest, TheEndStaysTheEnd) {
  // once the reader has nothing more, every later read reports the end
  // again and touches no byte of the last block
  Blocks b{{"ab"}};
  ZIO z;
  luaZ_init(&z, Blocks::Read, &b, "=s");
  EXPECT_EQ(zgetc(&z), 'a');
  EXPECT_EQ(zgetc(&z), 'b');
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(zgetc(&z), EOZ);
    EXPECT_EQ(luaZ_lookahead(&z), EOZ);
  }
  char out[4];
  EXPECT_EQ(luaZ_read(&z, out, sizeof out), sizeof out);
}

class BufferTest : public EngineTest {};

TEST_F(BufferTest, OpenspaceGrowsToAtLeastThirtyTwoBytes) {
  Mbuffer buff;
  luaZ_initbuffer(L, &buff);
  char *p = luaZ_openspace(L, &buff, 5);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(luaZ_sizebuffer(&buff), 32u);
  luaZ_openspace(L, &buff, 20);
  EXPECT_EQ(luaZ_sizebuffer(&buff), 32u);
  luaZ_openspace(L, &buff, 100);
  EXPECT_EQ(luaZ_sizebuffer(&buff), 100u);
  luaZ_freebuffer(L, &buff);
  EXPECT_EQ(luaZ_sizebuffer(&buff), 0u);
}

TEST_F(BufferTest, VectorGrowthStopsAtItsLimit) {
  int size = 0;
  int *v = nullptr;
  v = static_cast<int *>(luaM_growaux(L, v, &size, sizeof(int), 10, "too many things"));
  EXPECT_EQ(size, 4);
  v = static_cast<int *>(luaM_growaux(L, v, &size, sizeof(int), 10, "too many things"));
  EXPECT_EQ(size, 8);
  v = static_cast<int *>(luaM_growaux(L, v, &size, sizeof(int), 13, "too many things"));
  EXPECT_EQ(size, 13);  // half the limit or more: the limit itself
  luaM_freearray(L, v, size, int);
  struct Ctx {
    int size;
  } ctx{8};
  EXPECT_EQ(lua_cpcall(L, [](lua_State *S) -> int {
              Ctx *c = static_cast<Ctx *>(lua_touserdata(S, 1));
              // 8 is at least half of 10 and fewer than 4 below it: refused
              // before anything is allocated
              luaM_growaux(S, nullptr, &c->size, sizeof(int), 10, "too many things");
              return 0;
            }, &ctx),
            LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "too many things");
}

}  // namespace
