// String library: the basic functions and the pattern machine (find, gfind,
// gsub), and luaopen_string, which also makes the "string" table the
// per-type metatable of strings. Narrow strings only; format, lualex, pack
// and unpack live in files of their own.
#include "framework/script/lua/lua_strlib.h"

#include <stddef.h>
#include <string.h>

#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lualib.h"

namespace {

// A position from the front (1 is the first byte) or, when negative, from the
// back (-1 is the last byte).
long long relativeposition(long pos, size_t len) {
  return pos >= 0 ? pos : static_cast<long long>(len) + pos + 1;
}

int str_len(lua_State *L) {
  size_t l;
  luaL_checklstring(L, 1, &l);
  lua_pushnumber(L, static_cast<lua_Number>(l));
  return 1;
}

int str_sub(lua_State *L) {
  size_t l;
  const char *s = luaL_checklstring(L, 1, &l);
  long long start = relativeposition(luaL_checklong(L, 2), l);
  long long end = relativeposition(luaL_optlong(L, 3, -1), l);
  if (start < 1) start = 1;
  if (end > static_cast<long long>(l)) end = static_cast<long long>(l);
  if (start <= end)
    lua_pushlstring(L, s + start - 1, static_cast<size_t>(end - start + 1));
  else
    lua_pushliteral(L, "");
  return 1;
}

// Case mapping of the "C" locale: pushes argument 1 with every byte in
// from..from+25 moved to the same place in to..to+25.
int map_case(lua_State *L, char from, char to) {
  size_t l;
  const char *s = luaL_checklstring(L, 1, &l);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (size_t i = 0; i < l; i++) {
    char c = s[i];
    luaL_putchar(&b, (c >= from && c <= from + 25) ? c - from + to : c);
  }
  luaL_pushresult(&b);
  return 1;
}

int str_lower(lua_State *L) { return map_case(L, 'A', 'a'); }

int str_upper(lua_State *L) { return map_case(L, 'a', 'A'); }

int str_rep(lua_State *L) {
  size_t l;
  const char *s = luaL_checklstring(L, 1, &l);
  int n = luaL_checkint(L, 2);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  if (l > 0)
    for (; n > 0; n--) luaL_addlstring(&b, s, l);
  luaL_pushresult(&b);
  return 1;
}

int str_byte(lua_State *L) {
  size_t l;
  const unsigned char *s = reinterpret_cast<const unsigned char *>(luaL_checklstring(L, 1, &l));
  long long pos = relativeposition(luaL_optlong(L, 2, 1), l);
  if (pos <= 0 || static_cast<size_t>(pos) > l) return 0;  // out of range: no answer
  lua_pushnumber(L, s[pos - 1]);
  return 1;
}

int str_char(lua_State *L) {
  int n = lua_gettop(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; i++) {
    int c = luaL_checkint(L, i);
    luaL_argcheck(L, static_cast<unsigned char>(c) == c, i, "invalid value");
    luaL_putchar(&b, static_cast<unsigned char>(c));
  }
  luaL_pushresult(&b);
  return 1;
}

int dumpwriter(lua_State *, const void *p, size_t size, void *B) {
  luaL_addlstring(static_cast<luaL_Buffer *>(B), static_cast<const char *>(p), size);
  return 1;
}

int str_dump(lua_State *L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 1);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  if (!lua_dump(L, dumpwriter, &b)) luaL_error(L, "unable to dump given function");
  luaL_pushresult(&b);
  return 1;
}

// ---------------------------------------------------------------------------
// Pattern matching

const int kMaxCaptures = 32;
const ptrdiff_t kCapUnfinished = -1;
const ptrdiff_t kCapPosition = -2;
const char kEsc = '%';
const char kSpecials[] = "^$*+?.([%-";
// Nesting of the matcher's own recursion (one level per repetition, optional
// item or capture in the pattern); deeper patterns fail instead of running
// the program's stack out.
const int kMaxMatchDepth = 500;

struct MatchState {
  const char *src_init;  // the subject
  const char *src_end;   // its end
  lua_State *L;
  int level;             // captures in use
  int depth;
  struct {
    const char *init;
    ptrdiff_t len;
  } capture[kMaxCaptures];
};

const char *match(MatchState *ms, const char *s, const char *p);

int checkcapture(MatchState *ms, int l) {
  l -= '1';
  if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
    return luaL_error(ms->L, "invalid capture index");
  return l;
}

int capturetoclose(MatchState *ms) {
  int level = ms->level;
  for (level--; level >= 0; level--)
    if (ms->capture[level].len == kCapUnfinished) return level;
  return luaL_error(ms->L, "invalid pattern capture");
}

// The end of the single-character class that starts at p.
const char *classend(MatchState *ms, const char *p) {
  switch (*p++) {
    case kEsc:
      if (*p == '\0') luaL_error(ms->L, "malformed pattern (ends with `%%')");
      return p + 1;
    case '[':
      if (*p == '^') p++;
      do {  // up to the closing ']'; "%]" does not close
        if (*p == '\0') luaL_error(ms->L, "malformed pattern (missing `]')");
        if (*(p++) == kEsc && *p != '\0') p++;
      } while (*p != ']');
      return p + 1;
    default:
      return p;
  }
}

bool isalpha_c(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isdigit_c(int c) { return c >= '0' && c <= '9'; }
bool islower_c(int c) { return c >= 'a' && c <= 'z'; }
bool isupper_c(int c) { return c >= 'A' && c <= 'Z'; }
bool isspace_c(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool iscntrl_c(int c) { return c < 32 || c == 127; }
bool ispunct_c(int c) { return c > 32 && c < 127 && !isalpha_c(c) && !isdigit_c(c); }
bool isxdigit_c(int c) {
  return isdigit_c(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether c is in the class letter cl (%a, %d, ...; upper case negates; any
// other letter stands for itself). Character classes are those of the "C"
// locale.
bool matchclass(int c, int cl) {
  bool res;
  switch (cl | 0x20) {
    case 'a': res = isalpha_c(c); break;
    case 'c': res = iscntrl_c(c); break;
    case 'd': res = isdigit_c(c); break;
    case 'l': res = islower_c(c); break;
    case 'p': res = ispunct_c(c); break;
    case 's': res = isspace_c(c); break;
    case 'u': res = isupper_c(c); break;
    case 'w': res = isalpha_c(c) || isdigit_c(c); break;
    case 'x': res = isxdigit_c(c); break;
    case 'z': res = c == 0; break;
    default: return cl == c;
  }
  return isupper_c(cl) ? !res : res;
}

// Whether c is in the set [...] from p (at '[') to ec (at ']').
bool matchbracketclass(int c, const char *p, const char *ec) {
  bool sig = true;
  if (*(p + 1) == '^') {
    sig = false;
    p++;
  }
  while (++p < ec) {
    if (*p == kEsc) {
      p++;
      if (matchclass(c, static_cast<unsigned char>(*p))) return sig;
    } else if (*(p + 1) == '-' && p + 2 < ec) {
      p += 2;
      if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p))
        return sig;
    } else if (static_cast<unsigned char>(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

bool singlematch(int c, const char *p, const char *ep) {
  switch (*p) {
    case '.': return true;
    case kEsc: return matchclass(c, static_cast<unsigned char>(*(p + 1)));
    case '[': return matchbracketclass(c, p, ep - 1);
    default: return static_cast<unsigned char>(*p) == c;
  }
}

const char *matchbalance(MatchState *ms, const char *s, const char *p) {
  if (*p == '\0' || *(p + 1) == '\0') luaL_error(ms->L, "unbalanced pattern");
  if (s >= ms->src_end || *s != *p) return nullptr;
  char open = *p, close = *(p + 1);
  int depth = 1;
  while (++s < ms->src_end) {
    if (*s == close) {
      if (--depth == 0) return s + 1;
    } else if (*s == open) {
      depth++;
    }
  }
  return nullptr;
}

// Longest run first: item p..ep repeated, then the rest of the pattern.
const char *maxexpand(MatchState *ms, const char *s, const char *p, const char *ep) {
  ptrdiff_t i = 0;
  while (s + i < ms->src_end && singlematch(static_cast<unsigned char>(s[i]), p, ep)) i++;
  for (; i >= 0; i--) {
    if (const char *res = match(ms, s + i, ep + 1)) return res;
  }
  return nullptr;
}

// Shortest run first.
const char *minexpand(MatchState *ms, const char *s, const char *p, const char *ep) {
  for (;;) {
    if (const char *res = match(ms, s, ep + 1)) return res;
    if (s < ms->src_end && singlematch(static_cast<unsigned char>(*s), p, ep))
      s++;
    else
      return nullptr;
  }
}

const char *startcapture(MatchState *ms, const char *s, const char *p, ptrdiff_t what) {
  int level = ms->level;
  if (level >= kMaxCaptures) luaL_error(ms->L, "too many captures");
  ms->capture[level].init = s;
  ms->capture[level].len = what;
  ms->level = level + 1;
  const char *res = match(ms, s, p);
  if (!res) ms->level--;  // undo the capture
  return res;
}

const char *endcapture(MatchState *ms, const char *s, const char *p) {
  int l = capturetoclose(ms);
  ms->capture[l].len = s - ms->capture[l].init;
  const char *res = match(ms, s, p);
  if (!res) ms->capture[l].len = kCapUnfinished;
  return res;
}

const char *matchcapture(MatchState *ms, const char *s, int l) {
  l = checkcapture(ms, l);
  size_t len = static_cast<size_t>(ms->capture[l].len);
  if (static_cast<size_t>(ms->src_end - s) >= len && memcmp(ms->capture[l].init, s, len) == 0)
    return s + len;
  return nullptr;
}

const char *domatch(MatchState *ms, const char *s, const char *p);

// Matches pattern p against the subject from s; returns the end of the match
// or null.
const char *match(MatchState *ms, const char *s, const char *p) {
  if (++ms->depth > kMaxMatchDepth) luaL_error(ms->L, "pattern too complex");
  const char *res = domatch(ms, s, p);
  ms->depth--;
  return res;
}

const char *domatch(MatchState *ms, const char *s, const char *p) {
  for (;;) {
    switch (*p) {
      case '(':
        if (*(p + 1) == ')') return startcapture(ms, s, p + 2, kCapPosition);
        return startcapture(ms, s, p + 1, kCapUnfinished);
      case ')':
        return endcapture(ms, s, p + 1);
      case '\0':
        return s;  // end of the pattern: a match
      case '$':
        if (*(p + 1) == '\0') return s == ms->src_end ? s : nullptr;
        break;  // a plain '$'
      case kEsc:
        if (*(p + 1) == 'b') {
          s = matchbalance(ms, s, p + 2);
          if (!s) return nullptr;
          p += 4;
          continue;
        }
        if (*(p + 1) == 'f') {
          p += 2;
          if (*p != '[') luaL_error(ms->L, "missing `[' after `%%f' in pattern");
          const char *ep = classend(ms, p);
          int previous = (s == ms->src_init) ? 0 : static_cast<unsigned char>(*(s - 1));
          int current = s < ms->src_end ? static_cast<unsigned char>(*s) : 0;
          if (matchbracketclass(previous, p, ep - 1) || !matchbracketclass(current, p, ep - 1))
            return nullptr;
          p = ep;
          continue;
        }
        if (isdigit_c(static_cast<unsigned char>(*(p + 1)))) {  // a back reference %1..%9
          s = matchcapture(ms, s, static_cast<unsigned char>(*(p + 1)));
          if (!s) return nullptr;
          p += 2;
          continue;
        }
        break;  // a class such as %a
      default:
        break;
    }
    // A single-character item, maybe followed by a repetition suffix.
    const char *ep = classend(ms, p);
    bool m = s < ms->src_end && singlematch(static_cast<unsigned char>(*s), p, ep);
    switch (*ep) {
      case '?':
        if (m) {
          if (const char *res = match(ms, s + 1, ep + 1)) return res;
        }
        p = ep + 1;
        continue;
      case '*':
        return maxexpand(ms, s, p, ep);
      case '+':
        return m ? maxexpand(ms, s + 1, p, ep) : nullptr;
      case '-':
        return minexpand(ms, s, p, ep);
      default:
        if (!m) return nullptr;
        s++;
        p = ep;
        continue;
    }
  }
}

void pushonecapture(MatchState *ms, int i) {
  ptrdiff_t l = ms->capture[i].len;
  if (l == kCapUnfinished) luaL_error(ms->L, "unfinished capture");
  if (l == kCapPosition)
    lua_pushnumber(ms->L, static_cast<lua_Number>(ms->capture[i].init - ms->src_init + 1));
  else
    lua_pushlstring(ms->L, ms->capture[i].init, static_cast<size_t>(l));
}

// Pushes the captures, or the whole match s..e when there are none and s is
// given; returns how many values were pushed.
int pushcaptures(MatchState *ms, const char *s, const char *e) {
  luaL_checkstack(ms->L, ms->level, "too many captures");
  if (ms->level == 0 && s) {
    lua_pushlstring(ms->L, s, static_cast<size_t>(e - s));
    return 1;
  }
  for (int i = 0; i < ms->level; i++) pushonecapture(ms, i);
  return ms->level;
}

void initmatch(MatchState *ms, lua_State *L, const char *s, size_t l) {
  ms->L = L;
  ms->src_init = s;
  ms->src_end = s + l;
  ms->level = 0;
  ms->depth = 0;
}

// Plain search for s2 (l2 bytes) in s1 (l1 bytes).
const char *findplain(const char *s1, size_t l1, const char *s2, size_t l2) {
  if (l2 == 0) return s1;
  if (l2 > l1) return nullptr;
  const char *last = s1 + (l1 - l2);
  for (const char *p = s1; p <= last; p++) {
    p = static_cast<const char *>(memchr(p, *s2, static_cast<size_t>(last - p) + 1));
    if (!p) return nullptr;
    if (memcmp(p + 1, s2 + 1, l2 - 1) == 0) return p;
  }
  return nullptr;
}

int str_find(lua_State *L) {
  size_t l1, l2;
  const char *s = luaL_checklstring(L, 1, &l1);
  const char *p = luaL_checklstring(L, 2, &l2);
  // A start before the first byte or past the end is moved into the string,
  // so a scan that steps past the last match ends with nil.
  long long init = relativeposition(luaL_optlong(L, 3, 1), l1) - 1;
  if (init < 0) init = 0;
  if (static_cast<size_t>(init) > l1) init = static_cast<long long>(l1);
  if (lua_toboolean(L, 4) || strpbrk(p, kSpecials) == nullptr) {
    if (const char *s2 = findplain(s + init, l1 - static_cast<size_t>(init), p, l2)) {
      lua_pushnumber(L, static_cast<lua_Number>(s2 - s + 1));
      lua_pushnumber(L, static_cast<lua_Number>(s2 - s + l2));
      return 2;
    }
  } else {
    MatchState ms;
    bool anchor = *p == '^';
    if (anchor) p++;
    const char *s1 = s + init;
    initmatch(&ms, L, s, l1);
    do {
      ms.level = 0;
      if (const char *res = match(&ms, s1, p)) {
        lua_pushnumber(L, static_cast<lua_Number>(s1 - s + 1));
        lua_pushnumber(L, static_cast<lua_Number>(res - s));
        return pushcaptures(&ms, nullptr, nullptr) + 2;
      }
    } while (s1++ < ms.src_end && !anchor);
  }
  lua_pushnil(L);
  return 1;
}

// The iterator of gfind: upvalues are the subject, the pattern and the
// position to go on from.
int gfind_aux(lua_State *L) {
  MatchState ms;
  const char *s = lua_tostring(L, lua_upvalueindex(1));
  size_t ls = lua_strlen(L, lua_upvalueindex(1));
  const char *p = lua_tostring(L, lua_upvalueindex(2));
  initmatch(&ms, L, s, ls);
  size_t start = static_cast<size_t>(lua_tonumber(L, lua_upvalueindex(3)));
  for (const char *src = s + start; src <= ms.src_end; src++) {
    ms.level = 0;
    if (const char *e = match(&ms, src, p)) {
      ptrdiff_t newstart = e - s;
      if (e == src) newstart++;  // an empty match: move on at least one byte
      lua_pushnumber(L, static_cast<lua_Number>(newstart));
      lua_replace(L, lua_upvalueindex(3));
      return pushcaptures(&ms, src, e);
    }
  }
  return 0;
}

int str_gfind(lua_State *L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  lua_settop(L, 2);
  lua_pushnumber(L, 0);
  lua_pushcclosure(L, gfind_aux, 3);
  return 1;
}

// Adds the replacement of one match s..e to b: the replacement string with
// its %1..%9 references, or the result of the replacement function (its
// first result when a string or number, else nothing).
void addreplacement(MatchState *ms, luaL_Buffer *b, const char *s, const char *e) {
  lua_State *L = ms->L;
  if (lua_type(L, 3) != LUA_TFUNCTION) {
    const char *news = lua_tostring(L, 3);
    size_t l = lua_strlen(L, 3);
    for (size_t i = 0; i < l; i++) {
      if (news[i] != kEsc) {
        luaL_putchar(b, news[i]);
        continue;
      }
      i++;  // the character after the escape (the terminator at the very end)
      if (!isdigit_c(static_cast<unsigned char>(news[i]))) {
        luaL_putchar(b, news[i]);
      } else {
        int level = checkcapture(ms, static_cast<unsigned char>(news[i]));
        pushonecapture(ms, level);
        luaL_addvalue(b);
      }
    }
    return;
  }
  lua_pushvalue(L, 3);
  int n = pushcaptures(ms, s, e);
  lua_call(L, n, 1);
  int t = lua_type(L, -1);
  if (t == LUA_TSTRING || t == LUA_TNUMBER) {
    luaL_addvalue(b);
  } else if (t == LUA_TWSTRING) {
    luaL_error(L, "invalid replacement value (a %s)", lua_typename(L, t));
  } else {
    lua_pop(L, 1);  // not a string: the match is replaced by nothing
  }
}

int str_gsub(lua_State *L) {
  size_t srcl;
  const char *src = luaL_checklstring(L, 1, &srcl);
  const char *p = luaL_checkstring(L, 2);
  int max_s = luaL_optint(L, 4, static_cast<lua_Number>(srcl + 1));
  int t3 = lua_type(L, 3);
  // A wide replacement has no narrow text to insert.
  luaL_argcheck(L, t3 == LUA_TSTRING || t3 == LUA_TNUMBER || t3 == LUA_TFUNCTION, 3,
                "string or function expected");
  bool anchor = *p == '^';
  if (anchor) p++;
  int n = 0;
  MatchState ms;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  initmatch(&ms, L, src, srcl);
  while (n < max_s) {
    ms.level = 0;
    const char *e = match(&ms, src, p);
    if (e) {
      n++;
      addreplacement(&ms, &b, src, e);
    }
    if (e && e > src)
      src = e;  // skip the match
    else if (src < ms.src_end)
      luaL_putchar(&b, *src++);
    else
      break;
    if (anchor) break;
  }
  luaL_addlstring(&b, src, static_cast<size_t>(ms.src_end - src));
  luaL_pushresult(&b);
  lua_pushnumber(L, static_cast<lua_Number>(n));
  return 2;
}

const luaL_reg kStringFuncs[] = {
    {"len", str_len},
    {"sub", str_sub},
    {"lower", str_lower},
    {"upper", str_upper},
    {"char", str_char},
    {"rep", str_rep},
    {"byte", str_byte},
    {"format", strlib_format},
    {"dump", str_dump},
    {"find", str_find},
    {"gfind", str_gfind},
    {"gsub", str_gsub},
    {"lualex", strlib_lualex},
    {nullptr, nullptr},
};

const luaL_reg kBinaryFuncs[] = {
    {"pack", strlib_pack},
    {"unpack", strlib_unpack},
    {nullptr, nullptr},
};

}  // namespace

LUALIB_OPEN_API int luaopen_string(lua_State *L) {
  luaL_openlib(L, LUA_STRLIBNAME, kStringFuncs, 0);
  luaL_openlib(L, LUA_STRLIBNAME, kBinaryFuncs, 0);
  lua_pop(L, 1);  // the second copy of the table
  // Every string value reads its fields from the library table.
  lua_pushvalue(L, -1);
  lua_settypemetatable(L, LUA_TSTRING);
  return 1;
}
