// Precompiled script chunks made byte by byte, for the engine's tests and
// the chunk fuzz target: chains of nested function prototypes, the shape that
// drives the chunk reader as deep as the file is long.
#ifndef VELM_TESTS_FUZZ_CRAFTED_CRAFTEDLUACHUNKS_H
#define VELM_TESTS_FUZZ_CRAFTED_CRAFTEDLUACHUNKS_H

#include <cstdint>
#include <string>

namespace crafted {

// The engine's instruction "return nothing" (OP_RETURN A=0 B=1); the engine's
// chunk tests check it against the engine's own encoding.
constexpr uint32_t kLuaReturnNothing = 31u | (1u << 15);

// A little-endian chunk (32-bit int and size_t, 8-byte numbers) whose main
// function holds one function, which holds one, and so on, levels functions
// in all; none has a source name, lines, locals, upvalues or constants.
// returnInstruction: the one instruction of each function's code (the
// engine's return of nothing); 0 leaves the chain cut off after the
// innermost function's header, with no code anywhere.
std::string NestedFunctionChunk(int levels, uint32_t returnInstruction);

}  // namespace crafted

#endif  // VELM_TESTS_FUZZ_CRAFTED_CRAFTEDLUACHUNKS_H
