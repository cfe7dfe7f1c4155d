// Lexer of the script compiler: turns source text (8-bit or UTF-16LE) into
// tokens for the parser.
#ifndef VELM_LUA_LEXER_H
#define VELM_LUA_LEXER_H

#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_parser.h"
#include "framework/script/lua/lua_zio.h"

#define FIRST_RESERVED 257

// Tokens above the single characters. The reserved words come first, in the
// order of their position numbers 1..22 (a string's reserved byte).
enum RESERVED {
  TK_AND = FIRST_RESERVED,
  TK_BREAK,
  TK_CONTINUE,
  TK_DO,
  TK_ELSE,
  TK_ELSEIF,
  TK_END,
  TK_FALSE,
  TK_FOR,
  TK_FUNCTION,
  TK_IF,
  TK_IN,
  TK_LOCAL,
  TK_NIL,
  TK_NOT,
  TK_OR,
  TK_REPEAT,
  TK_RETURN,
  TK_THEN,
  TK_TRUE,
  TK_UNTIL,
  TK_WHILE,
  // other multi-character tokens
  TK_NAME,
  TK_CONCAT,
  TK_DOTS,
  TK_EQ,
  TK_GE,
  TK_LE,
  TK_NE,
  TK_NUMBER,
  TK_STRING,
  TK_WSTRING,
  TK_SHL,
  TK_SHR,
  TK_EOS
};

#define NUM_RESERVED (cast(int, TK_WHILE - FIRST_RESERVED + 1))
#define NUM_TOKENS (cast(int, TK_EOS - FIRST_RESERVED + 1))

// Longest chunk identifier in messages (with its zero).
#define MAXSRC 80

// Value of a token: the number, or the interned name, string or wide string.
union SemInfo {
  lua_Number r;
  TString *ts;
};

struct Token {
  int token;
  SemInfo seminfo;
};

struct FuncState;

struct LexState {
  int current;       // current character (EOZ at the end of the stream)
  int linenumber;    // line of the current character
  int lastline;      // line of the last token consumed by the parser
  Token t;           // current token
  Token lookahead;   // look-ahead token (TK_EOS: none)
  FuncState *fs;     // function being compiled (owned by the parser)
  lua_State *L;
  ZIO *z;            // input stream
  Mbuffer *buff;     // token text
  size_t nbuff;      // bytes of token text in buff
  TString *source;   // chunk name
  int nestlevel;     // nesting of expressions and blocks
};

void luaX_setinput(lua_State *L, LexState *ls, ZIO *z, TString *source);
// Reads the next token; its value goes to seminfo. The text of the last
// numeral or string literal read stays in ls->buff (zero-terminated).
int luaX_lex(LexState *ls, SemInfo *seminfo);
// Raises "too many <what> (limit=<limit>)" when val exceeds limit.
void luaX_checklimit(LexState *ls, int val, int limit, const char *what);
// Raises a syntax error naming the current token.
[[noreturn]] void luaX_syntaxerror(LexState *ls, const char *msg);
// Raises "chunk:line: msg near `token'" as a syntax error.
[[noreturn]] void luaX_errorline(LexState *ls, const char *msg, const char *token, int line);
// Text of a token in messages (single characters: the character itself).
const char *luaX_token2str(LexState *ls, int token);

#endif
