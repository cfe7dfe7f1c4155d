// Script source texts that are valid and compile, yet once took the
// compiler minutes under the sanitizers: tokens as long as the source
// itself, and logic chains whose jump lists grow a jump at a time. For the
// source fuzz target, which takes inputs up to 1 MiB.
#ifndef VELM_TESTS_FUZZ_CRAFTED_CRAFTEDLUASOURCES_H
#define VELM_TESTS_FUZZ_CRAFTED_CRAFTEDLUASOURCES_H

#include <cstddef>
#include <string>

namespace crafted {

// What the one long token of LongTokenSource is.
enum class LuaToken { kString, kLongString, kLongComment, kName };

// A source of exactly bytes bytes (at least 16) that is one statement or
// comment around a single token of nearly that length.
std::string LongTokenSource(LuaToken token, size_t bytes);

// "x = a op a op a ..." up to bytes bytes, op being "and" or "or" (or any
// binary operator's text).
std::string LogicChainSource(const char* op, size_t bytes);

}  // namespace crafted

#endif  // VELM_TESTS_FUZZ_CRAFTED_CRAFTEDLUASOURCES_H
