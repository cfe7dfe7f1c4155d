#include "tests/fuzz/crafted/CraftedLuaSources.h"

namespace crafted {

std::string LongTokenSource(LuaToken token, size_t bytes) {
    std::string open;
    std::string close;
    switch (token) {
    case LuaToken::kString: open = "x = \""; close = "\""; break;
    case LuaToken::kLongString: open = "x = [["; close = "]]"; break;
    case LuaToken::kLongComment: open = "--[["; close = "]]"; break;
    case LuaToken::kName: close = " = 1"; break;
    }
    return open + std::string(bytes - open.size() - close.size(), 'a') + close;
}

std::string LogicChainSource(const char* op, size_t bytes) {
    const std::string step = std::string(" ") + op + " a";
    std::string out = "x = a";
    while (out.size() + step.size() <= bytes) out += step;
    return out;
}

}  // namespace crafted
