// Tagged values and the small object helpers.
#include "framework/script/lua/lua_object.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_state.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_vm.h"

const TObject luaO_nilobject{LUA_TNIL, {nullptr}};

// Table-size byte: a 3-bit mantissa m and an exponent e above it stand for
// m * 2^e. Halving rounds up, so the size a byte stands for is never less
// than the count it was made from.
int luaO_int2fb(unsigned int x) {
  int exponent = 0;
  for (; x > 7; exponent++) x = (x + 1) / 2;
  return exponent * 8 + static_cast<int>(x);
}

// Position of the highest set bit; -1 for 0.
int luaO_log2(unsigned int x) {
  static_assert(sizeof(unsigned int) == 4, "32-bit words expected");
  return x == 0 ? -1 : 31 - __builtin_clz(x);
}

int luaO_rawequalObj(const TObject *t1, const TObject *t2) {
  const int tag = ttype(t1);
  if (tag != ttype(t2)) return 0;
  bool same;
  switch (tag) {
    case LUA_TNIL:
      same = true;
      break;
    case LUA_TNUMBER:
      same = nvalue(t1) == nvalue(t2);  // NaN differs from itself
      break;
    case LUA_TBOOLEAN:
      same = bvalue(t1) == bvalue(t2);  // stored as 1 or 0
      break;
    default:
      if (tag == LUA_TLIGHTUSERDATA) {
        same = pvalue(t1) == pvalue(t2);
      } else {
        same = gcvalue(t1) == gcvalue(t2);  // collectable: the same object
      }
      break;
  }
  return same ? 1 : 0;
}

// Decimal number syntax accepted by the narrow reader: white space, sign,
// digits with an optional point (at least one digit), optional exponent with
// digits, white space. Anything else (hexadecimal, "inf", "nan") is refused
// before the C library sees it, because runtimes differ there.
static const char *scandecimal(const char *s) {
  const char *p = s;
  if (*p == '+' || *p == '-') p++;
  int digits = 0;
  while (isdigit(cast(unsigned char, *p))) { p++; digits++; }
  if (*p == '.') {
    p++;
    while (isdigit(cast(unsigned char, *p))) { p++; digits++; }
  }
  if (digits == 0) return NULL;
  if (*p == 'e' || *p == 'E') {
    const char *e = p + 1;
    if (*e == '+' || *e == '-') e++;
    if (isdigit(cast(unsigned char, *e))) {
      while (isdigit(cast(unsigned char, *e))) e++;
      p = e;
    }
  }
  return p;
}

int luaO_str2d(const char *s, lua_Number *result) {
  const char *start = s;
  while (isspace(cast(unsigned char, *start))) start++;
  const char *end = scandecimal(start);
  if (end == NULL) return 0;
  const char *rest = end;
  while (isspace(cast(unsigned char, *rest))) rest++;
  if (*rest != '\0') return 0;
  // Convert exactly the validated span.
  char buff[64];
  size_t n = cast(size_t, end - start);
  char *text = (n < sizeof(buff)) ? buff : static_cast<char *>(malloc(n + 1));
  if (text == NULL) return 0;
  memcpy(text, start, n);
  text[n] = '\0';
  *result = strtod(text, NULL);
  if (text != buff) free(text);
  return 1;
}

static int hexdigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

static int isdecdigit(int c) { return c >= '0' && c <= '9'; }

lua_Number luaO_wstrtod(const lua_WChar *s, const lua_WChar **endptr) {
  const lua_WChar *p = s;
  lua_Number ipart = 0, fpart = 0;
  int exponent = 0, expneg = 0, negative = 0;
  lua_Number base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 2;
    p += 2;
    int d;
    while ((d = hexdigit(p[0])) >= 0) { ipart = ipart * 16 + d; p++; }
    if (*p == '.') {
      p++;
      lua_Number scale = 1.0 / 16;
      while ((d = hexdigit(p[0])) >= 0) { fpart += d * scale; scale /= 16; p++; }
      if (*p == 'p' || *p == 'P') {
        p++;
        if (*p == '+' || *p == '-') { expneg = (*p == '-'); p++; }
        while (isdecdigit(*p)) {
          if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
          p++;
        }
      }
    }
  } else {
    if (*p == '+' || *p == '-') { negative = (*p == '-'); p++; }
    while (isdecdigit(*p)) { ipart = ipart * 10 + (*p - '0'); p++; }
    if (*p == '.') {
      p++;
      lua_Number scale = 0.1;
      while (isdecdigit(*p)) { fpart += (*p - '0') * scale; scale /= 10; p++; }
    }
    if (*p == 'e' || *p == 'E') {
      p++;
      if (*p == '+' || *p == '-') { expneg = (*p == '-'); p++; }
      while (isdecdigit(*p)) {
        if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
        p++;
      }
    }
  }
  lua_Number result = ipart + fpart;
  if (exponent != 0) {
    lua_Number factor = pow(base, exponent);
    result = expneg ? result / factor : result * factor;
  }
  if (negative) result = -result;
  if (endptr) *endptr = p;
  return result;
}

static int iswspace16(lua_WChar c) { return c < 256 && isspace(c); }

int luaO_wstr2d(const lua_WChar *s, lua_Number *result) {
  const lua_WChar *endptr;
  lua_Number res = luaO_wstrtod(s, &endptr);
  if (endptr == s) return 0;  // nothing read
  while (iswspace16(*endptr)) endptr++;
  if (*endptr != 0) return 0;
  *result = res;
  return 1;
}

namespace {

// Whole numbers of magnitude below 10^14 are what the fourteen-digit format
// writes as plain digits; they are most of the numbers scripts turn into
// text, and the general format is slow for them.
constexpr lua_Number kPlainWholeLimit = 1e14;

// The digits of whole number n (|n| < kPlainWholeLimit, not -0) into buff.
int wholetext(char *buff, int64_t n) {
  char digits[20];
  int count = 0;
  uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int length = 0;
  if (n < 0) buff[length++] = '-';
  while (count > 0) buff[length++] = digits[--count];
  buff[length] = '\0';
  return length;
}

}  // namespace

int lua_number2str(char *buff, lua_Number n) {
  if (n > -kPlainWholeLimit && n < kPlainWholeLimit) {
    const int64_t whole = static_cast<int64_t>(n);
    if (static_cast<lua_Number>(whole) == n && (whole != 0 || !signbit(n))) return wholetext(buff, whole);
  }
  if (n != n) return snprintf(buff, LUA_NUMBERBUFFSIZE, "%s", signbit(n) ? "-nan" : "nan");
  if (isinf(n)) return snprintf(buff, LUA_NUMBERBUFFSIZE, "%s", n < 0 ? "-inf" : "inf");
  return snprintf(buff, LUA_NUMBERBUFFSIZE, LUA_NUMBER_FMT, n);
}

namespace {

// The pieces of a formatted message, pushed one by one and joined at the
// end by the concatenation of the virtual machine (which writes numbers as
// tostring does).
struct MessagePieces {
  lua_State *L;
  int count;

  void text(const char *s, size_t len) {
    setsvalue2s(L->top, luaS_newlstr(L, s, len));
    incr_top(L);
    count++;
  }
  void text(const char *s) { text(s, strlen(s)); }
  void number(lua_Number n) {
    setnvalue(L->top, n);
    incr_top(L);
    count++;
  }
};

}  // namespace

const char *luaO_pushvfstring(lua_State *L, const char *fmt, va_list argp) {
  MessagePieces out{L, 0};
  out.text("", 0);  // a string first, so the join writes numbers as text
  const char *rest = fmt;
  for (const char *mark = strchr(rest, '%'); mark != nullptr; mark = strchr(rest, '%')) {
    out.text(rest, static_cast<size_t>(mark - rest));
    const char directive = mark[1];
    rest = mark + 2;
    switch (directive) {
      case 's': {
        const char *s = va_arg(argp, const char *);
        out.text(s ? s : "(null)");  // a missing text is shown, never followed
        break;
      }
      case 'c': {
        const char c = static_cast<char>(va_arg(argp, int));
        out.text(&c, c != '\0' ? 1 : 0);
        break;
      }
      case 'd':
        out.number(static_cast<lua_Number>(va_arg(argp, int)));
        break;
      case 'f':
        out.number(static_cast<lua_Number>(va_arg(argp, double)));
        break;
      case '%':
        out.text("%", 1);
        break;
      default: {  // an unknown directive is kept as written
        const char kept[2] = {'%', directive};
        if (directive == '\0') {  // a lone `%' ends the format
          out.text(kept, 1);
          rest = mark + 1;
        } else {
          out.text(kept, 2);
        }
        break;
      }
    }
  }
  out.text(rest);
  luaV_concat(L, out.count, cast(int, L->top - L->base) - 1);
  L->top -= out.count - 1;
  return svalue(L->top - 1);
}

const char *luaO_pushfstring(lua_State *L, const char *fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  const char *msg = luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  return msg;
}

// Room kept for the decorations around a cut file name (" `...' ") and a
// source text (" [string \"...\"] "), zero terminator included.
#define FILENAME_DECOR 8
#define STRING_DECOR 17

void luaO_chunkid(char *out, const char *source, int bufflen) {
  if (source[0] == '=') {  // the name is given literally
    size_t room = cast(size_t, bufflen) - 1;
    size_t l = strlen(source + 1);
    if (l > room) l = room;
    memcpy(out, source + 1, l);
    out[l] = '\0';
  } else if (source[0] == '@') {  // a file name: keep its end
    const char *name = source + 1;
    size_t l = strlen(name);
    size_t room = cast(size_t, bufflen - FILENAME_DECOR);
    if (l > room) {
      memcpy(out, "...", 3);
      memcpy(out + 3, name + (l - room), room + 1);
    } else {
      memcpy(out, name, l + 1);
    }
  } else {  // source text: its first line, cut to fit
    size_t line = strcspn(source, "\n");
    size_t room = cast(size_t, bufflen - STRING_DECOR);
    size_t take = (line > room) ? room : line;
    bool cut = source[take] != '\0';
    char *p = out;
    memcpy(p, "[string \"", 9);
    p += 9;
    memcpy(p, source, take);
    p += take;
    if (cut) { memcpy(p, "...", 3); p += 3; }
    memcpy(p, "\"]", 3);
  }
}
