// Lexer: characters of the input stream to tokens.
//
// The stream is read one character at a time: a byte, or in UTF-16LE source
// (the stream's wide flag) a 16-bit unit made of two bytes. Character classes
// are ASCII only and never go through <ctype.h>, because wide characters are
// far outside what the C classification functions accept.
#include "framework/script/lua/lua_lexer.h"

#include <string.h>

#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_string.h"

namespace {

// Token texts for messages, indexed by token - FIRST_RESERVED.
const char *const kTokenText[NUM_TOKENS] = {
    "and",     "break",   "continue", "do",      "else",     "elseif", "end",
    "false",   "for",     "function", "if",      "in",       "local",  "nil",
    "not",     "or",      "repeat",   "return",  "then",     "true",   "until",
    "while",   "*name",   "..",       "...",     "==",       ">=",     "<=",
    "~=",      "*number", "*string",  "*wstring", "<<",      ">>",     "<eof>"};

// Spare room the token buffer gets beyond what a token needs when it grows.
const size_t kBufferSlack = 32;

// Largest line number before "too many lines in a chunk".
const int kMaxLines = MAX_INT;

inline bool isDigit(int c) { return c >= '0' && c <= '9'; }
inline bool isAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isAlnum(int c) { return isAlpha(c) || isDigit(c); }
inline int hexValue(int c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// White space other than the newline, which counts lines.
inline bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Reads the next character of the stream into ls->current: one byte, or in
// wide text two bytes (low first). A lone last byte of wide text is dropped.
inline void nextchar(LexState *ls) {
  int c = zgetc(ls->z);
  if (ls->z->wide && c != EOZ) {
    int hi = zgetc(ls->z);
    c = (hi == EOZ) ? EOZ : (c | (hi << 8));
  }
  ls->current = c;
}

inline void resetbuffer(LexState *ls) { ls->nbuff = 0; }

// Makes room for n more bytes of token text. The buffer at least doubles
// when it grows, so a long token (a string, comment or name of a megabyte)
// costs a few reallocations, each a copy of the text so far, instead of one
// every few bytes.
inline void reservebuffer(LexState *ls, size_t n) {
  const size_t needed = ls->nbuff + n;
  const size_t size = luaZ_sizebuffer(ls->buff);
  if (needed > size) {
    size_t grown = needed + kBufferSlack;
    if (size < MAX_SIZET / 2 && 2 * size > grown) grown = 2 * size;
    luaZ_openspace(ls->L, ls->buff, grown);
  }
}

// Appends one byte (a wide character keeps its low byte).
inline void save(LexState *ls, int c) {
  reservebuffer(ls, 1);
  luaZ_buffer(ls->buff)[ls->nbuff++] = cast(char, c & 0xFF);
}

// Appends one 16-bit unit in the host's own layout.
inline void savewide(LexState *ls, int c) {
  reservebuffer(ls, sizeof(lua_WChar));
  lua_WChar u = cast(lua_WChar, c);
  memcpy(luaZ_buffer(ls->buff) + ls->nbuff, &u, sizeof u);
  ls->nbuff += sizeof u;
}

inline void saveandnext(LexState *ls) {
  save(ls, ls->current);
  nextchar(ls);
}

// Zero-terminates the token text and returns it.
const char *buffertext(LexState *ls) {
  save(ls, '\0');
  return luaZ_buffer(ls->buff);
}

[[noreturn]] void lexerror(LexState *ls, const char *msg, const char *near) {
  luaX_errorline(ls, msg, near, ls->linenumber);
}

// Error naming the text read so far (or <eof> at the end of the stream).
[[noreturn]] void lexerrortext(LexState *ls, const char *msg) {
  if (ls->current == EOZ) lexerror(ls, msg, luaX_token2str(ls, TK_EOS));
  lexerror(ls, msg, buffertext(ls));
}

void inclinenumber(LexState *ls) {
  nextchar(ls);  // skip the newline
  ++ls->linenumber;
  luaX_checklimit(ls, ls->linenumber, kMaxLines, "lines in a chunk");
}

// Long string or long comment; the current character is the second `['.
// With seminfo null the text is only skipped (a comment).
void read_long_string(LexState *ls, SemInfo *seminfo) {
  int depth = 0;
  resetbuffer(ls);
  save(ls, '[');
  saveandnext(ls);  // the second `['
  if (ls->current == '\n') inclinenumber(ls);  // a first newline is not part of the text
  for (;;) {
    switch (ls->current) {
      case EOZ:
        lexerrortext(ls, seminfo ? "unfinished long string" : "unfinished long comment");
      case '[':
        saveandnext(ls);
        if (ls->current == '[') {
          ++depth;
          saveandnext(ls);
        }
        break;
      case ']':
        saveandnext(ls);
        if (ls->current == ']') {
          if (depth == 0) {
            saveandnext(ls);
            if (seminfo) {
              // text between the outer brackets
              seminfo->ts = luaS_newlstr(ls->L, luaZ_buffer(ls->buff) + 2, ls->nbuff - 4);
            }
            buffertext(ls);  // messages may quote the literal
            return;
          }
          --depth;
          saveandnext(ls);
        }
        break;
      case '\n':
        save(ls, '\n');
        inclinenumber(ls);
        if (!seminfo) resetbuffer(ls);  // a comment's text is never needed
        break;
      default:
        saveandnext(ls);
        break;
    }
  }
}

// Reads the escape after a backslash inside a literal and returns the value
// to store, or -1 when nothing is to be stored (end of stream). maxhex is the
// number of hexadecimal digits `\x' may take (2 narrow, 4 wide). A decimal
// escape may return a value above 255; the caller rejects it.
int read_escape(LexState *ls, int maxhex) {
  int c = ls->current;
  switch (c) {
    case 'a': nextchar(ls); return '\a';
    case 'b': nextchar(ls); return '\b';
    case 'f': nextchar(ls); return '\f';
    case 'n': nextchar(ls); return '\n';
    case 'r': nextchar(ls); return '\r';
    case 't': nextchar(ls); return '\t';
    case 'v': nextchar(ls); return '\v';
    case '\n':
      inclinenumber(ls);
      return '\n';
    case EOZ:
      return -1;  // the caller's loop reports the unfinished literal
    case 'x': {
      nextchar(ls);
      if (hexValue(ls->current) < 0) return 'x';  // the next character is read normally
      int value = 0;
      for (int i = 0; i < maxhex && hexValue(ls->current) >= 0; ++i) {
        value = value * 16 + hexValue(ls->current);
        nextchar(ls);
      }
      return value;
    }
    default:
      break;
  }
  if (!isDigit(c)) {
    nextchar(ls);
    return c;  // \\, \", \' and any other character stand for themselves
  }
  int value = 0;
  for (int i = 0; i < 3 && isDigit(ls->current); ++i) {
    value = value * 10 + (ls->current - '0');
    nextchar(ls);
  }
  return value;
}

// Largest value of a decimal escape.
const int kMaxDecimalEscape = 255;

// Quoted string literal; the current character is the opening delimiter.
void read_string(LexState *ls, int del, SemInfo *seminfo) {
  resetbuffer(ls);
  saveandnext(ls);  // keep the delimiter: messages show the literal as written
  while (ls->current != del) {
    switch (ls->current) {
      case EOZ:
        lexerrortext(ls, "unfinished string");
      case '\n':
        lexerrortext(ls, "unfinished string");
      case '\\': {
        nextchar(ls);  // the backslash is not stored
        bool decimal = isDigit(ls->current);
        int c = read_escape(ls, 2);
        if (decimal && c > kMaxDecimalEscape) {
          lexerror(ls, "escape sequence too large", buffertext(ls));
        }
        if (c >= 0) save(ls, c);
        break;
      }
      default:
        saveandnext(ls);
        break;
    }
  }
  saveandnext(ls);  // closing delimiter
  seminfo->ts = luaS_newlstr(ls->L, luaZ_buffer(ls->buff) + 1, ls->nbuff - 2);
  buffertext(ls);  // messages may quote the literal
}

// Turns the wide token text (units) into its narrow form for a message: each
// unit's low byte. Works in place, since byte i never passes unit i.
const char *widetext(LexState *ls) {
  char *b = luaZ_buffer(ls->buff);
  size_t n = ls->nbuff / sizeof(lua_WChar);
  for (size_t i = 0; i < n; ++i) {
    lua_WChar u;
    memcpy(&u, b + i * sizeof u, sizeof u);
    b[i] = cast(char, u & 0xFF);
  }
  ls->nbuff = n;
  return buffertext(ls);
}

[[noreturn]] void wideerror(LexState *ls, const char *msg) {
  if (ls->current == EOZ) lexerror(ls, msg, luaX_token2str(ls, TK_EOS));
  lexerror(ls, msg, widetext(ls));
}

// Wide string literal L"..."; the current character is the opening quote.
// Every stored item is one 16-bit unit.
void read_wstring(LexState *ls, SemInfo *seminfo) {
  resetbuffer(ls);
  savewide(ls, ls->current);
  nextchar(ls);
  while (ls->current != '"') {
    switch (ls->current) {
      case EOZ:
      case '\n':
        wideerror(ls, "unfinished string");
      case '\\': {
        nextchar(ls);
        bool decimal = isDigit(ls->current);
        int c = read_escape(ls, 4);
        if (decimal && c > kMaxDecimalEscape) wideerror(ls, "escape sequence too large");
        if (c >= 0) savewide(ls, c);
        break;
      }
      default:
        savewide(ls, ls->current);
        nextchar(ls);
        break;
    }
  }
  nextchar(ls);  // closing quote
  size_t units = ls->nbuff / sizeof(lua_WChar) - 1;  // without the opening quote
  // The buffer comes from the allocator, so it is aligned for 16-bit units.
  const lua_WChar *text = reinterpret_cast<const lua_WChar *>(luaZ_buffer(ls->buff)) + 1;
  seminfo->ts = luaS_newlwstr(ls->L, text, units);
}

// Numeral; the current character is its first digit, or the character after
// a leading point (leadingpoint set).
void read_numeral(LexState *ls, bool leadingpoint, SemInfo *seminfo) {
  resetbuffer(ls);
  bool fractional = leadingpoint;
  if (leadingpoint) {
    save(ls, '.');
  } else if (ls->current == '0') {
    saveandnext(ls);
    if (ls->current == 'x') {  // hexadecimal: lower-case x only, at most 8 digits
      saveandnext(ls);
      lu_int32 value = 0;
      for (int i = 0; i < 8 && hexValue(ls->current) >= 0; ++i) {
        value = value * 16 + cast(lu_int32, hexValue(ls->current));
        saveandnext(ls);
      }
      buffertext(ls);
      seminfo->r = cast(lua_Number, value);
      return;
    }
  }
  while (isDigit(ls->current)) saveandnext(ls);
  if (ls->current == '.') {
    fractional = true;
    saveandnext(ls);
    if (ls->current == '.') {
      saveandnext(ls);
      lexerror(ls, "ambiguous syntax (decimal point x string concatenation)", buffertext(ls));
    }
  }
  while (isDigit(ls->current)) saveandnext(ls);
  if (ls->current == 'e' || ls->current == 'E') {
    fractional = true;
    saveandnext(ls);
    if (ls->current == '+' || ls->current == '-') saveandnext(ls);
    while (isDigit(ls->current)) saveandnext(ls);
  }
  const char *text = buffertext(ls);
  if (!luaO_str2d(text, &seminfo->r)) {
    lexerror(ls, fractional ? "malformed number" : "malformed integer", text);
  }
}

// Reads a name whose first character (already saved) was consumed.
TString *read_name_rest(LexState *ls) {
  while (isAlnum(ls->current) || ls->current == '_') saveandnext(ls);
  return luaS_newlstr(ls->L, luaZ_buffer(ls->buff), ls->nbuff);
}

}  // namespace

void luaX_init(lua_State *L) {
  for (int i = 0; i < NUM_RESERVED; ++i) {
    TString *ts = luaS_new(L, kTokenText[i]);
    luaS_fix(ts);  // a keyword lives as long as the state
    ts->reserved = cast(lu_byte, i + 1);
  }
}

const char *luaX_token2str(LexState *ls, int token) {
  if (token < FIRST_RESERVED) return luaO_pushfstring(ls->L, "%c", token);
  return kTokenText[token - FIRST_RESERVED];
}

void luaX_errorline(LexState *ls, const char *msg, const char *token, int line) {
  char chunk[MAXSRC];
  luaO_chunkid(chunk, getstr(ls->source), MAXSRC);
  luaO_pushfstring(ls->L, "%s:%d: %s near `%s'", chunk, line, msg, token);
  luaD_throw(ls->L, LUA_ERRSYNTAX);
}

void luaX_syntaxerror(LexState *ls, const char *msg) {
  const char *near;
  switch (ls->t.token) {
    case TK_NAME:
      near = getstr(ls->t.seminfo.ts);
      break;
    case TK_STRING:
    case TK_NUMBER:
      near = luaZ_buffer(ls->buff);  // the literal as written
      break;
    default:
      near = luaX_token2str(ls, ls->t.token);
      break;
  }
  luaX_errorline(ls, msg, near, ls->linenumber);
}

void luaX_checklimit(LexState *ls, int val, int limit, const char *what) {
  if (val > limit) {
    luaX_syntaxerror(ls, luaO_pushfstring(ls->L, "too many %s (limit=%d)", what, limit));
  }
}

void luaX_setinput(lua_State *L, LexState *ls, ZIO *z, TString *source) {
  ls->L = L;
  ls->lookahead.token = TK_EOS;  // no look-ahead token
  ls->t.token = 0;
  ls->z = z;
  ls->fs = NULL;
  ls->linenumber = 1;
  ls->lastline = 1;
  ls->source = source;
  ls->nbuff = 0;
  nextchar(ls);
  if (ls->current == '#') {  // a first line starting with # is skipped
    do {
      nextchar(ls);
    } while (ls->current != '\n' && ls->current != EOZ);
  }
}

int luaX_lex(LexState *ls, SemInfo *seminfo) {
  for (;;) {
    int c = ls->current;
    switch (c) {
      case '\n':
        inclinenumber(ls);
        continue;
      case '-':
        nextchar(ls);
        if (ls->current != '-') return '-';
        nextchar(ls);
        if (ls->current == '[') {
          nextchar(ls);
          if (ls->current == '[') {
            read_long_string(ls, NULL);
            continue;
          }
        }
        while (ls->current != '\n' && ls->current != EOZ) nextchar(ls);
        continue;
      case '[':
        nextchar(ls);
        if (ls->current != '[') return '[';
        read_long_string(ls, seminfo);
        return TK_STRING;
      case '=':
        nextchar(ls);
        if (ls->current != '=') return '=';
        nextchar(ls);
        return TK_EQ;
      case '<':
        nextchar(ls);
        if (ls->current == '=') {
          nextchar(ls);
          return TK_LE;
        }
        if (ls->current == '<') {
          nextchar(ls);
          return TK_SHL;
        }
        return '<';
      case '>':
        nextchar(ls);
        if (ls->current == '=') {
          nextchar(ls);
          return TK_GE;
        }
        if (ls->current == '>') {
          nextchar(ls);
          return TK_SHR;
        }
        return '>';
      case '~':
        nextchar(ls);
        if (ls->current != '=') return '~';
        nextchar(ls);
        return TK_NE;
      case '"':
      case '\'':
        read_string(ls, c, seminfo);
        return TK_STRING;
      case '.':
        nextchar(ls);
        if (ls->current == '.') {
          nextchar(ls);
          if (ls->current == '.') {
            nextchar(ls);
            return TK_DOTS;
          }
          return TK_CONCAT;
        }
        if (!isDigit(ls->current)) return '.';
        read_numeral(ls, true, seminfo);
        return TK_NUMBER;
      case EOZ:
        return TK_EOS;
      default:
        break;
    }
    if (isBlank(c)) {
      nextchar(ls);
      continue;
    }
    if (isDigit(c)) {
      read_numeral(ls, false, seminfo);
      return TK_NUMBER;
    }
    if (isAlpha(c) || c == '_') {
      resetbuffer(ls);
      saveandnext(ls);
      if (c == 'L' && ls->current == '"') {
        read_wstring(ls, seminfo);
        return TK_WSTRING;
      }
      TString *ts = read_name_rest(ls);
      if (ts->reserved > 0) return ts->reserved - 1 + FIRST_RESERVED;
      seminfo->ts = ts;
      return TK_NAME;
    }
    if (c >= 255) {
      lexerror(ls, "invalid wide char", luaO_pushfstring(ls->L, "char(%d)", c));
    }
    if (c < 32 || c == 127) {
      lexerror(ls, "invalid control char", luaO_pushfstring(ls->L, "char(%d)", c));
    }
    nextchar(ls);
    return c;  // single-character token
  }
}
