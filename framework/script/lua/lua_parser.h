// Entry points of the script compiler (lexer, parser, code generator) that the
// runtime calls. Everything else of the compiler is internal to it
// (lua_lexer.h, lua_codegen.h).
#ifndef VELM_LUA_PARSER_H
#define VELM_LUA_PARSER_H

struct lua_State;
struct Zio;      // input stream (ZIO), lua_zio.h
struct Mbuffer;  // growable byte buffer, lua_zio.h
struct Proto;    // function prototype, lua_object.h

// Compiles the source text of stream z into the prototype of the chunk's main
// function (no parameters, not vararg, source name = the stream's name).
// buff is the token buffer the lexer may grow; the caller owns and frees it.
// The stream's wide flag must already be set when the text is UTF-16LE (the
// caller consumes the FF FE mark). Errors are raised as syntax errors
// (LUA_ERRSYNTAX, message "chunk:line: text near `token'") or, for vector
// limits and memory, as run-time/memory errors; call it under a protected
// frame. The returned prototype is linked into the collector's list and is
// unreachable until the caller anchors it (e.g. in a new closure).
Proto *luaY_parser(lua_State *L, Zio *z, Mbuffer *buff);

// Interns the 22 reserved words, marks them fixed and stores each word's
// position (1..22) in its reserved byte. Called once while the state opens.
void luaX_init(lua_State *L);

#endif
