// Golden chunks: every script the engine suite, the script host's tests, the
// benchmarks and the fuzz seeds compile, stored with what the compiler made
// of it (the dumped chunk, or the error message). Recompiling each must give
// the same bytes, so a change inside the compiler that alters its output or
// a message shows up here, script by script.
//
// golden/scripts.golden holds the cases, all integers little-endian:
//   "VELMGLD1", u32 count, then per case:
//   u32 n, name[n]; u32 n, source[n]; u8 outcome (0 chunk, 1 error);
//   u32 n, chunk or message[n]
// Every source is compiled under the chunk name "=golden".
//
// When the output is meant to change, rewrite the file with the disabled
// test below (--gtest_also_run_disabled_tests
// --gtest_filter=GoldenChunks.DISABLED_Rewrite); VELM_LUA_GOLDEN_ADD may name
// a folder whose *.lua files are added as new cases.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lua.h"

namespace {

const char kMagic[] = "VELMGLD1";
const size_t kMagicSize = 8;
const char kChunkName[] = "=golden";

enum class Outcome : unsigned char { Chunk = 0, Error = 1 };

struct GoldenCase {
  std::string name;
  std::string source;
  Outcome outcome;
  std::string result;  // chunk bytes or error message
};

std::string GoldenPath() {
  return std::string(VELM_TEST_SOURCE_DIR) + "/tests/framework/script/lua/golden/scripts.golden";
}

bool ReadFile(const std::string &path, std::string *out) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char block[65536];
  size_t n;
  out->clear();
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) out->append(block, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Reads the fields of the bundle in order; any overrun marks it broken.
class BundleReader {
 public:
  explicit BundleReader(const std::string &bytes) : bytes_(bytes) {}
  bool Broken() const { return broken_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

  uint32_t U32() {
    std::string b = Bytes(4);
    if (broken_) return 0;
    return static_cast<uint32_t>(static_cast<unsigned char>(b[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[3])) << 24;
  }
  std::string Bytes(size_t n) {
    if (broken_ || bytes_.size() - pos_ < n) {
      broken_ = true;
      return std::string();
    }
    std::string out = bytes_.substr(pos_, n);
    pos_ += n;
    return out;
  }
  std::string Field() { return Bytes(U32()); }

 private:
  const std::string &bytes_;
  size_t pos_ = 0;
  bool broken_ = false;
};

bool LoadBundle(const std::string &path, std::vector<GoldenCase> *cases, std::string *why) {
  std::string bytes;
  if (!ReadFile(path, &bytes)) {
    *why = "cannot read " + path;
    return false;
  }
  BundleReader in(bytes);
  if (in.Bytes(kMagicSize) != std::string(kMagic, kMagicSize)) {
    *why = "not a golden bundle: " + path;
    return false;
  }
  uint32_t count = in.U32();
  for (uint32_t i = 0; i < count && !in.Broken(); i++) {
    GoldenCase c;
    c.name = in.Field();
    c.source = in.Field();
    c.outcome = static_cast<Outcome>(in.Bytes(1)[0]);
    c.result = in.Field();
    cases->push_back(c);
  }
  if (in.Broken() || !in.AtEnd()) {
    *why = "truncated or overlong bundle: " + path;
    return false;
  }
  return true;
}

void PutU32(std::string *out, uint32_t v) {
  for (int i = 0; i < 4; i++) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutField(std::string *out, const std::string &s) {
  PutU32(out, static_cast<uint32_t>(s.size()));
  *out += s;
}

int AppendBlock(lua_State *, const void *block, size_t size, void *data) {
  static_cast<std::string *>(data)->append(static_cast<const char *>(block), size);
  return 1;
}

// What the compiler makes of source now.
void Compile(lua_State *L, const std::string &source, Outcome *outcome, std::string *result) {
  result->clear();
  int top = lua_gettop(L);
  if (luaL_loadbuffer(L, source.data(), source.size(), kChunkName) != 0) {
    *outcome = Outcome::Error;
    const char *msg = lua_tostring(L, -1);
    *result = msg ? std::string(msg, lua_strlen(L, -1)) : "(no message)";
  } else {
    *outcome = Outcome::Chunk;
    lua_dump(L, AppendBlock, result);
  }
  lua_settop(L, top);
}

// First differing byte of two texts, for the failure message.
std::string FirstDifference(const std::string &want, const std::string &got) {
  size_t n = std::min(want.size(), got.size());
  size_t i = 0;
  while (i < n && want[i] == got[i]) i++;
  char buf[128];
  std::snprintf(buf, sizeof buf, "sizes %lu / %lu, first difference at byte %lu",
                static_cast<unsigned long>(want.size()), static_cast<unsigned long>(got.size()),
                static_cast<unsigned long>(i));
  return buf;
}

class GoldenChunks : public ::testing::Test {
 protected:
  void SetUp() override {
    L = lua_open();
    ASSERT_NE(L, nullptr);
  }
  void TearDown() override { lua_close(L); }
  lua_State *L = nullptr;
};

TEST_F(GoldenChunks, EveryScriptCompilesToItsGoldenBytes) {
  std::vector<GoldenCase> cases;
  std::string why;
  ASSERT_TRUE(LoadBundle(GoldenPath(), &cases, &why)) << why;
  ASSERT_GT(cases.size(), 1000u);  // the whole set, not a stub
  int chunks = 0;
  int errors = 0;
  for (const GoldenCase &c : cases) {
    Outcome outcome;
    std::string result;
    Compile(L, c.source, &outcome, &result);
    (c.outcome == Outcome::Chunk ? chunks : errors)++;
    if (outcome != c.outcome) {
      ADD_FAILURE() << c.name << ": expected "
                    << (c.outcome == Outcome::Chunk ? "a chunk" : "the error: " + c.result)
                    << "\n got " << (outcome == Outcome::Chunk ? "a chunk" : "the error: " + result)
                    << "\nsource: " << c.source.substr(0, 400);
    } else if (outcome == Outcome::Error) {
      EXPECT_EQ(c.result, result) << c.name << "\nsource: " << c.source.substr(0, 400);
    } else if (result != c.result) {
      ADD_FAILURE() << c.name << ": chunk differs (" << FirstDifference(c.result, result)
                    << ")\nsource: " << c.source.substr(0, 400);
    }
  }
  // both kinds are present: messages are pinned as well as code
  EXPECT_GT(chunks, 500);
  EXPECT_GT(errors, 50);
}

// Rewrites the bundle with the compiler's present output (see the top of
// this file). Not a test: run it by hand when the output is meant to change.
TEST_F(GoldenChunks, DISABLED_Rewrite) {
  std::vector<GoldenCase> cases;
  std::string why;
  if (!LoadBundle(GoldenPath(), &cases, &why)) cases.clear();
  if (const char *dir = std::getenv("VELM_LUA_GOLDEN_ADD")) {
    DIR *d = opendir(dir);
    ASSERT_NE(d, nullptr) << dir;
    std::vector<std::string> names;
    while (dirent *e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lua") == 0) names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
      GoldenCase c;
      ASSERT_TRUE(ReadFile(std::string(dir) + "/" + name, &c.source)) << name;
      bool known = false;
      for (const GoldenCase &k : cases) known = known || k.source == c.source;
      if (known) continue;
      c.name = name;
      cases.push_back(c);
    }
  }
  std::string out(kMagic, kMagicSize);
  PutU32(&out, static_cast<uint32_t>(cases.size()));
  for (GoldenCase &c : cases) {
    Compile(L, c.source, &c.outcome, &c.result);
    PutField(&out, c.name);
    PutField(&out, c.source);
    out.push_back(static_cast<char>(c.outcome));
    PutField(&out, c.result);
  }
  FILE *f = std::fopen(GoldenPath().c_str(), "wb");
  ASSERT_NE(f, nullptr) << GoldenPath();
  ASSERT_EQ(std::fwrite(out.data(), 1, out.size(), f), out.size());
  std::fclose(f);
}

}  // namespace
