// string.format and string.lualex.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lua_strlib.h"

namespace {

const char kEsc = '%';
const char kFormatFlags[] = "-+ #0";
// Longest format directive, '%' and conversion included.
const size_t kMaxFormat = 20;
// Room for one formatted item: width and precision have at most two digits,
// so the widest item is a 309-digit "%f" with 99 decimals.
const size_t kMaxItem = 512;

bool isdigit_c(int c) { return c >= '0' && c <= '9'; }

// Reads flags, width and precision of a directive that starts after the '%'
// at strfrmt, copies them with the conversion letter as a format of the C
// runtime into form, and returns the position of the conversion letter.
const char *scanformat(lua_State *L, const char *strfrmt, char *form, bool *hasprecision) {
  const char *p = strfrmt;
  while (*p != '\0' && strchr(kFormatFlags, *p)) p++;
  if (isdigit_c(static_cast<unsigned char>(*p))) p++;  // width: at most two digits
  if (isdigit_c(static_cast<unsigned char>(*p))) p++;
  if (*p == '.') {
    p++;
    *hasprecision = true;
    if (isdigit_c(static_cast<unsigned char>(*p))) p++;  // precision: at most two digits
    if (isdigit_c(static_cast<unsigned char>(*p))) p++;
  }
  if (isdigit_c(static_cast<unsigned char>(*p)))
    luaL_error(L, "invalid format (width or precision too long)");
  size_t n = static_cast<size_t>(p - strfrmt);
  if (n + 2 > kMaxFormat) luaL_error(L, "invalid format (too long)");
  form[0] = '%';
  memcpy(form + 1, strfrmt, n + 1);
  form[n + 2] = '\0';
  return p;
}

// "%q": the string as a literal the lexer reads back.
void addquoted(lua_State *L, luaL_Buffer *b, int arg) {
  size_t l;
  const char *s = luaL_checklstring(L, arg, &l);
  luaL_putchar(b, '"');
  for (; l > 0; l--, s++) {
    switch (*s) {
      case '"':
      case '\\':
      case '\n':
        luaL_putchar(b, '\\');
        luaL_putchar(b, *s);
        break;
      case '\0':
        luaL_addlstring(b, "\\000", 4);
        break;
      default:
        luaL_putchar(b, *s);
        break;
    }
  }
  luaL_putchar(b, '"');
}

// One character (a byte, or a unit of a wide string) of "%Q".
void addliteralchar(luaL_Buffer *b, unsigned c, bool wide) {
  static const char kControls[] = "abtnvfr";  // 7 .. 13
  char hex[8];
  if (c >= 7 && c <= 13) {
    luaL_putchar(b, '\\');
    luaL_putchar(b, kControls[c - 7]);
  } else if (c == '"' || c == '\\') {
    luaL_putchar(b, '\\');
    luaL_putchar(b, static_cast<char>(c));
  } else if (c >= 32 && c <= 126) {
    luaL_putchar(b, static_cast<char>(c));
  } else {
    snprintf(hex, sizeof(hex), wide ? "\\x%04x" : "\\x%02x", c);
    luaL_addstring(b, hex);
  }
}

// "%Q": a quoted literal, with "L" in front for a wide string.
void addliteral(lua_State *L, luaL_Buffer *b, int arg) {
  if (lua_type(L, arg) == LUA_TWSTRING) {
    size_t n;
    const lua_WChar *w = luaL_checkwstring(L, arg, &n);
    luaL_addlstring(b, "L\"", 2);
    for (size_t i = 0; i < n; i++) addliteralchar(b, w[i], true);
  } else {
    size_t n;
    const unsigned char *s =
        reinterpret_cast<const unsigned char *>(luaL_checklstring(L, arg, &n));
    luaL_putchar(b, '"');
    for (size_t i = 0; i < n; i++) addliteralchar(b, s[i], false);
  }
  luaL_putchar(b, '"');
}

// "%B": a boolean (nil counts as false) as "true" or "false".
void addboolean(lua_State *L, luaL_Buffer *b, int arg) {
  int t = lua_type(L, arg);
  if (t != LUA_TBOOLEAN && t != LUA_TNIL) luaL_typerror(L, arg, lua_typename(L, LUA_TBOOLEAN));
  luaL_addstring(b, lua_toboolean(L, arg) ? "true" : "false");
}

// Appends the n low bytes of v, low byte first.
void addlittleendian(luaL_Buffer *b, uint64_t v, int n) {
  for (int i = 0; i < n; i++) luaL_putchar(b, static_cast<char>((v >> (8 * i)) & 0xFF));
}

// "%b" and a letter: the raw bytes of the argument in the program's byte
// order (little-endian). Another letter writes nothing.
void addbinary(lua_State *L, luaL_Buffer *b, int arg, char letter) {
  switch (letter) {
    case 'F': {
      double d = luaL_checknumber(L, arg);
      uint64_t bits;
      memcpy(&bits, &d, sizeof(bits));
      addlittleendian(b, bits, 8);
      break;
    }
    case 'f': {
      float f = strlib_tofloat(luaL_checknumber(L, arg));
      uint32_t bits;
      memcpy(&bits, &f, sizeof(bits));
      addlittleendian(b, bits, 4);
      break;
    }
    case 'd':
      addlittleendian(b, lua_numtounsigned(luaL_checknumber(L, arg)), 4);
      break;
    case 'w':
      addlittleendian(b, lua_numtounsigned(luaL_checknumber(L, arg)), 2);
      break;
    case 'b':
      addlittleendian(b, lua_numtounsigned(luaL_checknumber(L, arg)), 1);
      break;
    default:
      break;
  }
}

}  // namespace

int strlib_format(lua_State *L) {
  int arg = 1;
  size_t sfl;
  const char *strfrmt = luaL_checklstring(L, arg, &sfl);
  const char *strfrmt_end = strfrmt + sfl;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  while (strfrmt < strfrmt_end) {
    if (*strfrmt != kEsc) {
      luaL_putchar(&b, *strfrmt++);
      continue;
    }
    if (*++strfrmt == kEsc) {  // "%%"
      luaL_putchar(&b, *strfrmt++);
      continue;
    }
    char form[kMaxFormat];
    char buff[kMaxItem];
    bool hasprecision = false;
    if (isdigit_c(static_cast<unsigned char>(*strfrmt)) && *(strfrmt + 1) == '$')
      return luaL_error(L, "obsolete option (d$) to `format'");
    arg++;
    strfrmt = scanformat(L, strfrmt, form, &hasprecision);
    switch (*strfrmt++) {
      case 'c':
      case 'd':
      case 'i':
        snprintf(buff, sizeof(buff), form, luaL_checkint(L, arg));
        break;
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        snprintf(buff, sizeof(buff), form, lua_numtounsigned(luaL_checknumber(L, arg)));
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G':
        snprintf(buff, sizeof(buff), form, static_cast<double>(luaL_checknumber(L, arg)));
        break;
      case 'q':
        addquoted(L, &b, arg);
        continue;
      case 's': {
        size_t l;
        const char *s = luaL_checklstring(L, arg, &l);
        if (!hasprecision && l >= 100) {
          // Too long to go through the C runtime's formatting: kept whole.
          lua_pushvalue(L, arg);
          luaL_addvalue(&b);
          continue;
        }
        snprintf(buff, sizeof(buff), form, s);
        break;
      }
      case 'B':
        addboolean(L, &b, arg);
        continue;
      case 'Q':
        addliteral(L, &b, arg);
        continue;
      case 'b': {
        char letter = strfrmt < strfrmt_end ? *strfrmt++ : '\0';
        addbinary(L, &b, arg, letter);
        continue;
      }
      default:
        return luaL_error(L, "invalid option to `format'");
    }
    luaL_addlstring(&b, buff, strlen(buff));
  }
  luaL_pushresult(&b);
  return 1;
}

namespace {

int hexvalue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// string.lualex(s, wide): the backslash escapes of s processed into bytes, or
// with a non-zero wide into 16-bit units written low byte first (the bytes of
// a UTF-16LE text).
int strlib_lualex(lua_State *L) {
  size_t l;
  const char *s = luaL_checklstring(L, 1, &l);
  bool wide = luaL_checknumber(L, 2) != 0;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (size_t i = 0; i < l; i++) {
    unsigned value = static_cast<unsigned char>(s[i]);
    if (s[i] == '\\') {
      i++;
      int c = static_cast<unsigned char>(s[i]);  // the terminator after a final backslash
      switch (c) {
        case 'a': value = 7; break;
        case 'b': value = 8; break;
        case 'f': value = 12; break;
        case 'n': value = 10; break;
        case 'r': value = 13; break;
        case 't': value = 9; break;
        case 'v': value = 11; break;
        case 'x':
          if (i + 1 < l && hexvalue(static_cast<unsigned char>(s[i + 1])) >= 0) {
            int maxdigits = wide ? 4 : 2;
            value = 0;
            for (int k = 0; k < maxdigits && i + 1 < l; k++) {
              int d = hexvalue(static_cast<unsigned char>(s[i + 1]));
              if (d < 0) break;
              value = value * 16 + static_cast<unsigned>(d);
              i++;
            }
          } else {
            value = 'x';
          }
          break;
        default:
          if (isdigit_c(c)) {
            value = 0;
            for (int k = 0; k < 3 && i < l && isdigit_c(static_cast<unsigned char>(s[i])); k++)
              value = value * 10 + static_cast<unsigned>(s[i++] - '0');
            i--;  // the loop steps past the last digit
            value %= 256;
          } else {
            value = static_cast<unsigned>(c);
          }
          break;
      }
    }
    luaL_putchar(&b, static_cast<char>(value & 0xFF));
    if (wide) luaL_putchar(&b, static_cast<char>((value >> 8) & 0xFF));
  }
  luaL_pushresult(&b);
  return 1;
}
