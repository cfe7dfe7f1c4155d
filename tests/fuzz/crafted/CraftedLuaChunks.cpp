#include "tests/fuzz/crafted/CraftedLuaChunks.h"

#include <cstring>

namespace crafted {

namespace {

void PutInt(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Signature, version 5.0, little-endian, the sizes of int, size_t,
// Instruction, its fields and numbers, then the test number.
std::string Header() {
    std::string out = "\x1bLua";
    const unsigned char fields[] = {0x50, 1, 4, 4, 4, 6, 8, 9, 9, 8};
    out.append(reinterpret_cast<const char*>(fields), sizeof(fields));
    const double test = 31415926.535897933;
    unsigned char bytes[8];
    std::memcpy(bytes, &test, sizeof(bytes));  // every host the tests run on is little-endian
    out.append(reinterpret_cast<const char*>(bytes), sizeof(bytes));
    return out;
}

// A function's fields up to its count of children: no source name, line 0,
// no upvalues or parameters, a stack of 2, no lines, locals, upvalues or
// constants.
void PutFunctionHead(std::string& out, uint32_t children) {
    PutInt(out, 0);           // source name: none
    PutInt(out, 0);           // line defined
    PutInt(out, 0x02000000);  // upvalues, parameters, vararg, stack size 2
    PutInt(out, 0);           // lines
    PutInt(out, 0);           // locals
    PutInt(out, 0);           // upvalues
    PutInt(out, 0);           // constants
    PutInt(out, children);
}

}  // namespace

std::string NestedFunctionChunk(int levels, uint32_t returnInstruction) {
    std::string out = Header();
    const bool complete = returnInstruction != 0;
    for (int i = 0; i < levels; ++i) PutFunctionHead(out, complete && i == levels - 1 ? 0 : 1);
    if (complete) {
        // Each function's code follows its children: innermost first.
        for (int i = 0; i < levels; ++i) {
            PutInt(out, 1);
            PutInt(out, returnInstruction);
        }
    }
    return out;
}

}  // namespace crafted
