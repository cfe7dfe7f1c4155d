// string.format and string.lualex.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lua_strlib.h"

namespace {

constexpr char kDirective = '%';
constexpr char kFormatFlags[] = "-+ #0";
// Longest directive handed to the C runtime, '%' and conversion included.
constexpr size_t kMaxDirective = 20;
// Digits allowed in the width and in the precision.
constexpr int kMaxDigits = 2;
// Room for one formatted item: width and precision have at most two digits,
// so the widest item is a 309-digit "%f" with 99 decimals.
constexpr size_t kMaxItem = 512;
// A "%s" string at least this long without a precision is added whole:
// nothing the C runtime would do to it can matter.
constexpr size_t kLongString = 100;

bool isdigitchar(int c) { return c >= '0' && c <= '9'; }

// One directive: its text for the C runtime and what it asks for.
struct Directive {
  char text[kMaxDirective + 1];
  bool hasprecision = false;
  char conversion = '\0';
};

// Steps over up to kMaxDigits digits.
const char *skipdigits(const char *p) {
  for (int n = 0; n < kMaxDigits && isdigitchar(static_cast<unsigned char>(*p)); ++n) ++p;
  return p;
}

// Reads the flags, width, precision and conversion of the directive that
// starts after its '%' at p into d; returns the position after the
// conversion letter.
const char *readdirective(lua_State *L, const char *p, Directive *d) {
  const char *const start = p;
  while (*p != '\0' && strchr(kFormatFlags, *p)) ++p;
  p = skipdigits(p);
  if (*p == '.') {
    d->hasprecision = true;
    p = skipdigits(p + 1);
  }
  if (isdigitchar(static_cast<unsigned char>(*p)))
    luaL_error(L, "invalid format (width or precision too long)");
  const size_t length = static_cast<size_t>(p - start) + 1;  // with the conversion
  if (length + 1 > kMaxDirective) luaL_error(L, "invalid format (too long)");
  d->text[0] = kDirective;
  memcpy(d->text + 1, start, length);
  d->text[length + 1] = '\0';
  d->conversion = *p;
  return p + 1;
}

// "%q": the string as a literal that the lexer reads back.
void addquoted(lua_State *L, luaL_Buffer *b, int arg) {
  size_t length;
  const char *s = luaL_checklstring(L, arg, &length);
  luaL_putchar(b, '"');
  for (const char *end = s + length; s != end; ++s) {
    if (*s == '\0') {
      luaL_addlstring(b, "\\000", 4);
      continue;
    }
    if (*s == '"' || *s == '\\' || *s == '\n') luaL_putchar(b, '\\');
    luaL_putchar(b, *s);
  }
  luaL_putchar(b, '"');
}

// One character (a byte, or a unit of a wide string) of "%Q".
void addliteralchar(luaL_Buffer *b, unsigned c, bool wide) {
  static constexpr char kControls[] = "abtnvfr";  // 7 .. 13
  if (c >= 7 && c <= 13) {
    luaL_putchar(b, '\\');
    luaL_putchar(b, kControls[c - 7]);
  } else if (c == '"' || c == '\\') {
    luaL_putchar(b, '\\');
    luaL_putchar(b, static_cast<char>(c));
  } else if (c >= 32 && c <= 126) {
    luaL_putchar(b, static_cast<char>(c));
  } else {
    char hex[8];
    snprintf(hex, sizeof(hex), wide ? "\\x%04x" : "\\x%02x", c);
    luaL_addstring(b, hex);
  }
}

// "%Q": a quoted literal, with "L" in front for a wide string.
void addliteral(lua_State *L, luaL_Buffer *b, int arg) {
  size_t count;
  if (lua_type(L, arg) == LUA_TWSTRING) {
    const lua_WChar *units = luaL_checkwstring(L, arg, &count);
    luaL_addlstring(b, "L\"", 2);
    for (size_t i = 0; i < count; ++i) addliteralchar(b, units[i], true);
  } else {
    const char *bytes = luaL_checklstring(L, arg, &count);
    luaL_putchar(b, '"');
    for (size_t i = 0; i < count; ++i) addliteralchar(b, static_cast<unsigned char>(bytes[i]), false);
  }
  luaL_putchar(b, '"');
}

// "%B": a boolean (nil counts as false) as "true" or "false".
void addboolean(lua_State *L, luaL_Buffer *b, int arg) {
  const int type = lua_type(L, arg);
  if (type != LUA_TBOOLEAN && type != LUA_TNIL) luaL_typerror(L, arg, lua_typename(L, LUA_TBOOLEAN));
  luaL_addstring(b, lua_toboolean(L, arg) ? "true" : "false");
}

// Appends the n low bytes of v, low byte first.
void addlittleendian(luaL_Buffer *b, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) luaL_putchar(b, static_cast<char>((v >> (8 * i)) & 0xFF));
}

// "%b" and a letter: the raw bytes of the argument in the program's byte
// order (little-endian); integers are cut to their low bytes. Another
// letter writes nothing.
void addbinary(lua_State *L, luaL_Buffer *b, int arg, char letter) {
  switch (letter) {
    case 'F': {
      const double d = luaL_checknumber(L, arg);
      uint64_t bits;
      memcpy(&bits, &d, sizeof(bits));
      addlittleendian(b, bits, 8);
      break;
    }
    case 'f': {
      const float f = strlib_tofloat(luaL_checknumber(L, arg));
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

// The conversions the C runtime formats; false for any other letter.
// Integers convert as everywhere in the engine: %c %d %i to int (INT_MIN
// outside its range), %o %u %x %X to the low 32 bits.
bool formatbyruntime(lua_State *L, const Directive &d, int arg, char *item) {
  switch (d.conversion) {
    case 'c':
    case 'd':
    case 'i':
      snprintf(item, kMaxItem, d.text, luaL_checkint(L, arg));
      return true;
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      snprintf(item, kMaxItem, d.text, lua_numtounsigned(luaL_checknumber(L, arg)));
      return true;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
      snprintf(item, kMaxItem, d.text, static_cast<double>(luaL_checknumber(L, arg)));
      return true;
    default:
      return false;
  }
}

// Appends the item of directive d for argument arg. The letter after "%b"
// is read from *rest (bounded by end), which moves past it.
void additem(lua_State *L, luaL_Buffer *b, const Directive &d, int arg, const char **rest,
             const char *end) {
  char item[kMaxItem];
  switch (d.conversion) {
    case 'q':
      addquoted(L, b, arg);
      return;
    case 'B':
      addboolean(L, b, arg);
      return;
    case 'Q':
      addliteral(L, b, arg);
      return;
    case 'b': {
      const char letter = *rest < end ? *(*rest)++ : '\0';
      addbinary(L, b, arg, letter);
      return;
    }
    case 's': {
      size_t length;
      const char *s = luaL_checklstring(L, arg, &length);
      if (!d.hasprecision && length >= kLongString) {
        lua_pushvalue(L, arg);
        luaL_addvalue(b);
        return;
      }
      snprintf(item, sizeof(item), d.text, s);
      break;
    }
    default:
      if (!formatbyruntime(L, d, arg, item)) luaL_error(L, "invalid option to `format'");
      break;
  }
  luaL_addstring(b, item);
}

}  // namespace

int strlib_format(lua_State *L) {
  size_t length;
  const char *p = luaL_checklstring(L, 1, &length);
  const char *const end = p + length;
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  int arg = 1;
  while (p < end) {
    if (*p != kDirective) {
      luaL_putchar(&out, *p++);
      continue;
    }
    ++p;  // a '%' at the very end meets the string's terminating zero
    if (*p == kDirective) {
      luaL_putchar(&out, *p++);
      continue;
    }
    if (isdigitchar(static_cast<unsigned char>(*p)) && p[1] == '$')
      return luaL_error(L, "obsolete option (d$) to `format'");
    Directive d;
    p = readdirective(L, p, &d);
    additem(L, &out, d, ++arg, &p, end);
  }
  luaL_pushresult(&out);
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
          if (isdigitchar(c)) {
            value = 0;
            for (int k = 0; k < 3 && i < l && isdigitchar(static_cast<unsigned char>(s[i])); k++)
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
