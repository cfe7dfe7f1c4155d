// String library: the basic functions, the pattern machine behind find,
// gfind and gsub, and luaopen_string, which also makes the "string" table
// the per-type metatable of strings. Narrow strings only; format, lualex,
// pack and unpack live in files of their own.
#include "framework/script/lua/lua_strlib.h"

#include <stddef.h>
#include <string.h>

#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lualib.h"

namespace {

// The string argument narg with its length.
struct StringArg {
  const char *text;
  size_t length;
};

StringArg checkstringarg(lua_State *L, int narg) {
  StringArg arg;
  arg.text = luaL_checklstring(L, narg, &arg.length);
  return arg;
}

// A position as scripts give it, counted from the front from 1 or, when
// negative, from the back from -1, as a position from the front.
long long frombegin(long pos, size_t length) {
  return pos >= 0 ? pos : static_cast<long long>(length) + pos + 1;
}

void pushcount(lua_State *L, size_t n) { lua_pushnumber(L, static_cast<lua_Number>(n)); }

// ---------------------------------------------------------------------------
// Character classes of the "C" locale

bool isdigitchar(int c) { return c >= '0' && c <= '9'; }
bool islowerchar(int c) { return c >= 'a' && c <= 'z'; }
bool isupperchar(int c) { return c >= 'A' && c <= 'Z'; }
bool isletter(int c) { return islowerchar(c) || isupperchar(c); }
bool isspacechar(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool iscontrolchar(int c) { return c < 32 || c == 127; }
bool ispunctchar(int c) { return c > 32 && c < 127 && !isletter(c) && !isdigitchar(c); }
bool ishexchar(int c) { return isdigitchar(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// ---------------------------------------------------------------------------
// Basic functions

int str_len(lua_State *L) {
  pushcount(L, checkstringarg(L, 1).length);
  return 1;
}

int str_sub(lua_State *L) {
  const StringArg s = checkstringarg(L, 1);
  const long long total = static_cast<long long>(s.length);
  long long first = frombegin(luaL_checklong(L, 2), s.length);
  long long last = frombegin(luaL_optlong(L, 3, -1), s.length);
  if (first < 1) first = 1;
  if (last > total) last = total;
  const size_t count = first <= last ? static_cast<size_t>(last - first + 1) : 0;
  lua_pushlstring(L, count ? s.text + first - 1 : "", count);
  return 1;
}

// Pushes argument 1 with each letter of the range from..from+25 replaced by
// the letter at the same place of the range to..to+25.
int mapletters(lua_State *L, char from, char to) {
  const StringArg s = checkstringarg(L, 1);
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  for (const char *c = s.text; c != s.text + s.length; ++c) {
    const bool mapped = *c >= from && *c <= from + 25;
    luaL_putchar(&out, mapped ? *c - from + to : *c);
  }
  luaL_pushresult(&out);
  return 1;
}

int str_lower(lua_State *L) { return mapletters(L, 'A', 'a'); }

int str_upper(lua_State *L) { return mapletters(L, 'a', 'A'); }

// rep(s, n): n copies; a count that converts to zero or less (NaN and
// counts beyond the int range among them) gives "" at once, and a result
// longer than LUAL_MAXRESULT is refused before any copying.
int str_rep(lua_State *L) {
  const StringArg s = checkstringarg(L, 1);
  const int copies = luaL_checkint(L, 2);
  if (copies > 0) luaL_checkresultsize(L, static_cast<lua_Number>(s.length) * copies);
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  if (s.length > 0) {
    for (int done = 0; done < copies; ++done) luaL_addlstring(&out, s.text, s.length);
  }
  luaL_pushresult(&out);
  return 1;
}

// byte(s [, i]): the code of byte i (default 1), nothing outside the string.
int str_byte(lua_State *L) {
  const StringArg s = checkstringarg(L, 1);
  const long long pos = frombegin(luaL_optlong(L, 2, 1), s.length);
  if (pos < 1 || pos > static_cast<long long>(s.length)) return 0;
  lua_pushnumber(L, static_cast<unsigned char>(s.text[pos - 1]));
  return 1;
}

int str_char(lua_State *L) {
  const int count = lua_gettop(L);
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  for (int arg = 1; arg <= count; ++arg) {
    const int code = luaL_checkint(L, arg);
    luaL_argcheck(L, code >= 0 && code <= 255, arg, "invalid value");
    luaL_putchar(&out, static_cast<unsigned char>(code));
  }
  luaL_pushresult(&out);
  return 1;
}

int appendchunk(lua_State *, const void *bytes, size_t size, void *out) {
  luaL_addlstring(static_cast<luaL_Buffer *>(out), static_cast<const char *>(bytes), size);
  return 1;
}

int str_dump(lua_State *L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 1);
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  if (!lua_dump(L, appendchunk, &out)) luaL_error(L, "unable to dump given function");
  luaL_pushresult(&out);
  return 1;
}

// ---------------------------------------------------------------------------
// Pattern matching

constexpr char kEscape = '%';
// Characters that make a pattern more than plain text for find.
constexpr char kSpecials[] = "^$*+?.([%-";
constexpr int kMaxCaptures = 32;
// Nesting of the matcher's recursion (one level per repetition, optional
// item or capture that it backtracks over). Deeper patterns fail with an
// error instead of running the program's stack out.
constexpr int kMaxMatchDepth = 500;

// Whether c is in the class of letter cl (%a, %d, ...; the upper-case
// letter is the complement; any other character stands for itself).
bool inclass(int c, int cl) {
  bool member;
  switch (cl | 0x20) {
    case 'a': member = isletter(c); break;
    case 'c': member = iscontrolchar(c); break;
    case 'd': member = isdigitchar(c); break;
    case 'l': member = islowerchar(c); break;
    case 'p': member = ispunctchar(c); break;
    case 's': member = isspacechar(c); break;
    case 'u': member = isupperchar(c); break;
    case 'w': member = isletter(c) || isdigitchar(c); break;
    case 'x': member = ishexchar(c); break;
    case 'z': member = c == 0; break;
    default: return cl == c;
  }
  return isupperchar(cl) ? !member : member;
}

// Whether c is in the set that starts with '[' at open and ends with the
// ']' at close: single characters, ranges a-z and %-classes, the whole set
// complemented by a leading '^'.
bool inset(int c, const char *open, const char *close) {
  const char *p = open + 1;
  const bool complement = *p == '^';
  if (complement) ++p;
  for (; p < close; ++p) {
    const int here = static_cast<unsigned char>(*p);
    bool hit;
    if (*p == kEscape) {
      ++p;
      hit = inclass(c, static_cast<unsigned char>(*p));
    } else if (p[1] == '-' && p + 2 < close) {
      hit = here <= c && c <= static_cast<unsigned char>(p[2]);
      p += 2;
    } else {
      hit = here == c;
    }
    if (hit) return !complement;
  }
  return complement;
}

class Matcher {
 public:
  Matcher(lua_State *L, const char *subject, size_t length)
      : L_(L), begin_(subject), end_(subject + length) {}

  const char *begin() const { return begin_; }
  const char *end() const { return end_; }

  // Matches the pattern against the subject from at; the end of the match,
  // or null. Captures of an earlier attempt are forgotten first.
  const char *matchfrom(const char *at, const char *pattern) {
    ncaptures_ = 0;
    return match(at, pattern);
  }

  // Pushes the captures, or the whole match [from, to) when the pattern has
  // none and from is given; answers how many values were pushed.
  int pushcaptures(const char *from, const char *to) {
    luaL_checkstack(L_, ncaptures_, "too many captures");
    if (ncaptures_ == 0 && from) {
      lua_pushlstring(L_, from, static_cast<size_t>(to - from));
      return 1;
    }
    for (int i = 0; i < ncaptures_; ++i) pushcapture(i);
    return ncaptures_;
  }

  void pushcapture(int i) {
    const Capture &cap = captures_[i];
    if (cap.length == kOpen) luaL_error(L_, "unfinished capture");
    if (cap.length == kPosition)
      pushcount(L_, static_cast<size_t>(cap.start - begin_) + 1);
    else
      lua_pushlstring(L_, cap.start, static_cast<size_t>(cap.length));
  }

  // The index of the finished capture that the digit letter ('1'..) names.
  int capturenamed(int letter) {
    const int i = letter - '1';
    if (i < 0 || i >= ncaptures_ || captures_[i].length == kOpen)
      return luaL_error(L_, "invalid capture index");
    return i;
  }

 private:
  // Capture lengths that are not lengths.
  static constexpr ptrdiff_t kOpen = -1;      // started, not closed yet
  static constexpr ptrdiff_t kPosition = -2;  // "()": a position only

  struct Capture {
    const char *start;
    ptrdiff_t length;
  };

  const char *match(const char *s, const char *p) {
    if (++depth_ > kMaxMatchDepth) luaL_error(L_, "pattern too complex");
    const char *result = matchhere(s, p);
    --depth_;
    return result;
  }

  // The end of the single-character item that starts at p: one character,
  // a %-class or a [set].
  const char *itemend(const char *p) const {
    if (*p == kEscape) {
      if (p[1] == '\0') luaL_error(L_, "malformed pattern (ends with `%%')");
      return p + 2;
    }
    if (*p != '[') return p + 1;
    ++p;
    if (*p == '^') ++p;
    // The first character is always a member ("[]]" holds a ']'); an
    // escaped ']' does not close the set.
    do {
      if (*p == '\0') luaL_error(L_, "malformed pattern (missing `]')");
      const bool escape = *p++ == kEscape;
      if (escape && *p != '\0') ++p;
    } while (*p != ']');
    return p + 1;
  }

  // Whether the item [p, ep) matches the subject character at s.
  bool itemmatches(const char *s, const char *p, const char *ep) const {
    if (s >= end_) return false;
    const int c = static_cast<unsigned char>(*s);
    switch (*p) {
      case '.': return true;
      case kEscape: return inclass(c, static_cast<unsigned char>(p[1]));
      case '[': return inset(c, p, ep - 1);
      default: return static_cast<unsigned char>(*p) == c;
    }
  }

  // Item [p, ep) repeated as often as it matches, then the pattern after
  // ep; backs off one repetition at a time.
  const char *longest(const char *s, const char *p, const char *ep) {
    const char *run = s;
    while (itemmatches(run, p, ep)) ++run;
    for (;; --run) {
      if (const char *result = match(run, ep + 1)) return result;
      if (run == s) return nullptr;
    }
  }

  // Item [p, ep) repeated as rarely as possible.
  const char *shortest(const char *s, const char *p, const char *ep) {
    for (;;) {
      if (const char *result = match(s, ep + 1)) return result;
      if (!itemmatches(s, p, ep)) return nullptr;
      ++s;
    }
  }

  const char *opencapture(const char *s, const char *p, ptrdiff_t kind) {
    if (ncaptures_ >= kMaxCaptures) luaL_error(L_, "too many captures");
    captures_[ncaptures_] = Capture{s, kind};
    ++ncaptures_;
    const char *result = match(s, p);
    if (!result) --ncaptures_;
    return result;
  }

  const char *closecapture(const char *s, const char *p) {
    int i = ncaptures_ - 1;
    while (i >= 0 && captures_[i].length != kOpen) --i;
    if (i < 0) luaL_error(L_, "invalid pattern capture");
    captures_[i].length = s - captures_[i].start;
    const char *result = match(s, p);
    if (!result) captures_[i].length = kOpen;
    return result;
  }

  // %1..%9: the text of that capture again.
  const char *repeatcapture(const char *s, int letter) {
    const Capture &cap = captures_[capturenamed(letter)];
    const size_t length = static_cast<size_t>(cap.length);
    if (static_cast<size_t>(end_ - s) < length || memcmp(cap.start, s, length) != 0) return nullptr;
    return s + length;
  }

  // %bxy at p (pointing at x): a balanced run from x to its matching y.
  const char *balanced(const char *s, const char *p) const {
    if (p[0] == '\0' || p[1] == '\0') luaL_error(L_, "unbalanced pattern");
    if (s >= end_ || *s != p[0]) return nullptr;
    int open = 1;
    while (++s < end_) {
      if (*s == p[1]) {
        if (--open == 0) return s + 1;
      } else if (*s == p[0]) {
        ++open;
      }
    }
    return nullptr;
  }

  // %f[set] with the set at p: matches the empty string between a
  // character outside the set and one in it (the subject's ends count as
  // the character 0). Answers the pattern after the set, or null.
  const char *frontier(const char *s, const char *p) const {
    if (*p != '[') luaL_error(L_, "missing `[' after `%%f' in pattern");
    const char *ep = itemend(p);
    const int before = s == begin_ ? 0 : static_cast<unsigned char>(s[-1]);
    const int after = s < end_ ? static_cast<unsigned char>(*s) : 0;
    if (inset(before, p, ep - 1) || !inset(after, p, ep - 1)) return nullptr;
    return ep;
  }

  // The matcher proper: walks the pattern, recursing where it has to
  // backtrack.
  const char *matchhere(const char *s, const char *p) {
    for (;;) {
      switch (*p) {
        case '\0':
          return s;  // the whole pattern matched
        case '(':
          if (p[1] == ')') return opencapture(s, p + 2, kPosition);
          return opencapture(s, p + 1, kOpen);
        case ')':
          return closecapture(s, p + 1);
        case '$':
          if (p[1] == '\0') return s == end_ ? s : nullptr;
          break;  // a '$' inside the pattern is a plain character
        case kEscape:
          if (p[1] == 'b') {
            s = balanced(s, p + 2);
            if (!s) return nullptr;
            p += 4;
            continue;
          }
          if (p[1] == 'f') {
            p = frontier(s, p + 2);
            if (!p) return nullptr;
            continue;
          }
          if (isdigitchar(static_cast<unsigned char>(p[1]))) {
            s = repeatcapture(s, static_cast<unsigned char>(p[1]));
            if (!s) return nullptr;
            p += 2;
            continue;
          }
          break;  // a class such as %a
        default:
          break;
      }
      const char *ep = itemend(p);
      const bool hit = itemmatches(s, p, ep);
      switch (*ep) {
        case '?':
          if (hit) {
            if (const char *result = match(s + 1, ep + 1)) return result;
          }
          p = ep + 1;
          continue;
        case '*':
          return longest(s, p, ep);
        case '+':
          return hit ? longest(s + 1, p, ep) : nullptr;
        case '-':
          return shortest(s, p, ep);
        default:
          if (!hit) return nullptr;
          ++s;
          p = ep;
          continue;
      }
    }
  }

  lua_State *L_;
  const char *begin_;
  const char *end_;
  int ncaptures_ = 0;
  int depth_ = 0;
  Capture captures_[kMaxCaptures];
};

// The first occurrence of needle in haystack, or null.
const char *findtext(const char *haystack, size_t hlen, const char *needle, size_t nlen) {
  if (nlen == 0) return haystack;
  if (nlen > hlen) return nullptr;
  const char *const lastfit = haystack + (hlen - nlen);
  for (const char *at = haystack; at <= lastfit; ++at) {
    at = static_cast<const char *>(memchr(at, *needle, static_cast<size_t>(lastfit - at) + 1));
    if (!at) return nullptr;
    if (memcmp(at + 1, needle + 1, nlen - 1) == 0) return at;
  }
  return nullptr;
}

// A leading '^' anchors a pattern at its start position; it is skipped.
bool takeanchor(const char **pattern) {
  if (**pattern != '^') return false;
  ++*pattern;
  return true;
}

void pushspan(lua_State *L, const char *base, const char *from, const char *to) {
  pushcount(L, static_cast<size_t>(from - base) + 1);
  pushcount(L, static_cast<size_t>(to - base));
}

// find(s, pattern [, init [, plain]]): the first and last position of the
// match and its captures, or nil.
int str_find(lua_State *L) {
  const StringArg s = checkstringarg(L, 1);
  const StringArg pattern = checkstringarg(L, 2);
  // A start before the first byte or past the end is moved into the string,
  // so a scan that steps past the last match ends with nil.
  long long start = frombegin(luaL_optlong(L, 3, 1), s.length) - 1;
  if (start < 0) start = 0;
  if (start > static_cast<long long>(s.length)) start = static_cast<long long>(s.length);
  const char *from = s.text + start;
  const bool plain = lua_toboolean(L, 4) || strpbrk(pattern.text, kSpecials) == nullptr;
  if (plain) {
    const size_t left = s.length - static_cast<size_t>(start);
    if (const char *at = findtext(from, left, pattern.text, pattern.length)) {
      pushspan(L, s.text, at, at + pattern.length);
      return 2;
    }
  } else {
    const char *p = pattern.text;
    const bool anchored = takeanchor(&p);
    Matcher m(L, s.text, s.length);
    for (const char *at = from;; ++at) {
      if (const char *matchend = m.matchfrom(at, p)) {
        pushspan(L, s.text, at, matchend);
        return 2 + m.pushcaptures(nullptr, nullptr);
      }
      if (anchored || at >= m.end()) break;
    }
  }
  lua_pushnil(L);
  return 1;
}

// The iterator of gfind. Upvalues: the subject, the pattern and the offset
// to go on from.
constexpr int kGfindSubject = lua_upvalueindex(1);
constexpr int kGfindPattern = lua_upvalueindex(2);
constexpr int kGfindOffset = lua_upvalueindex(3);

int gfindnext(lua_State *L) {
  const char *subject = lua_tostring(L, kGfindSubject);
  const size_t length = lua_strlen(L, kGfindSubject);
  const char *pattern = lua_tostring(L, kGfindPattern);
  const size_t offset = static_cast<size_t>(lua_tonumber(L, kGfindOffset));
  if (offset > length) return 0;
  Matcher m(L, subject, length);
  for (const char *at = subject + offset; at <= m.end(); ++at) {
    const char *matchend = m.matchfrom(at, pattern);
    if (!matchend) continue;
    // After an empty match the next search starts one byte further on.
    const size_t next = static_cast<size_t>(matchend - subject) + (matchend == at ? 1 : 0);
    pushcount(L, next);
    lua_replace(L, kGfindOffset);
    return m.pushcaptures(at, matchend);
  }
  return 0;
}

int str_gfind(lua_State *L) {
  for (int arg = 1; arg <= 2; ++arg) luaL_checkstring(L, arg);
  lua_settop(L, 2);
  pushcount(L, 0);
  lua_pushcclosure(L, gfindnext, 3);
  return 1;
}

// Appends to out what replaces the match [from, to): the replacement string
// (argument 3) with its %1..%9 references filled in, or the first result of
// the replacement function when that is a string or number (anything else
// leaves the match out).
void addreplacement(lua_State *L, Matcher &m, luaL_Buffer *out, const char *from, const char *to) {
  if (lua_type(L, 3) == LUA_TFUNCTION) {
    lua_pushvalue(L, 3);
    lua_call(L, m.pushcaptures(from, to), 1);
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
      luaL_addvalue(out);
    else if (type == LUA_TWSTRING)
      luaL_error(L, "invalid replacement value (a %s)", lua_typename(L, type));
    else
      lua_pop(L, 1);
    return;
  }
  const char *text = lua_tostring(L, 3);
  const size_t length = lua_strlen(L, 3);
  for (size_t i = 0; i < length; ++i) {
    if (text[i] != kEscape) {
      luaL_putchar(out, text[i]);
      continue;
    }
    // The character after the escape; past a final '%' that is the
    // string's terminating zero, which is added as it is.
    const char next = text[++i];
    if (isdigitchar(static_cast<unsigned char>(next))) {
      m.pushcapture(m.capturenamed(static_cast<unsigned char>(next)));
      luaL_addvalue(out);
    } else {
      luaL_putchar(out, next);
    }
  }
}

// gsub(s, pattern, replacement [, max]): the text with up to max matches
// (default: all) replaced, and the number of matches.
int str_gsub(lua_State *L) {
  const StringArg s = checkstringarg(L, 1);
  const char *p = luaL_checkstring(L, 2);
  const int maxmatches = luaL_optint(L, 4, static_cast<lua_Number>(s.length + 1));
  const int kind = lua_type(L, 3);
  // A wide replacement has no narrow text to insert.
  luaL_argcheck(L, kind == LUA_TSTRING || kind == LUA_TNUMBER || kind == LUA_TFUNCTION, 3,
                "string or function expected");
  const bool anchored = takeanchor(&p);
  Matcher m(L, s.text, s.length);
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  const char *at = s.text;
  int matches = 0;
  while (matches < maxmatches) {
    const char *matchend = m.matchfrom(at, p);
    if (matchend) {
      ++matches;
      addreplacement(L, m, &out, at, matchend);
    }
    if (matchend && matchend > at) {
      at = matchend;  // go on after a non-empty match
    } else if (at < m.end()) {
      luaL_putchar(&out, *at);  // keep a byte that starts no (or an empty) match
      ++at;
    } else {
      break;
    }
    if (anchored) break;
  }
  luaL_addlstring(&out, at, static_cast<size_t>(m.end() - at));
  luaL_pushresult(&out);
  pushcount(L, static_cast<size_t>(matches));
  return 2;
}

// ---------------------------------------------------------------------------
// Registration

constexpr luaL_reg kStringFuncs[] = {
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

constexpr luaL_reg kBinaryFuncs[] = {
    {"pack", strlib_pack},
    {"unpack", strlib_unpack},
    {nullptr, nullptr},
};

}  // namespace

LUALIB_OPEN_API int luaopen_string(lua_State *L) {
  luaL_openlib(L, LUA_STRLIBNAME, kStringFuncs, 0);
  luaL_openlib(L, LUA_STRLIBNAME, kBinaryFuncs, 0);  // pushes the table again
  lua_pop(L, 1);
  // Every string value reads its fields from the library table.
  lua_pushvalue(L, -1);
  lua_settypemetatable(L, LUA_TSTRING);
  return 1;
}
