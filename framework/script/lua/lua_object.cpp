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

const TObject luaO_nilobject = {LUA_TNIL, {NULL}};

// Table-size byte: mantissa in the low 3 bits, exponent above them.
int luaO_int2fb(unsigned int x) {
  int m = 0;  // exponent steps
  while (x >= 8) {
    x = (x + 1) >> 1;
    m++;
  }
  return (m << 3) | cast(int, x);
}

int luaO_log2(unsigned int x) {
  // log_8[i - 1] = floor(log2(i)) for i = 1..255
  static const lu_byte log_8[255] = {
      0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5,
      5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6,
      6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
      6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7,
      7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
      7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
      7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
      7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  if (x >= 0x00010000) {
    if (x >= 0x01000000) return log_8[((x >> 24) & 0xff) - 1] + 24;
    return log_8[((x >> 16) & 0xff) - 1] + 16;
  }
  if (x >= 0x00000100) return log_8[((x >> 8) & 0xff) - 1] + 8;
  if (x) return log_8[(x & 0xff) - 1];
  return -1;
}

int luaO_rawequalObj(const TObject *t1, const TObject *t2) {
  if (ttype(t1) != ttype(t2)) return 0;
  switch (ttype(t1)) {
    case LUA_TNIL:
      return 1;
    case LUA_TNUMBER:
      return nvalue(t1) == nvalue(t2);
    case LUA_TBOOLEAN:
      return bvalue(t1) == bvalue(t2);  // booleans are 1 or 0
    case LUA_TLIGHTUSERDATA:
      return pvalue(t1) == pvalue(t2);
    default:
      return gcvalue(t1) == gcvalue(t2);
  }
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

int lua_number2str(char *buff, lua_Number n) {
  if (n != n) return snprintf(buff, LUA_NUMBERBUFFSIZE, "%s", signbit(n) ? "-nan" : "nan");
  if (isinf(n)) return snprintf(buff, LUA_NUMBERBUFFSIZE, "%s", n < 0 ? "-inf" : "inf");
  return snprintf(buff, LUA_NUMBERBUFFSIZE, LUA_NUMBER_FMT, n);
}

static void pushstr(lua_State *L, const char *str) {
  setsvalue2s(L->top, luaS_new(L, str));
  incr_top(L);
}

const char *luaO_pushvfstring(lua_State *L, const char *fmt, va_list argp) {
  int n = 1;
  pushstr(L, "");
  for (;;) {
    const char *e = strchr(fmt, '%');
    if (e == NULL) break;
    setsvalue2s(L->top, luaS_newlstr(L, fmt, e - fmt));
    incr_top(L);
    switch (*(e + 1)) {
      case 's': {
        const char *s = va_arg(argp, const char *);
        pushstr(L, s ? s : "(null)");  // a missing text is shown, never followed
        break;
      }
      case 'c': {
        char buff[2];
        buff[0] = cast(char, va_arg(argp, int));
        buff[1] = '\0';
        pushstr(L, buff);
        break;
      }
      case 'd':
        setnvalue(L->top, cast(lua_Number, va_arg(argp, int)));
        incr_top(L);
        break;
      case 'f':
        setnvalue(L->top, cast(lua_Number, va_arg(argp, double)));
        incr_top(L);
        break;
      case '%':
        pushstr(L, "%");
        break;
      default: {  // unknown directive: kept as written
        char buff[3];
        buff[0] = '%';
        buff[1] = *(e + 1);
        buff[2] = '\0';
        pushstr(L, buff);
        if (*(e + 1) == '\0') { n += 2; fmt = e + 1; goto done; }
        break;
      }
    }
    n += 2;
    fmt = e + 2;
  }
  pushstr(L, fmt);
  n++;
done:
  luaV_concat(L, n, cast(int, L->top - L->base) - 1);
  L->top -= n - 1;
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
