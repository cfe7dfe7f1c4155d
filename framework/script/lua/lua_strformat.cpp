// string.format and string.lualex.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lua_strlib.h"

namespace {

constexpr char kDirective = '%';
constexpr char kFormatFlags[] = "-+ #0";
// Longest directive accepted, '%' and conversion included.
constexpr size_t kMaxDirective = 20;
// Digits allowed in the width and in the precision.
constexpr int kMaxDigits = 2;
// Room for one formatted item: width and precision have at most two digits,
// so the widest item is a 309-digit "%f" with 99 decimals.
constexpr size_t kMaxItem = 512;
// A "%s" string at least this long without a precision is added whole:
// width cannot pad it.
constexpr size_t kLongString = 100;
// Precision of the numbers' conversions when the directive gives none.
constexpr int kDefaultPrecision = 6;

bool isdigitchar(int c) { return c >= '0' && c <= '9'; }

// One directive: what it asks for.
struct Directive {
  bool left = false;    // '-'
  bool plus = false;    // '+'
  bool space = false;   // ' '
  bool alt = false;     // '#'
  bool zero = false;    // '0'
  int width = 0;
  int precision = -1;   // none given
  char conversion = '\0';
};

// Reads up to kMaxDigits digits at *p into *value.
const char *readnumber(const char *p, int *value) {
  *value = 0;
  for (int n = 0; n < kMaxDigits && isdigitchar(static_cast<unsigned char>(*p)); ++n)
    *value = *value * 10 + (*p++ - '0');
  return p;
}

// Reads the flags, width, precision and conversion of the directive that
// starts after its '%' at p into d; returns the position after the
// conversion letter.
const char *readdirective(lua_State *L, const char *p, Directive *d) {
  const char *const start = p;
  for (; *p != '\0' && strchr(kFormatFlags, *p); ++p) {
    switch (*p) {
      case '-': d->left = true; break;
      case '+': d->plus = true; break;
      case ' ': d->space = true; break;
      case '#': d->alt = true; break;
      default: d->zero = true; break;
    }
  }
  p = readnumber(p, &d->width);
  if (*p == '.') p = readnumber(p + 1, &d->precision);
  if (isdigitchar(static_cast<unsigned char>(*p)))
    luaL_error(L, "invalid format (width or precision too long)");
  const size_t length = static_cast<size_t>(p - start) + 2;  // with '%' and the conversion
  if (length > kMaxDirective) luaL_error(L, "invalid format (too long)");
  d->conversion = *p;
  return p + 1;
}

// --- the numbers' conversions ----------------------------------------------
// Every conversion is laid out here, flag by flag, so that each build writes
// the same text whatever its C runtime does with the flags; the runtime is
// asked only for the digits of a finite double in plain "%.Ne" and "%.Nf"
// form, which every runtime the engine is built with rounds the same. The
// text is that of the reference interpreter: ' ' and '+' give unsigned
// conversions no sign, "%#o" always starts with a 0 digit, "%#x" of 0 has no
// prefix, '0' does not pad the infinities and NaN, a NaN with its sign bit
// set prints as "-nan", exponents have at least two digits.

// item = lead (sign or prefix) and the bodylength bytes of body, padded to
// d's width: spaces in front, spaces behind with '-', zeros between lead and
// body with '0' when zeros may pad this item.
void layoutbytes(const Directive &d, const char *lead, const char *body, size_t bodylength,
                 bool zeroable, char *item) {
  const size_t leadlength = strlen(lead);
  const size_t length = leadlength + bodylength;
  const size_t fill = static_cast<size_t>(d.width) > length ? d.width - length : 0;
  char *out = item;
  if (fill > 0 && !d.left && !(d.zero && zeroable)) {
    memset(out, ' ', fill);
    out += fill;
  }
  memcpy(out, lead, leadlength);
  out += leadlength;
  if (fill > 0 && !d.left && d.zero && zeroable) {
    memset(out, '0', fill);
    out += fill;
  }
  memcpy(out, body, bodylength);
  out += bodylength;
  if (fill > 0 && d.left) {
    memset(out, ' ', fill);
    out += fill;
  }
  *out = '\0';
}

void layout(const Directive &d, const char *lead, const char *body, bool zeroable, char *item) {
  layoutbytes(d, lead, body, strlen(body), zeroable, item);
}

// The sign of a signed conversion: '-', or what '+' or ' ' ask for.
const char *signof(const Directive &d, bool negative) {
  if (negative) return "-";
  if (d.plus) return "+";
  if (d.space) return " ";
  return "";
}

// %d %i (signed) and %o %u %x %X (unsigned) of a 32-bit magnitude. The
// precision is the least number of digits (0 and a zero value give none);
// with a precision '0' does not pad.
void formatinteger(const Directive &d, uint32_t magnitude, bool negative, char *item) {
  char digits[kMaxDigits * 50 + 16];  // a 99-digit precision, a '0' for '#'
  const char *const symbols = d.conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  const unsigned base = d.conversion == 'o' ? 8 : (d.conversion == 'x' || d.conversion == 'X') ? 16 : 10;
  char reversed[16];
  int count = 0;
  for (uint32_t v = magnitude; v != 0; v /= base) reversed[count++] = symbols[v % base];
  const int precision = d.precision < 0 ? 1 : d.precision;
  int n = 0;
  if (d.conversion == 'o' && d.alt && count >= precision) digits[n++] = '0';  // "%#o" starts with 0
  for (int i = count; i < precision; ++i) digits[n++] = '0';
  while (count > 0) digits[n++] = reversed[--count];
  digits[n] = '\0';
  const char *lead = "";
  if (d.conversion == 'd' || d.conversion == 'i')
    lead = signof(d, negative);
  else if (base == 16 && d.alt && magnitude != 0)
    lead = d.conversion == 'X' ? "0X" : "0x";
  layout(d, lead, digits, d.precision < 0, item);
}

// The runtime's "%.{precision}e" of the finite non-negative v, its exponent
// written with at least two digits; *exponent receives its value.
void edigits(double v, int precision, char *body, size_t size, int *exponent) {
  snprintf(body, size, "%.*e", precision, v);
  char *e = strchr(body, 'e');
  if (e == nullptr) {  // no runtime the engine is built with does this
    *exponent = 0;
    return;
  }
  char *digits = e + 2;  // after the exponent's sign
  *exponent = 0;
  for (const char *q = digits; isdigitchar(static_cast<unsigned char>(*q)); ++q)
    *exponent = *exponent * 10 + (*q - '0');
  if (e[1] == '-') *exponent = -*exponent;
  // Leading zeros beyond two digits go.
  char *first = digits;
  while (first[0] == '0' && isdigitchar(static_cast<unsigned char>(first[1])) &&
         isdigitchar(static_cast<unsigned char>(first[2])))
    ++first;
  if (first != digits) memmove(digits, first, strlen(first) + 1);
}

// Inserts '.' before position at of body (a '#' form without decimals).
void insertpoint(char *body, size_t at) {
  memmove(body + at + 1, body + at, strlen(body + at) + 1);
  body[at] = '.';
}

// The body of "%g": precision significant digits in "%f" form when the
// exponent X of the "%e" form is below the precision and at least -4, else
// in "%e" form; trailing zeros of the decimals (and a bare '.') go unless
// '#' keeps them.
void gbody(const Directive &d, double v, int precision, char *body, size_t size) {
  const int significant = precision == 0 ? 1 : precision;
  int exponent;
  edigits(v, significant - 1, body, size, &exponent);
  if (d.alt && exponent == significant) {
    // Rounding carried the value from below 10^significant up to it. The
    // reference writes "1." and the exponent then (glibc's "%#g"), not the
    // "1.000" the "%e" form would have.
    char exact[64];
    int unrounded;
    edigits(v, 40, exact, sizeof(exact), &unrounded);
    if (unrounded == significant - 1) {
      snprintf(body, size, "1.e+%02d", exponent);
      return;
    }
  }
  const bool fixed = exponent < significant && exponent >= -4;
  if (fixed) snprintf(body, size, "%.*f", significant - 1 - exponent, v);
  char *point = strchr(body, '.');
  if (d.alt) {
    if (point == nullptr) {
      char *e = strchr(body, 'e');
      insertpoint(body, e ? static_cast<size_t>(e - body) : strlen(body));
    }
    return;
  }
  if (point == nullptr) return;
  char *e = strchr(point, 'e');
  char *end = e ? e : point + strlen(point);
  char *keep = end;
  while (keep > point + 1 && keep[-1] == '0') --keep;
  if (keep == point + 1) keep = point;
  memmove(keep, end, strlen(end) + 1);
}

// %e %E %f %g %G.
void formatfloat(const Directive &d, double v, char *item) {
  const bool upper = d.conversion == 'E' || d.conversion == 'G';
  const char *const sign = signof(d, signbit(v) != 0);
  char body[kMaxItem];
  if (v != v || v - v != 0) {  // NaN or an infinity
    strcpy(body, v != v ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf"));
    layout(d, sign, body, false, item);
    return;
  }
  const double magnitude = fabs(v);
  const int precision = d.precision < 0 ? kDefaultPrecision : d.precision;
  switch (d.conversion) {
    case 'f':
      snprintf(body, sizeof(body), "%.*f", precision, magnitude);
      if (d.alt && precision == 0) strcat(body, ".");
      break;
    case 'e':
    case 'E': {
      int exponent;
      edigits(magnitude, precision, body, sizeof(body), &exponent);
      if (d.alt && precision == 0) insertpoint(body, 1);
      break;
    }
    default:
      gbody(d, magnitude, precision, body, sizeof(body));
      break;
  }
  if (upper)
    for (char *c = body; *c; ++c)
      if (*c == 'e') *c = 'E';
  layout(d, sign, body, true, item);
}

// %s: the string padded with spaces ('0' does not pad it); it ends at its
// first zero byte, and the precision cuts it.
void formatstring(const Directive &d, const char *s, char *item) {
  size_t length = strlen(s);
  if (d.precision >= 0 && static_cast<size_t>(d.precision) < length)
    length = static_cast<size_t>(d.precision);
  char body[kMaxItem];
  if (length >= sizeof(body)) length = sizeof(body) - 1;
  memcpy(body, s, length);
  body[length] = '\0';
  layout(d, "", body, false, item);
}

// %c: the one byte padded with spaces, as for %s. The byte is laid out
// even when it is zero, and the item ends at its first zero byte like any
// other (additem): "%5c" of 0 gives four blanks, "%-5c" of 0 nothing.
void formatchar(const Directive &d, char c, char *item) {
  layoutbytes(d, "", &c, 1, false, item);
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

// The conversions of numbers; false for any other letter. Integers convert
// as everywhere in the engine: %c %d %i to int (INT_MIN outside its range),
// %o %u %x %X to the low 32 bits.
bool formatnumber(lua_State *L, const Directive &d, int arg, char *item) {
  switch (d.conversion) {
    case 'c':
      formatchar(d, static_cast<char>(luaL_checkint(L, arg)), item);
      return true;
    case 'd':
    case 'i': {
      const int v = luaL_checkint(L, arg);
      const uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
      formatinteger(d, magnitude, v < 0, item);
      return true;
    }
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      formatinteger(d, lua_numtounsigned(luaL_checknumber(L, arg)), false, item);
      return true;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
      formatfloat(d, static_cast<double>(luaL_checknumber(L, arg)), item);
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
      if (d.precision < 0 && length >= kLongString) {
        lua_pushvalue(L, arg);
        luaL_addvalue(b);
        return;
      }
      formatstring(d, s, item);
      break;
    }
    default:
      if (!formatnumber(L, d, arg, item)) luaL_error(L, "invalid option to `format'");
      break;
  }
  luaL_addstring(b, item);  // up to the item's first zero byte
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
