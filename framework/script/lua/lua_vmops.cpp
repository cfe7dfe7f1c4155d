// Value operations of the interpreter that may leave the fast path: number
// and text conversion, indexing and assignment through handlers, the
// arithmetic, order and equality events, and concatenation.
#include <cstring>
#include <initializer_list>

#include "framework/script/lua/lua_debug.h"
#include "framework/script/lua/lua_state.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"
#include "framework/script/lua/lua_vm.h"

// ---------------------------------------------------------------- conversions

const TObject *luaV_tonumber(const TObject *o, TObject *n) {
  if (ttisnumber(o)) return o;
  lua_Number value;
  bool read = false;
  if (ttisstring(o))
    read = luaO_str2d(svalue(o), &value) != 0;
  else if (ttiswstring(o))
    read = luaO_wstr2d(wsvalue(o), &value) != 0;
  if (!read) return nullptr;
  setnvalue(n, value);
  return n;
}

int luaV_tostring(lua_State *L, StkId o) {
  if (!ttisnumber(o)) return 0;
  char text[LUA_NUMBERBUFFSIZE];
  const int length = lua_number2str(text, nvalue(o));
  TString *s = luaS_newlstr(L, text, static_cast<size_t>(length));
  setsvalue2s(o, s);
  return 1;
}

int luaV_towstring(lua_State *L, StkId o) {
  if (!ttisnumber(o)) return 0;
  char text[LUA_NUMBERBUFFSIZE];
  const int length = lua_number2str(text, nvalue(o));
  lua_WChar units[LUA_NUMBERBUFFSIZE];
  for (int at = 0; at < length; ++at) units[at] = static_cast<unsigned char>(text[at]);
  TString *s = luaS_newlwstr(L, units, static_cast<size_t>(length));
  setwsvalue(o, s);
  return 1;
}

namespace {

// ---------------------------------------------------------------- handler calls

// Calls handler f (the first value) with the other values as arguments,
// wanting nresults. The values are copied before the stack can grow, so
// they may point into it.
void callhandler(lua_State *L, std::initializer_list<const TObject *> values, int nresults) {
  TObject copies[4];
  int count = 0;
  for (const TObject *v : values) copies[count++] = *v;
  luaD_checkstack(L, count);
  StkId func = L->top;
  for (int at = 0; at < count; ++at) func[at] = copies[at];
  L->top = func + count;
  luaD_call(L, func, nresults);
}

// handler(a, b) for one result, which stays readable at L->top (just above
// the live stack) until the next push.
const TObject *handlerresult(lua_State *L, const TObject *handler, const TObject *a,
                             const TObject *b) {
  callhandler(L, {handler, a, b}, 1);
  return --L->top;
}

inline bool istrue(const TObject *o) { return !l_isfalse(o); }

// The first operand's handler of a binary event, else the second's. When it
// is a function its result goes to res (a stack slot) and the answer is true.
bool trybinaryhandler(lua_State *L, const TObject *a, const TObject *b, StkId res, TMS event) {
  const ptrdiff_t resat = savestack(L, res);
  const TObject *handler = luaT_gettmbyobj(L, a, event);
  if (ttisnil(handler)) handler = luaT_gettmbyobj(L, b, event);
  if (!ttisfunction(handler)) return false;
  const TObject *result = handlerresult(L, handler, a, b);
  *restorestack(L, resat) = *result;
  return true;
}

// ---------------------------------------------------------------- indexing

// The __index handler of t after a raw miss: for a table its metatable's
// entry (null: the answer is nil); for other values the type's handler, and
// where that is nil the metatable itself ("index" error when there is none).
// spare holds the metatable when it is the answer.
const TObject *indexhandler(lua_State *L, const TObject *t, TObject *spare) {
  if (ttistable(t)) return fasttm(L, hvalue(t)->metatable, TM_INDEX);
  const TObject *handler = luaT_gettmbyobj(L, t, TM_INDEX);
  if (!ttisnil(handler)) return handler;
  Table *mt = luaT_getmetatable(L, t);
  if (mt == nullptr) luaG_typeerror(L, t, "index");
  sethvalue(spare, mt);
  return spare;
}

}  // namespace

const TObject *luaV_indexchain(lua_State *L, const TObject *t, TObject *key, int steps) {
  TObject spare;
  for (;;) {
    const TObject *handler = indexhandler(L, t, &spare);
    if (handler == nullptr) return &luaO_nilobject;
    if (ttisfunction(handler)) return handlerresult(L, handler, t, key);
    if (steps-- == 0) luaG_runerror(L, "loop in gettable");
    t = handler;
    if (ttistable(t)) {
      const TObject *found = luaH_get(hvalue(t), key);
      if (!ttisnil(found)) return found;
    }
  }
}

const TObject *luaV_gettable(lua_State *L, const TObject *t, TObject *key, int depth) {
  if (depth > MAXTAGLOOP) luaG_runerror(L, "loop in gettable");
  if (ttistable(t)) {
    const TObject *found = luaH_get(hvalue(t), key);
    if (!ttisnil(found)) return found;
  }
  return luaV_indexchain(L, t, key, MAXTAGLOOP - depth);
}

void luaV_settable(lua_State *L, const TObject *t, TObject *key, StkId val) {
  for (int pass = 0; pass <= MAXTAGLOOP; ++pass) {
    const TObject *handler;
    if (ttistable(t)) {
      Table *h = hvalue(t);
      // The slot is made first: a present key is assigned whatever the
      // metatable says.
      TObject *slot = luaH_set(L, h, key);
      if (!ttisnil(slot)) {
        *slot = *val;
        return;
      }
      handler = fasttm(L, h->metatable, TM_NEWINDEX);
      if (handler == nullptr) {
        *slot = *val;
        return;
      }
    } else {
      handler = luaT_gettmbyobj(L, t, TM_NEWINDEX);
      if (ttisnil(handler)) luaG_typeerror(L, t, "index");
    }
    if (ttisfunction(handler)) {
      callhandler(L, {handler, t, key, val}, 0);
      return;
    }
    t = handler;  // assign into the handler value instead
  }
  luaG_runerror(L, "loop in settable");
}

// ---------------------------------------------------------------- arithmetic

void luaV_arith(lua_State *L, StkId res, const TObject *b, const TObject *c, TMS op) {
  TObject bnum, cnum;
  const TObject *x = luaV_tonumber(b, &bnum);
  const TObject *y = (x != nullptr) ? luaV_tonumber(c, &cnum) : nullptr;
  if (y == nullptr) {
    if (!trybinaryhandler(L, b, c, res, op)) luaG_aritherror(L, b, c);
    return;
  }
  const lua_Number l = nvalue(x), r = nvalue(y);
  switch (op) {
    case TM_ADD: setnvalue(res, l + r); break;
    case TM_SUB: setnvalue(res, l - r); break;
    case TM_MUL: setnvalue(res, l * r); break;
    case TM_DIV: setnvalue(res, l / r); break;
    case TM_POW: {
      // Operands that only convert to numbers: the global function named
      // like the event computes the power.
      const TObject *power = luaH_getstr(hvalue(gt(L)), G(L)->tmname[TM_POW]);
      if (!ttisfunction(power)) luaG_runerror(L, "`__pow' (`^' operator) is not a function");
      const ptrdiff_t resat = savestack(L, res);
      const TObject *result = handlerresult(L, power, x, y);
      *restorestack(L, resat) = *result;
      break;
    }
    default:
      break;
  }
}

// ---------------------------------------------------------------- order and equality

namespace {

// Collation order of two strings (strcoll); an embedded zero ends a piece,
// and equal pieces are followed by the next ones. A string that runs out
// first is the smaller.
int collate(const TString *a, const TString *b) {
  const char *p = getstr(a);
  const char *q = getstr(b);
  size_t pleft = a->len, qleft = b->len;
  for (;;) {
    const int order = strcoll(p, q);
    if (order != 0) return order;
    const size_t piece = std::strlen(p);  // the same in both
    const bool pdone = piece == pleft, qdone = piece == qleft;
    if (pdone || qdone) return pdone ? (qdone ? 0 : -1) : 1;
    p += piece + 1;
    q += piece + 1;
    pleft -= piece + 1;
    qleft -= piece + 1;
  }
}

// Order event: -1 when the two operands do not share one handler, else
// the truth of its result.
int tryorderhandler(lua_State *L, const TObject *l, const TObject *r, TMS event) {
  const TObject *mine = luaT_gettmbyobj(L, l, event);
  if (ttisnil(mine)) return -1;
  if (!luaO_rawequalObj(mine, luaT_gettmbyobj(L, r, event))) return -1;
  return istrue(handlerresult(L, mine, l, r)) ? 1 : 0;
}

// The __eq handler two metatables share (the same table or raw-equal
// entries); null otherwise.
const TObject *sharedeqhandler(lua_State *L, Table *mta, Table *mtb) {
  const TObject *first = fasttm(L, mta, TM_EQ);
  if (first == nullptr || mta == mtb) return first;
  const TObject *second = fasttm(L, mtb, TM_EQ);
  if (second == nullptr || !luaO_rawequalObj(first, second)) return nullptr;
  return first;
}

}  // namespace

int luaV_lessthan(lua_State *L, const TObject *l, const TObject *r) {
  const int tag = ttype(l);
  if (tag == ttype(r)) {
    if (tag == LUA_TNUMBER) return nvalue(l) < nvalue(r);
    if (tag == LUA_TSTRING) return collate(tsvalue(l), tsvalue(r)) < 0;
    const int answer = tryorderhandler(L, l, r, TM_LT);
    if (answer >= 0) return answer;
  }
  luaG_ordererror(L, l, r);
}

int luaV_lessequal(lua_State *L, const TObject *l, const TObject *r) {
  const int tag = ttype(l);
  if (tag == ttype(r)) {
    if (tag == LUA_TNUMBER) return nvalue(l) <= nvalue(r);
    if (tag == LUA_TSTRING) return collate(tsvalue(l), tsvalue(r)) <= 0;
    int answer = tryorderhandler(L, l, r, TM_LE);
    if (answer >= 0) return answer;
    answer = tryorderhandler(L, r, l, TM_LT);  // l <= r as not (r < l)
    if (answer >= 0) return !answer;
  }
  luaG_ordererror(L, l, r);
}

int luaV_equalval(lua_State *L, const TObject *a, const TObject *b) {
  Table *mta, *mtb;
  switch (ttype(a)) {
    case LUA_TNIL: return 1;
    case LUA_TBOOLEAN: return bvalue(a) == bvalue(b);
    case LUA_TNUMBER: return nvalue(a) == nvalue(b);
    case LUA_TLIGHTUSERDATA: return pvalue(a) == pvalue(b);
    case LUA_TTABLE:
      if (gcvalue(a) == gcvalue(b)) return 1;
      mta = hvalue(a)->metatable;
      mtb = hvalue(b)->metatable;
      break;
    case LUA_TUSERDATA:
      if (gcvalue(a) == gcvalue(b)) return 1;
      mta = uvalue(a)->metatable;
      mtb = uvalue(b)->metatable;
      break;
    default:  // interned strings, functions, threads: the same object or not
      return gcvalue(a) == gcvalue(b);
  }
  const TObject *handler = sharedeqhandler(L, mta, mtb);
  return handler != nullptr && istrue(handlerresult(L, handler, a, b));
}

// ---------------------------------------------------------------- concatenation

namespace {

// The two kinds of text a run of operands is joined into: narrow strings
// (bytes) and wide strings (16-bit units). Numbers convert to either.
struct NarrowText {
  using Unit = char;
  static bool make(lua_State *L, StkId o) { return tostring(L, o); }
  static const Unit *units(const TObject *o) { return svalue(o); }
  static void store(lua_State *L, StkId to, const Unit *text, size_t n) {
    setsvalue2s(to, luaS_newlstr(L, text, n));
  }
};

struct WideText {
  using Unit = lua_WChar;
  static bool make(lua_State *L, StkId o) { return ttiswstring(o) || luaV_towstring(L, o); }
  static const Unit *units(const TObject *o) { return wsvalue(o); }
  static void store(lua_State *L, StkId to, const Unit *text, size_t n) {
    setwsvalue(to, luaS_newlwstr(L, text, n));
  }
};

// Joins the longest run of text operands that ends at top - 1 (at most
// total of them, and at least the last two) into the run's first slot.
// When one of the last two is no text, the concat handler of the pair
// answers instead. Returns how many operands became one.
template <class Text>
int joinrun(lua_State *L, StkId top, int total) {
  StkId lower = top - 2, upper = top - 1;
  if (!Text::make(L, lower) || !Text::make(L, upper)) {
    if (!trybinaryhandler(L, lower, upper, lower, TM_CONCAT)) luaG_concaterror(L, lower, upper);
    return 2;
  }
  if (tsvalue(upper)->len == 0) return 2;  // the lower operand is the answer
  uint64_t length = static_cast<uint64_t>(tsvalue(upper)->len) + tsvalue(lower)->len;
  int run = 2;
  while (run < total && Text::make(L, top - run - 1)) {
    length += tsvalue(top - run - 1)->len;
    ++run;
  }
  if (length > MAXSSIZE) luaG_runerror(L, "string size overflow");
  using Unit = typename Text::Unit;
  // The shared buffer comes from the allocator, aligned for any unit type.
  Unit *joined = reinterpret_cast<Unit *>(
      luaZ_openspace(L, &G(L)->buff, static_cast<size_t>(length) * sizeof(Unit)));
  Unit *out = joined;
  for (StkId piece = top - run; piece < top; ++piece) {
    const size_t n = tsvalue(piece)->len;
    std::memcpy(out, Text::units(piece), n * sizeof(Unit));
    out += n;
  }
  Text::store(L, top - run, joined, static_cast<size_t>(length));
  return run;
}

}  // namespace

void luaV_concat(lua_State *L, int total, int last) {
  // The operand nearest the end that is text of either kind decides.
  bool wide = false;
  for (StkId o = L->base + last; o > L->base + last - total; --o) {
    if (ttisstring(o)) break;
    if (ttiswstring(o)) {
      wide = true;
      break;
    }
  }
  while (total > 1) {
    StkId top = L->base + last + 1;
    const int joined = wide ? joinrun<WideText>(L, top, total) : joinrun<NarrowText>(L, top, total);
    total -= joined - 1;
    last -= joined - 1;
  }
}
