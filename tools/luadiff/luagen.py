#!/usr/bin/env python3
"""Random, deterministic script programs for the engine's differential test.

    luagen.py SEED            writes the program of SEED to standard output

A program is a fixed prelude (helpers that render values the same way on
every interpreter) followed by independent sections, each one `do ... end`
block that prints what it computes. The same seed always gives the same
program. Sections can be dropped one by one (see luadiff.py --reduce), since
none depends on another.

The programs stay inside the language that the engine and the peer
interpreter (lua5.1) share, and avoid what either leaves to the platform or
to chance:
  - no `...`, no `#`, no `%` operator, no `^` (the engine's `^` is an
    exclusive or on numbers), no hexadecimal numerals or hexadecimal text
    (the engine reads 32-bit hexadecimal numerals and refuses hexadecimal
    text in conversions), no `continue` or `break N`, no `\\x` escapes;
  - no gfind/gmatch, select, math.mod/fmod, math.random, collectgarbage,
    string.gsub with a table or with a function that returns nil or false;
  - output through print only; numbers are shown through `show`, which
    spells out inf and nan and shows 0 for -0; tables, functions and
    threads never as addresses; the order of pairs is never printed;
  - sequences handed to the table library have no holes and no field n
    (the older interpreter keeps table sizes apart from the keys);
  - metamethods of binary operators are reached from the left operand (the
    engine asks only the first operand of a value type that is not a table);
    no value other than a table, a string or a function is indexed or
    called, and getmetatable is only compared with a known metatable
    (the engine gives every value a metatable of its type);
  - a numeric for variable is only read inside the body; the condition of
    repeat ... until reads no local of the body;
  - integer conversions of string.format stay within 32 bits, and %q sees
    no carriage return;
  - error messages are printed with ` turned into ' (the two interpreters
    quote names differently); where the texts of the two interpreters
    differ for the same fault, only the failure is printed.

Where the engine keeps the older interpreter's behaviour and the peer does
not, the programs stay clear of it (found by the campaigns):
  - a numeric or generic for variable captured by a closure: one variable
    for the whole loop in the older interpreter, one per turn in the peer
    (closures capture a local copy instead);
  - error() without a value raises "value expected"; assert returns its
    first argument only; table.concat reads a last index of 0 as "to the
    end"; a %1 in a gsub replacement needs a capture of the pattern;
  - argument errors of a function called from pcall itself are named after
    the global that holds it (the peer says '?'), so such calls go through
    a script function; arithmetic on an upvalue does not name it; a
    missing string.format argument and resuming the running coroutine have
    other texts;
  - a constant false on the left of `and` while an earlier `and` of the
    same expression is waiting for its operand, as in
    '(n and 1) or (false and false)': the older code generator sends the
    waiting jump on with the one of the constant, so the expression gives n
    (nil) instead of false. Likewise `not` twice over an `and` or `or`
    ('not (not (none and no))' gives nil): the older compiler keeps the
    value of the inner test on its jump. The chunks of the engine must stay
    those of the older compiler, so the truth values of expressions come
    from variables and `not` takes a variable or a comparison;
  - '- 0' and constant operations that give -0 (see num_expr), and index
    chains of 100 or 101 tables.
"""
import random
import sys

PRELUDE = r'''local function show(v)
  local t = type(v)
  if t == "number" then
    if v ~= v then return "nan" end
    if v == 1/0 then return "inf" end
    if v == -1/0 then return "-inf" end
    if v == 0 then return "0" end
    return tostring(v)
  elseif t == "string" then
    local s = string.gsub((string.gsub(v, "`", "'")), "[%c\"\\\128-\255]",
      function(c) return "\\" .. string.byte(c) end)
    return "\"" .. s .. "\""
  elseif t == "table" then
    local mt = getmetatable(v)
    if type(mt) == "table" and rawget(mt, "__tostring") then return "T<" .. tostring(v) .. ">" end
    return "table"
  elseif t == "nil" or t == "boolean" then
    return tostring(v)
  end
  return t
end
local function msg(e)
  if type(e) == "table" then return "table:" .. show(rawget(e, "code")) end
  return show(e)
end
local function out(label, ok, a, b, c, d, e, f)
  if ok then
    print(label, "ok", show(a), show(b), show(c), show(d), show(e), show(f))
  else
    print(label, "error", msg(a))
  end
end
local function status(label, ok)
  print(label, ok and "ok" or "error")
end
local function keystr(k) return type(k) .. ":" .. show(k) end
local function dump(t)
  local keys = {}
  for k in pairs(t) do table.insert(keys, k) end
  table.sort(keys, function(a, b) return keystr(a) < keystr(b) end)
  local parts = {}
  for i = 1, table.getn(keys) do
    table.insert(parts, keystr(keys[i]) .. "=" .. show(rawget(t, keys[i])))
  end
  return "{" .. table.concat(parts, ",") .. "}"
end
'''

NAMES = ["alpha", "beta", "gamma", "delta", "eps", "zeta", "eta", "theta", "iota", "kappa",
         "lam", "mu", "nu", "xi", "omi", "pi2", "rho", "sigma", "tau", "ups"]

SUBJECT_CHARS = "abcab ABC12390.,;-_()[]%xyz\n\t\0"


def lua_string(s):
    """A Lua string literal of s (decimal escapes for anything unusual)."""
    out = ['"']
    for ch in s:
        c = ord(ch)
        if ch == '"' or ch == '\\':
            out.append('\\' + ch)
        elif ch == '\n':
            out.append('\\n')
        elif ch == '\t':
            out.append('\\t')
        elif 32 <= c < 127:
            out.append(ch)
        else:
            out.append('\\%03d' % c)
    out.append('"')
    return ''.join(out)


def lua_number(x):
    """A literal for a finite number; negative ones in parentheses."""
    if isinstance(x, int) or float(x).is_integer():
        text = str(int(x))
    else:
        text = repr(float(x))
    if text.startswith('-'):
        return '(' + text + ')'
    return text


class Program:
    def __init__(self, seed):
        self.r = random.Random(seed)
        self.uid = 0
        self.sections = []

    # ---- helpers -----------------------------------------------------------
    def fresh(self, prefix):
        self.uid += 1
        return '%s%d' % (prefix, self.uid)

    def label(self, kind):
        return lua_string('%s%d' % (kind, len(self.sections) + 1))

    def pick(self, seq):
        return self.r.choice(seq)

    def chance(self, p):
        return self.r.random() < p

    def small_int(self, lo=-20, hi=20):
        return self.r.randint(lo, hi)

    def number(self):
        kind = self.r.randint(0, 5)
        if kind <= 2:
            return self.r.randint(-50, 50)
        if kind == 3:
            return self.r.randint(-400, 400) / 8.0
        if kind == 4:
            return self.r.choice([0.1, 0.2, 0.3, 1e15, 1e16, 1e-5, 123456789012, 2.5e-3, 7.125])
        return self.r.randint(0, 100000)

    def subject(self, maxlen=24):
        n = self.r.randint(0, maxlen)
        return ''.join(self.r.choice(SUBJECT_CHARS) for _ in range(n))

    # ---- sections ----------------------------------------------------------
    def table_key(self, i, kinds):
        kind = self.pick(kinds)
        if kind == 'str':
            return lua_string('k%d' % i)
        if kind == 'int':
            return str(i)
        if kind == 'neg':
            return '(-%d)' % i
        if kind == 'frac':
            return '%d.5' % i
        return 'true' if i % 2 else 'false'

    def sec_table_fill(self):
        """Tables filled to a level, then written raw and through handlers."""
        r = self.r
        L = []
        lab = self.label('fill')
        level = r.randint(0, 70)
        kinds = r.sample(['str', 'int', 'neg', 'frac', 'bool'], r.randint(1, 3))
        handler = self.pick(['function', 'table', 'none', 'guard'])
        index = self.pick(['function', 'table', 'none'])
        L.append('local log, store = {}, {}')
        L.append('local t = {}')
        L.append('local mt = {}')
        if handler == 'function':
            L.append('mt.__newindex = function(t, k, v) table.insert(log, keystr(k) .. "=" .. show(v)) '
                     'rawset(store, k, v) end')
        elif handler == 'table':
            L.append('mt.__newindex = store')
        elif handler == 'guard':
            L.append('mt.__newindex = function(t, k, v) error("read-only " .. keystr(k), 2) end')
        if index == 'function':
            L.append('mt.__index = function(t, k) table.insert(log, "get " .. keystr(k)) return store[k] end')
        elif index == 'table':
            L.append('mt.__index = store')
        early = self.chance(0.3)
        if early:
            L.append('setmetatable(t, mt)')
        keys = []
        for i in range(1, level + 1):
            k = self.table_key(i, kinds)
            keys.append(k)
            L.append('rawset(t, %s, %d)' % (k, i))
        if not early:
            L.append('setmetatable(t, mt)')
        for n in range(r.randint(3, 25)):
            if keys and self.chance(0.5):
                k = self.pick(keys)
            else:
                k = self.table_key(level + r.randint(1, 40), kinds)
                keys.append(k)
            v = self.pick([str(r.randint(0, 999)), lua_string('s%d' % n), 'true', 'nil'])
            op = r.randint(0, 5)
            if op <= 1:
                L.append('out(%s, pcall(function() t[%s] = %s end))' % (lab, k, v))
            elif op == 2:
                L.append('rawset(t, %s, %s)' % (k, v))
            elif op == 3:
                L.append('print(%s, show(t[%s]), show(rawget(t, %s)))' % (lab, k, k))
            elif op == 4:
                L.append('out(%s, pcall(function() t[%s] = nil end))' % (lab, k))
            else:
                L.append('out(%s, pcall(function() t[%s] = t[%s] end))' % (lab, k, self.pick(keys)))
        L.append('print(%s, table.concat(log, " "))' % lab)
        L.append('print(%s, dump(t))' % lab)
        L.append('print(%s, dump(store))' % lab)
        return L

    def sec_globals(self):
        """Globals of a function whose environment is a guarded table."""
        r = self.r
        lab = self.label('glob')
        n = r.randint(0, 120)
        names = ['g%d_%d' % (self.uid, i) for i in range(n)]
        self.uid += 1
        L = ['local count, seen = 0, {}',
             'local env = setmetatable({}, {__index = function(t, k) return _G[k] end,',
             '  __newindex = function(t, k, v) count = count + 1 table.insert(seen, k) rawset(t, k, v) end})',
             'local f = function()']
        for i, name in enumerate(names):
            L.append('  %s = %d' % (name, i))
            if self.chance(0.2):
                L.append('  %s = %s' % (self.pick(names[:i + 1]), lua_string('again')))
        if names:
            L.append('  return %s' % self.pick(names))
        L.append('end')
        L.append('setfenv(f, env)')
        L.append('out(%s, pcall(f))' % lab)
        L.append('print(%s, count, table.concat(seen, " "))' % lab)
        L.append('print(%s, getfenv(f) == env, rawget(_G, %s))' % (
            lab, lua_string(names[0]) if names else '"none"'))
        return L

    def sec_metamethods(self):
        """An object type with a random set of metamethods, used every way."""
        r = self.r
        lab = self.label('meta')
        L = ['local function V(x) if type(x) == "table" then return rawget(x, "v") end return x end',
             'local mt = {}']
        events = {}
        for ev, body in [('__add', 'V(a) + V(b)'), ('__sub', 'V(a) - V(b)'), ('__mul', 'V(a) * V(b)'),
                         ('__div', 'V(a) / V(b)'), ('__concat', 'tostring(V(a)) .. "&" .. tostring(V(b))'),
                         ('__eq', 'V(a) == V(b)'), ('__lt', 'V(a) < V(b)'), ('__le', 'V(a) <= V(b)')]:
            form = self.pick(['function', 'function', 'none', 'table'])
            events[ev] = form
            if form == 'function':
                L.append('mt.%s = function(a, b) return %s end' % (ev, body))
            elif form == 'table':
                L.append('mt.%s = {}' % ev)
        for ev, line in [('__unm', 'mt.__unm = function(a) return -V(a) end'),
                         ('__tostring', 'mt.__tostring = function(a) return "obj" .. tostring(V(a)) end'),
                         ('__call', 'mt.__call = function(self, x, y) return V(self), x, y end'),
                         ('__index', 'mt.__index = function(t, k) return "idx:" .. tostring(k) end'),
                         ('__metatable', 'mt.__metatable = "locked"')]:
            if self.chance(0.6):
                events[ev] = 'function'
                L.append(line)
        va, vb = r.randint(-9, 9), r.randint(-9, 9)
        L.append('local a = setmetatable({v = %d}, mt)' % va)
        L.append('local b = setmetatable({v = %d}, mt)' % vb)
        other = 'local c = setmetatable({v = %d}, {__eq = mt.__eq, __lt = mt.__lt})' % va
        L.append(other)
        num = r.randint(-5, 5)

        def op(name, expr, exact=True):
            if events.get(name) == 'function' or exact:
                L.append('out(%s, pcall(function() return %s end))' % (lab, expr))
            else:
                L.append('status(%s, pcall(function() return %s end))' % (lab, expr))

        for name, sym in [('__add', '+'), ('__sub', '-'), ('__mul', '*'), ('__div', '/')]:
            op(name, 'a %s b' % sym, False)
            op(name, 'a %s %s' % (sym, lua_number(num)), False)
        op('__concat', 'a .. b', False)
        op('__concat', 'a .. "s"', False)
        op('__concat', 'a .. 7', False)
        if events.get('__unm'):
            op('__unm', '-a')
        for name, expr in [('__eq', 'a == b'), ('__eq', 'a ~= b'), ('__eq', 'a == c'), ('__eq', 'a == a'),
                           ('__lt', 'a < b'), ('__lt', 'b > a'), ('__le', 'a <= b'), ('__le', 'a >= b'),
                           ('__lt', 'a < c')]:
            if name == '__le' and events.get('__le') != 'function':
                # without __le the older rule answers from __lt (not b < a)
                op(name, expr, events.get('__lt') == 'function')
            else:
                op(name, expr, events.get(name) == 'function')
        if events.get('__tostring'):
            L.append('print(%s, tostring(a), tostring(b))' % lab)
        if events.get('__call'):
            L.append('out(%s, pcall(a, 1, "two"))' % lab)
            L.append('out(%s, pcall(function() return b(a) end))' % lab)
        else:
            L.append('status(%s, pcall(a, 1))' % lab)
        if events.get('__index'):
            L.append('print(%s, a.missing, a.v, a[1], b[true])' % lab)
        if events.get('__metatable'):
            L.append('print(%s, getmetatable(a))' % lab)
            L.append('out(%s, pcall(setmetatable, a, {}))' % lab)
        else:
            L.append('print(%s, getmetatable(a) == mt)' % lab)
            L.append('setmetatable(b, nil)')
            L.append('print(%s, getmetatable(b) == mt, rawget(b, "v"))' % lab)
            L.append('status(%s, pcall(function() return b + 1 end))' % lab)
        L.append('status(%s, pcall(function() return a < 1 end))' % lab)
        # Class-like chains: methods found through __index tables.
        depth = r.randint(1, 5)
        L.append('local base = {kind = "base"}')
        L.append('function base.describe(self) return self.kind .. ":" .. tostring(self.v) end')
        L.append('base.__index = base')
        L.append('local cls = base')
        for d in range(depth):
            L.append('do local sub = setmetatable({kind = "k%d"}, cls) sub.__index = sub cls = sub end' % d)
        L.append('local inst = setmetatable({v = %d}, cls)' % r.randint(0, 99))
        L.append('print(%s, inst:describe(), inst.kind, rawget(inst, "kind"))' % lab)
        if self.chance(0.5):
            L.append('inst.kind = "own"')
            L.append('print(%s, inst:describe(), cls.kind)' % lab)
        return L

    def sec_index_chain(self):
        """__index and __newindex chains of tables and functions."""
        r = self.r
        lab = self.label('chain')
        L = ['local log = {}', 'local root = {x = "root-x", [1] = "root-1"}', 'local cur = root']
        if self.chance(0.2):
            # around the limit of 100 handler steps of one lookup
            # (the older interpreter allows one step more: 101 further
            # tables for a lookup and 100 for an assignment, the peer 99)
            n = self.pick([r.randint(90, 99), r.randint(102, 110)])
            L += ['for i = 1, %d do cur = setmetatable({}, {__index = cur, __newindex = cur}) end' % n,
                  'out(%s, pcall(function() return cur.x end))' % lab,
                  'out(%s, pcall(function() return cur.nothing end))' % lab,
                  'out(%s, pcall(function() cur.fresh = 1 return rawget(root, "fresh") end))' % lab]
            return L
        depth = r.randint(1, 12)
        for d in range(depth):
            if self.chance(0.3):
                L.append('do local nxt = cur cur = setmetatable({}, {__index = function(t, k) '
                         'table.insert(log, "f%d") return nxt[k] end, __newindex = nxt}) end' % d)
            else:
                L.append('do local nxt = cur cur = setmetatable({l%d = %d}, {__index = nxt, '
                         '__newindex = nxt}) end' % (d, d))
        L.append('local top = cur')
        for _ in range(r.randint(2, 8)):
            k = self.pick(['x', 'l0', 'l%d' % r.randint(0, depth), 'nope', 'w%d' % r.randint(0, 3)])
            if self.chance(0.5):
                L.append('print(%s, show(top.%s))' % (lab, k))
            else:
                L.append('top.%s = %d' % (k, r.randint(0, 99)))
        L.append('print(%s, table.concat(log, ","), dump(root), dump(top))' % lab)
        return L

    def sec_env(self):
        """setfenv/getfenv on functions, levels and new environments."""
        r = self.r
        lab = self.label('env')
        y = r.randint(0, 50)
        L = ['local e1 = {y = %d, show = show, print = print}' % y,
             'local function mk(bias) return function() return (y or 0) + bias end end',
             'local f = mk(%d)' % r.randint(0, 9),
             'out(%s, pcall(f))' % lab,
             'setfenv(f, e1)',
             'out(%s, pcall(f))' % lab,
             'print(%s, getfenv(f) == e1, getfenv(mk) == getfenv(1), getfenv(0) == _G)' % lab,
             'local function g()',
             '  setfenv(1, {z = %d, print = print, show = show, tostring = tostring})' % r.randint(0, 9),
             '  z = z + 1',
             '  return z, tostring(getfenv)',
             'end',
             'out(%s, pcall(g))' % lab,
             'local function h() return getfenv(2) end',
             'local function caller() local r = h() return r end',
             'setfenv(caller, e1)',
             'print(%s, caller() == e1)' % lab]
        if self.chance(0.5):
            L += ['local cof = function() return y end',
                  'setfenv(cof, e1)',
                  'print(%s, coroutine.resume(coroutine.create(cof)))' % lab]
        L.append('status(%s, pcall(setfenv, f, 5))' % lab)
        return L

    def sec_closures(self):
        r = self.r
        lab = self.label('clos')
        start, step = r.randint(-10, 10), r.randint(-5, 5)
        n = r.randint(1, 12)
        L = ['local function counter(start, step)',
             '  local n = start',
             '  return function() n = n + step return n end, function() return n end, '
             'function(v) n = v end',
             'end',
             'local inc, get, set = counter(%d, %d)' % (start, step)]
        for _ in range(r.randint(1, 5)):
            L.append(self.pick(['inc()', 'set(%d)' % r.randint(0, 50), 'print(%s, get())' % lab]))
        L.append('print(%s, inc(), get())' % lab)
        L += ['local fs = {}',
              'for i = 1, %d do local j, ii = i * %d, i fs[i] = function() return ii + j end end' % (n, r.randint(1, 4)),
              'print(%s, fs[1](), fs[%d]())' % (lab, n),
              'local k, ws = 0, {}',
              'while k < %d do k = k + 1 local c = k * k ws[k] = function(d) c = c + d return c end end' % n,
              'print(%s, ws[1](1), ws[1](1), ws[%d](0))' % (lab, n),
              'local function outer(a)',
              '  local b = a * 2',
              '  return function(c)',
              '    local d = c + b',
              '    return function() a = a + 1 b = b + d return a + b + c + d end',
              '  end',
              'end',
              'local mid = outer(%d)' % r.randint(0, 9),
              'local in1, in2 = mid(1), mid(2)',
              'print(%s, in1(), in2(), in1(), in2())' % lab]
        if self.chance(0.5):
            L += ['local acc = {}',
                  'for _, w in ipairs({"a", "b", "c"}) do local w2 = w acc[w] = function(s) return w2 .. s end end',
                  'print(%s, acc.a("1"), acc.c("3"))' % lab]
        return L

    def sec_coroutines(self):
        r = self.r
        lab = self.label('co')
        a, b = r.randint(0, 9), r.randint(0, 9)
        fail = self.pick(['none', 'string', 'table', 'number', 'nil'])
        raiser = {'none': '', 'string': 'if y > 100 then error("big " .. y) end',
                 'table': 'if y > 100 then error({code = y}) end',
                 'number': 'if y > 100 then error(y) end', 'nil': 'if y > 100 then error(nil) end'}[fail]
        L = ['local co = coroutine.create(function(a, b)',
             '  local x = coroutine.yield(a + b, a, b, "three")',
             '  local y, z = coroutine.yield(x * 2)',
             '  ' + raiser,
             '  return y + (z or 0), "done"',
             'end)',
             'print(%s, coroutine.status(co))' % lab,
             'out(%s, coroutine.resume(co, %d, %d))' % (lab, a, b),
             'out(%s, coroutine.resume(co, %d))' % (lab, r.randint(0, 9)),
             'print(%s, coroutine.status(co))' % lab,
             'out(%s, coroutine.resume(co, %d, %d))' % (lab, self.pick([1, 200]), r.randint(0, 9)),
             'print(%s, coroutine.status(co))' % lab,
             'out(%s, coroutine.resume(co))' % lab]
        n = r.randint(0, 8)
        L += ['local gen = coroutine.wrap(function(n) for i = 1, n do coroutine.yield(i * i) end return "end" end)',
              'local parts = {}',
              'table.insert(parts, tostring(gen(%d)))' % n]
        for _ in range(n):
            L.append('table.insert(parts, tostring(gen()))')
        L.append('print(%s, table.concat(parts, " "))' % lab)
        L.append('out(%s, pcall(gen))' % lab)
        L += ['local inner = coroutine.create(function() '
              'local ok, e = pcall(coroutine.yield, 1) return ok, e end)',
              'out(%s, coroutine.resume(inner))' % lab,
              'local me',
              'me = coroutine.create(function() return coroutine.status(me), coroutine.resume(me) end)',
              'status(%s, coroutine.resume(me))' % lab,
              'out(%s, pcall(coroutine.resume, 42))' % lab,
              'local deep = coroutine.wrap(function(x) for i = 1, 3 do x = coroutine.yield(x + i) end '
              'error("deep " .. x, %d) end)' % self.pick([0, 1, 2]),
              'out(%s, pcall(deep, 1))' % lab,
              'out(%s, pcall(deep, 10))' % lab,
              'out(%s, pcall(deep, 20))' % lab,
              'out(%s, pcall(deep, 30))' % lab]
        if self.chance(0.5):
            L += ['local mtco = setmetatable({}, {__index = function(t, k) return coroutine.yield(k) end})',
                  'local yc = coroutine.create(function() return mtco.field end)',
                  'status(%s, coroutine.resume(yc))' % lab]
        return L

    def pattern_item(self, depth, ncap):
        r = self.r
        kind = r.randint(0, 11)
        if kind <= 2:
            c = self.pick('abcABC12 .,-_xyz')
            if c in '.-':
                return '%' + c, ncap
            return c, ncap
        if kind == 3:
            return '.', ncap
        if kind == 4:
            return '%' + self.pick('adlsuwxpczADLSUWXPZ'), ncap
        if kind == 5:
            inner = ''.join(self.pick(['a', 'b', 'x', '1', '%d', '%a', '_', ' ', 'a-c', 'A-Z', '%s', '.', ']'])
                            for _ in range(r.randint(1, 3)))
            if inner.startswith(']'):
                inner = inner[1:] or 'a'
            return '[' + ('^' if self.chance(0.3) else '') + inner + ']', ncap
        if kind == 6 and depth < 2 and ncap < 6:
            body, ncap2 = self.pattern(depth + 1, ncap + 1, r.randint(1, 3))
            return '(' + body + ')', ncap2
        if kind == 7 and ncap < 6:
            return '()', ncap + 1
        if kind == 8:
            return '%b' + self.pick(['()', '[]', 'ab', 'xy']), ncap
        if kind == 9:
            return '%f[' + self.pick(['%w', '%a', 'a-z', '%s', '%d']) + ']', ncap
        if kind == 10 and ncap > 0:
            return '%' + str(r.randint(1, ncap)), ncap
        return self.pick('abc'), ncap

    def pattern(self, depth=0, ncap=0, items=None):
        r = self.r
        parts = []
        for _ in range(items if items is not None else r.randint(1, 6)):
            item, ncap = self.pattern_item(depth, ncap)
            if not item.startswith(('(', '%b', '%f', '%1', '%2', '%3', '%4', '%5', '%6')) and self.chance(0.35):
                item += self.pick('*+-?')
            parts.append(item)
        return ''.join(parts), ncap

    def sec_patterns(self):
        r = self.r
        lab = self.label('pat')
        L = []
        for _ in range(r.randint(3, 10)):
            s = self.subject()
            p, ncap = self.pattern()
            if self.chance(0.2):
                p = '^' + p
            if self.chance(0.15):
                p = p + '$'
            if self.chance(0.05):
                p, ncap = self.pick(['%', '[a', '(a', 'a)', '%b', '%f', '%ba', '[%', '(()']), 0
            sl, pl = lua_string(s), lua_string(p)
            form = r.randint(0, 5)
            if form <= 1:
                init = '' if self.chance(0.6) else ', %d' % r.randint(-8, 30)
                L.append('out(%s, pcall(string.find, %s, %s%s))' % (lab, sl, pl, init))
            elif form == 2:
                # %N names a capture of the pattern (the older interpreter has
                # no whole-match %1 for a pattern without captures)
                forms = ['[%%]', '-', '']
                if ncap >= 1:
                    forms += ['<%1>', '%1%1']
                if ncap >= 2:
                    forms += ['x%2y']
                repl = lua_string(self.pick(forms))
                n = '' if self.chance(0.7) else ', %d' % r.randint(0, 4)
                L.append('out(%s, pcall(string.gsub, %s, %s, %s%s))' % (lab, sl, pl, repl, n))
            elif form == 3:
                L.append('out(%s, pcall(string.gsub, %s, %s, function(a, b) '
                         'return "{" .. tostring(a) .. "|" .. tostring(b) .. "}" end))' % (lab, sl, pl))
            elif form == 4:
                L.append('out(%s, pcall(string.find, %s, %s, %d, true))' % (
                    lab, sl, lua_string(s[r.randint(0, len(s)):][:r.randint(0, 3)]), r.randint(1, 5)))
            else:
                i, j = r.randint(-12, 12), r.randint(-12, 12)
                L.append('print(%s, show(string.sub(%s, %d, %d)), string.len(%s), show(string.upper(%s)), '
                         'show(string.lower(%s)))' % (lab, sl, i, j, sl, sl, sl))
                L.append('print(%s, string.byte(%s, %d), show(string.rep(%s, %d)), show(string.char(%s)))' % (
                    lab, sl, r.randint(-3, 8), lua_string(s[:3]), r.randint(-1, 4),
                    ', '.join(str(r.randint(32, 126)) for _ in range(r.randint(0, 4)))))
                L.append('print(%s, show((%s):upper()), (%s):len())' % (lab, sl, sl))
        return L

    def format_spec(self):
        r = self.r
        conv = self.pick('ddiouxXceEfgGqs%')
        if conv == '%':
            return '%%', None
        flags = ''.join(sorted(set(self.pick(['', '', '-', '+', ' ', '#', '0']) for _ in range(2))))
        if conv in 'cqs':
            flags = flags.replace('0', '').replace('#', '').replace('+', '').replace(' ', '')
        if conv == 'q':
            flags, width, prec = '', '', ''
        else:
            width = str(r.randint(1, 20)) if self.chance(0.5) else ''
            prec = '.' + str(r.randint(0, 10)) if self.chance(0.4) and conv not in 'c' else ''
        if conv in 'di':
            arg = str(r.randint(-100000, 100000))
        elif conv in 'ouxX':
            arg = str(r.randint(0, 2 ** 31 - 1))
        elif conv == 'c':
            arg = str(r.randint(32, 126))
        elif conv in 'eEfgG':
            arg = lua_number(self.number())
        elif conv == 'q':
            arg = lua_string(self.subject(12).replace('\r', ''))
        else:
            arg = self.pick([lua_string(self.subject(10)), str(r.randint(-99, 99))])
        return '%' + flags + width + prec + conv, arg

    def sec_format(self):
        r = self.r
        lab = self.label('fmt')
        L = []
        for _ in range(r.randint(2, 8)):
            specs, args = [], []
            for _ in range(r.randint(1, 4)):
                spec, arg = self.format_spec()
                specs.append(self.pick(['', 'a', ' ', '|', '=']) + spec)
                if arg is not None:
                    args.append(arg)
            fmt = lua_string(''.join(specs))
            report = 'out'
            if self.chance(0.1) and args:
                args.pop()  # one argument too few: the texts differ, the failure not
                report = 'status'
            L.append('%s(%s, pcall(string.format, %s))' % (report, lab, ', '.join([fmt] + args)))
        return L

    def sec_convert(self):
        r = self.r
        lab = self.label('conv')
        texts = ['12', ' 12 ', '1e3', '-4.5', '.5', '5.', '1e', 'abc', '', ' ', '+7', '3.25e-2',
                 '1 2', '0012', '-0.0', '99999999999', '7e+2', '- 1', '1..2', '\t8\n', '1e400', '-1e400',
                 '12a', '1e-400', '.', 'e5', '5e']
        L = []
        for t in r.sample(texts, r.randint(3, 8)):
            L.append('print(%s, show(tonumber(%s)))' % (lab, lua_string(t)))
        for _ in range(r.randint(1, 6)):
            base = r.randint(2, 36)
            digits = '0123456789abcdefghijklmnopqrstuvwxyz'
            s = ''.join(self.pick(digits[:base + (1 if self.chance(0.2) else 0)]) for _ in range(r.randint(0, 6)))
            if self.chance(0.3):
                s = s.upper()
            if self.chance(0.2):
                s = ' ' + s + ' '
            L.append('print(%s, show(tonumber(%s, %d)))' % (lab, lua_string(s), base))
        for _ in range(r.randint(2, 6)):
            L.append('print(%s, tostring(%s), tostring(%s .. ""))' % (
                lab, lua_number(self.number()), lua_number(self.number())))
        L.append('print(%s, tostring(nil), tostring(true), tostring(false), tostring("x"))' % lab)
        L.append('status(%s, pcall(tonumber, "10", 99))' % lab)
        return L

    def sec_coercion(self):
        r = self.r
        lab = self.label('coer')
        nums = ['"10"', '" 6 "', '"2.5"', '"1e2"', '"-3"', '".5"']
        L = []
        for _ in range(r.randint(3, 8)):
            a = self.pick(nums + [lua_number(self.number())])
            b = self.pick(nums + [lua_number(self.number())])
            op = self.pick(['+', '-', '*', '/'])
            L.append('out(%s, pcall(function() return %s %s %s end))' % (lab, a, op, b))
        for _ in range(r.randint(1, 4)):
            L.append('print(%s, show(%s .. %s))' % (
                lab, lua_number(self.number()), self.pick([lua_number(self.number()), '""', '"x"'])))
        L.append('print(%s, "10" < "9", 10 < 9, "10" == 10, "abc" < "abd", "" < "a")' % lab)
        L.append('print(%s, "a\\0b" < "a\\0c", "a\\0" < "a", "a" < "a\\0", "a\\0b" <= "a\\0b", '
                 'string.len("a\\0b"))' % lab)
        L.append('print(%s, show(string.rep(5, 2)), string.len(12345), show(string.sub(98765, 2, 3)))' % lab)
        L.append('out(%s, pcall(function() return "abc" + 1 end))' % lab)
        L.append('out(%s, pcall(function() return {} .. "x" end))' % lab)
        L.append('out(%s, pcall(function() return 1 < "2" end))' % lab)
        L.append('out(%s, pcall(function() return "a" < 1 end))' % lab)
        L.append('out(%s, pcall(function() return {} < {} end))' % lab)
        return L

    def sec_errors(self):
        r = self.r
        lab = self.label('err')
        L = ['local function raise(level, v) error(v, level) end',
             'local function mid(level, v) raise(level, v) return "unreached" end',
             'local function top(level, v) local r = mid(level, v) return r end']
        for _ in range(r.randint(3, 8)):
            level = r.randint(0, 4)
            v = self.pick(['"msg"', '42', '{code = 7}', 'nil', 'true', '"x" .. 1'])
            L.append('out(%s, pcall(top, %d, %s))' % (lab, level, v))
        L += ['out(%s, pcall(error, "plain", 0))' % lab,
              'out(%s, pcall(assert, false, "assert text"))' % lab,
              'out(%s, pcall(assert, nil))' % lab,
              'out(%s, pcall(assert, 1))' % lab,
              'out(%s, xpcall(function() error("in xpcall") end, function(m) return "H:" .. msg(m) end))' % lab,
              'out(%s, xpcall(function() return 1, 2 end, function(m) return m end))' % lab,
              'out(%s, pcall(function() local ok, e = pcall(error, "inner") error(e, 0) end))' % lab,
              'out(%s, pcall(function() local x x.y = 1 end))' % lab,
              'out(%s, pcall(function() local x return x.y.z end))' % lab,
              'out(%s, pcall(function() return undefined_global_fn() end))' % lab,
              'out(%s, pcall(function() local t = {} return t.f() end))' % lab,
              'out(%s, pcall(function() local t = {} t:m() end))' % lab,
              'out(%s, pcall(function() return nil .. "x" end))' % lab,
              'out(%s, pcall(function() return -{} end))' % lab,
              'status(%s, pcall((function() local up return function() return up + 1 end end)()))' % lab,
              'out(%s, pcall(function() local s = "a" return s.x.y end))' % lab,
              'out(%s, pcall(function() return string.sub() end))' % lab,
              'out(%s, pcall(function() return string.rep("x", "y") end))' % lab,
              'out(%s, pcall(function() return setmetatable(1, {}) end))' % lab,
              'out(%s, pcall(function() local t = setmetatable({}, {__index = function(t, k) '
              'error("no field " .. k) end}) return t.abc end))' % lab,
              'out(%s, pcall(loadstring, "x = = 1"))' % lab,
              'out(%s, loadstring("return 1 +"))' % lab,
              'out(%s, pcall(loadstring("error(\\"chunk\\", 1)", "=chunkname")))' % lab,
              'out(%s, pcall(loadstring("local a = {} return a.b.c", "named")))' % lab]
        return L

    def sec_tablelib(self):
        r = self.r
        lab = self.label('tlib')
        n = r.randint(0, 30)
        strings = self.chance(0.4)
        if strings:
            items = [lua_string(self.pick(['a', 'b', 'c', 'ab', 'ba', 'z', '10', '9', ''])) for _ in range(n)]
        else:
            items = [str(r.randint(-20, 20)) for _ in range(n)]
        L = ['local t = {%s}' % ', '.join(items), 'local function seq(t) local p = {} '
             'for i = 1, table.getn(t) do p[i] = tostring(t[i]) end return table.concat(p, " ") end']
        size = n
        for _ in range(r.randint(2, 12)):
            op = r.randint(0, 6)
            if op == 0:
                L.append('table.insert(t, %s)' % (lua_string('s') if strings else str(r.randint(0, 9))))
                size += 1
            elif op == 1:
                pos = r.randint(1, size + 1)
                L.append('table.insert(t, %d, %s)' % (pos, lua_string('p') if strings else str(r.randint(0, 9))))
                size += 1
            elif op == 2:
                if size > 0 and self.chance(0.7):
                    L.append('print(%s, show(table.remove(t, %d)))' % (lab, r.randint(1, size)))
                else:
                    L.append('print(%s, show(table.remove(t)))' % lab)
                size = max(0, size - 1)
            elif op == 3:
                cmp = self.pick(['', ', function(a, b) return a > b end'])
                L.append('table.sort(t%s)' % cmp)
            elif op == 4:
                # (the older library reads a last index of 0 as "to the end")
                sep = lua_string(self.pick([',', '', '--']))
                if size > 0 and self.chance(0.7):
                    i, j = r.randint(1, size + 1), r.randint(1, size)
                    L.append('out(%s, pcall(table.concat, t, %s, %d, %d))' % (lab, sep, i, j))
                else:
                    L.append('out(%s, pcall(table.concat, t, %s))' % (lab, sep))
            elif op == 5:
                L.append('print(%s, table.getn(t), seq(t))' % lab)
            else:
                L.append('print(%s, show(t[1]), show(t[%d]))' % (lab, max(1, size)))
        L.append('print(%s, table.getn(t), seq(t))' % lab)
        # Ties under a comparator: the order of equal elements follows the
        # sorting algorithm itself.
        m = r.randint(0, 40)
        recs = ', '.join('{k = %d, id = %d}' % (r.randint(0, 5), i) for i in range(m))
        L.append('local recs = {%s}' % recs)
        L.append('table.sort(recs, function(a, b) return a.k < b.k end)')
        L.append('do local p = {} for i = 1, table.getn(recs) do p[i] = recs[i].k .. "/" .. recs[i].id end '
                 'print(%s, table.concat(p, " ")) end' % lab)
        L.append('print(%s, unpack({1, "two", 3}))' % lab)
        L.append('table.foreachi({"x", "y"}, function(i, v) print(%s, i, v) end)' % lab)
        L.append('status(%s, pcall(table.concat, {1, {}, 3}))' % lab)
        L.append('out(%s, pcall(table.sort, {3, "a", 1}))' % lab)
        return L

    def sec_recursion(self):
        r = self.r
        lab = self.label('rec')
        d = r.randint(10, 3000)
        L = ['local function sum(n) if n == 0 then return 0 end return n + sum(n - 1) end',
             'print(%s, sum(%d))' % (lab, d),
             'local even, odd',
             'function even(n) if n == 0 then return true end return odd(n - 1) end',
             'function odd(n) if n == 0 then return false end return even(n - 1) end',
             'print(%s, even(%d), odd(%d))' % (lab, r.randint(0, 1500), r.randint(0, 1500)),
             'local function tail(n, acc) if n == 0 then return acc end return tail(n - 1, acc + 1) end',
             'print(%s, tail(%d, 0))' % (lab, r.randint(0, 20000)),
             'local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end',
             'print(%s, fib(%d))' % (lab, r.randint(0, 16)),
             'local function nest(n) if n == 0 then return "bottom" end '
             'local ok, v = pcall(nest, n - 1) return v end',
             'print(%s, nest(%d))' % (lab, r.randint(0, 120)),
             'local function forever(n) return 1 + forever(n + 1) end',
             'status(%s, pcall(forever, 0))' % lab]
        if self.chance(0.5):
            L += ['local deep = {}',
                  'local node = deep',
                  'for i = 1, %d do local nxt = {} setmetatable(node, {__index = function(t, k) '
                  'return nxt[k] end}) node = nxt end' % r.randint(1, 60),
                  'node.leaf = "found"',
                  'print(%s, deep.leaf)' % lab]
        return L

    def num_expr(self, vars_, depth):
        r = self.r
        if depth <= 0 or self.chance(0.3):
            if vars_ and self.chance(0.6):
                return self.pick(vars_)
            literal = lua_number(self.number())
            # No zero constant: the peer folds constant operations such as
            # '(-35) * 0' while compiling, and the -0 it makes turns into +0
            # (or the other way round) in its table of constants; the engine
            # computes them when the code runs.
            return '1' if literal == '0' else literal
        kind = r.randint(0, 6)
        if kind <= 3:
            return '(%s %s %s)' % (self.num_expr(vars_, depth - 1), self.pick('+-*/'),
                                   self.num_expr(vars_, depth - 1))
        if kind == 4:
            inner = self.num_expr(vars_, depth - 1)
            if inner == '0':
                # '- 0' is +0 in the older compiler (the constant 0 is found
                # first) and -0 in the peer, which then shows 0 as -0 in the
                # rest of the function
                inner = '1'
            return '(- %s)' % inner
        if kind == 5:
            return '(%s and %s or %s)' % (self.bool_expr(vars_, depth - 1), self.num_expr(vars_, depth - 1),
                                          self.num_expr(vars_, depth - 1))
        return 'math.floor(%s)' % self.num_expr(vars_, depth - 1)

    def bool_expr(self, vars_, depth):
        r = self.r
        kind = r.randint(0, 4)
        if depth <= 0 or kind == 0:
            # Truth values come from variables: the older code generator
            # lets a pending jump escape through a constant false on the
            # left of `and` (see the module's notes).
            return self.pick(['yes', 'no', 'none'])
        if kind <= 2:
            return '(%s %s %s)' % (self.num_expr(vars_, depth - 1), self.pick(['<', '<=', '>', '>=', '==', '~=']),
                                   self.num_expr(vars_, depth - 1))
        if kind == 3:
            # `not` over a leaf or a comparison only (see the module's notes)
            if self.chance(0.5):
                return '(not %s)' % self.pick(['yes', 'no', 'none'])
            return '(not (%s %s %s))' % (self.num_expr(vars_, depth - 1), self.pick(['<', '<=', '==', '~=']),
                                         self.num_expr(vars_, depth - 1))
        return '(%s %s %s)' % (self.bool_expr(vars_, depth - 1), self.pick(['and', 'or']),
                               self.bool_expr(vars_, depth - 1))

    def sec_expressions(self):
        r = self.r
        lab = self.label('expr')
        names = r.sample(NAMES, r.randint(1, 5))
        L = ['local %s = %s' % (', '.join(names), ', '.join(lua_number(self.number()) for _ in names)),
             'local yes, no, none = true, false, nil']
        for _ in range(r.randint(3, 10)):
            if self.chance(0.3):
                L.append('%s = %s' % (self.pick(names), self.num_expr(names, 3)))
            elif self.chance(0.3):
                L.append('print(%s, show(%s))' % (lab, self.bool_expr(names, 3)))
            else:
                L.append('print(%s, show(%s))' % (lab, self.num_expr(names, 4)))
        L.append('print(%s, 2 + 3 * 4, (2 + 3) * 4, -2 * -3, 1 .. 2 .. 3, "a" .. "b" == "ab", '
                 'not nil == true, 1 < 2 == true, 7 - 3 - 1, 64 / 4 / 2)' % lab)
        L.append('print(%s, 1 and 2, nil and 1, false or "d", nil or false, 1 or error("no"))' % lab)
        return L

    def sec_control(self):
        r = self.r
        lab = self.label('loop')
        a, b = r.randint(-10, 10), r.randint(-10, 20)
        step = self.pick([1, 2, 3, -1, -2, 0.5, -0.25, 1.5])
        L = ['local sum, count = 0, 0',
             'for i = %s, %s, %s do sum = sum + i count = count + 1 end' % (
                 lua_number(a), lua_number(b), lua_number(step)),
             'print(%s, show(sum), count)' % lab,
             'local i, acc = 0, {}',
             'while true do i = i + 1 if i > %d then break end '
             'if i / 2 == math.floor(i / 2) then table.insert(acc, i) end end' % r.randint(0, 20),
             'print(%s, table.concat(acc, ","))' % lab,
             'local n = 0',
             'repeat n = n + %d until n >= %d' % (r.randint(1, 5), r.randint(-5, 30)),
             'print(%s, n)' % lab,
             'local found',
             'for x = 1, %d do for y = 1, %d do if x * y == %d then found = x .. "*" .. y break end end '
             'if found then break end end' % (r.randint(1, 9), r.randint(1, 9), r.randint(1, 30)),
             'print(%s, found)' % lab,
             'local tot, keys = 0, 0',
             'for k, v in pairs({%s}) do tot = tot + v keys = keys + 1 end' % ', '.join(
                 '%s = %d' % (self.pick(NAMES), r.randint(0, 99)) for _ in range(r.randint(0, 8))),
             'print(%s, tot, keys)' % lab,
             'local list = {}',
             'for idx, v in ipairs({%s}) do list[idx] = v * 2 end' % ', '.join(
                 str(r.randint(0, 9)) for _ in range(r.randint(0, 8))),
             'print(%s, table.concat(list, "+"))' % lab,
             'local ks = 0',
             'for k, v in next, {10, 20, 30} do ks = ks + k * v end',
             'print(%s, ks)' % lab]
        v = r.randint(-3, 3)
        L += ['local branch',
              'if %d < 0 then branch = "neg" elseif %d == 0 then branch = "zero" else branch = "pos" end' % (v, v),
              'print(%s, branch)' % lab]
        return L

    def sec_strings(self):
        r = self.r
        lab = self.label('str')
        L = ['local long = [[',
             'line one',
             '  "quoted" and \\backslash',
             ']]',
             'print(%s, show(long), string.len(long))' % lab,
             'print(%s, show("tab\\tnew\\nline\\\\\\"q\\" \\65\\066\\0677"))' % lab,
             "print(%s, show('single \"dq\" \\''))" % lab]
        parts = [lua_string(self.subject(8)) for _ in range(r.randint(2, 6))]
        L.append('print(%s, show(%s))' % (lab, ' .. '.join(parts)))
        L.append('print(%s, show(string.format("%%s=%%d", "k", 3) .. string.rep("ab", 3, nil)))' % lab)
        return L

    def sec_constructors(self):
        """Table constructors of every size (lists are stored in groups)."""
        r = self.r
        lab = self.label('cons')
        n = r.randint(0, 120)
        items = []
        for i in range(n):
            kind = r.randint(0, 9)
            if kind == 0:
                items.append('%s = %d' % (self.pick(NAMES), i))
            elif kind == 1:
                items.append('[%s] = %d' % (self.pick(['"k%d"' % i, str(-i), '%d.5' % i, 'true']), i))
            else:
                items.append(str(r.randint(-99, 99)))
        tail = self.pick(['', 'three()', 'three(), 0', '(three())'])
        if tail:
            items.append(tail)
        sep = self.pick([', ', '; '])
        L = ['local function three() return 7, 8, 9 end',
             'local t = {%s}' % sep.join(items),
             'local sum, count = 0, 0',
             'for i = 1, table.getn(t) do sum = sum + t[i] count = count + 1 end',
             'print(%s, table.getn(t), sum, count)' % lab,
             'print(%s, dump(t))' % lab,
             'local nested = {{1, {2, {3}}}, x = {y = {z = "deep"}}}',
             'print(%s, nested[1][2][2][1], nested.x.y.z, table.getn(nested))' % lab]
        return L

    def sec_traverse(self):
        """Traversal with next while the visited entries change."""
        r = self.r
        lab = self.label('trav')
        n = r.randint(0, 60)
        L = ['local t = {}',
             'for i = 1, %d do t["k" .. i] = i t[i * %d] = i end' % (n, r.randint(1, 3)),
             'local sum, visits = 0, 0',
             'for k, v in pairs(t) do',
             '  visits = visits + 1 sum = sum + v',
             '  if type(k) == "string" then t[k] = v * 2 %s end' % self.pick(['', 'else t[k] = nil']),
             'end',
             'print(%s, visits, sum)' % lab,
             'local after = 0',
             'for k, v in pairs(t) do after = after + v end',
             'print(%s, after, next({}), rawequal(t, t), rawequal(t, {}))' % lab]
        for _ in range(r.randint(0, 3)):
            L.append('t["k" .. %d] = nil' % r.randint(1, n + 1))
            L.append('t.extra%d = %d' % (r.randint(0, 3), r.randint(0, 9)))
        L.append('print(%s, dump(t))' % lab)
        return L

    def sec_calls(self):
        """Calls: missing and extra arguments, multiple results, methods."""
        r = self.r
        lab = self.label('call')
        L = ['local function many(a, b, c, d, e) return e, d, c, b, a end',
             'local function three() return 1, 2, 3 end',
             'local function none() end',
             'print(%s, many(1, 2, 3, 4, 5, 6), (many(1, 2)))' % lab,
             'print(%s, three(), three())' % lab,
             'do local t = {three(), three()} print(%s, t[1], t[4], table.getn(t)) end' % lab,
             'local a, b, c, d = three()',
             'print(%s, a, b, c, d, none())' % lab,
             'local x, y = none(), 5',
             'print(%s, x, y, (three()))' % lab,
             'local obj = {n = %d}' % r.randint(0, 9),
             'function obj:add(k) self.n = self.n + k return self end',
             'function obj.get(self) return self.n end',
             'print(%s, obj:add(1):add(%d):get(), obj.get(obj))' % (lab, r.randint(0, 9)),
             'local s = %s' % lua_string(self.subject(10)),
             'print(%s, show(s:sub(2, 4)), s:len(), show(s:rep(2)), show(("x"):rep(3, nil)))' % lab,
             'print(%s, unpack({1, 2, 3, 4, 5}))' % lab,
             'local function sum(t) local s = 0 for i = 1, table.getn(t) do s = s + t[i] end return s end',
             'print(%s, sum({three(), three(), three()}))' % lab]
        return L

    def sec_concat(self):
        """Concatenation of many operands and long strings."""
        r = self.r
        lab = self.label('cat')
        parts = []
        for _ in range(r.randint(2, 60)):
            parts.append(self.pick([lua_string(self.subject(6)), str(r.randint(-99, 99)),
                                    lua_number(self.number()), 'w']))
        n = r.randint(0, 5000)
        L = ['local w = "w"',
             'local s = %s' % ' .. '.join(parts),
             'print(%s, show(s), string.len(s))' % lab,
             'local long = string.rep(%s, %d)' % (lua_string(self.subject(5) or 'ab'), n),
             'print(%s, string.len(long), show(string.sub(long, -7)), show(string.sub(long, 1, 5)))' % lab,
             'local big = {}',
             'for i = 1, %d do big[i] = tostring(i) end' % r.randint(0, 400),
             'local joined = table.concat(big, ",")',
             'print(%s, string.len(joined), show(string.sub(joined, -20)))' % lab,
             'print(%s, show(string.format("%%s|%%5s|%%-5s|%%.3s", long, "ab", "cd", "efghij")))' % lab
             if n < 100 else 'print(%s, string.len(string.format("%%s", long)))' % lab]
        return L

    SECTIONS = ['sec_table_fill', 'sec_table_fill', 'sec_globals', 'sec_metamethods', 'sec_index_chain',
                'sec_env', 'sec_closures', 'sec_coroutines', 'sec_patterns', 'sec_patterns', 'sec_format',
                'sec_convert', 'sec_coercion', 'sec_errors', 'sec_tablelib', 'sec_recursion',
                'sec_expressions', 'sec_control', 'sec_strings', 'sec_constructors', 'sec_traverse',
                'sec_calls', 'sec_concat']

    def build(self, count=None):
        r = self.r
        count = count if count is not None else r.randint(3, 8)
        for _ in range(count):
            name = self.pick(self.SECTIONS)
            lines = getattr(self, name)()
            self.sections.append((name, ['do'] + ['  ' + l for l in lines] + ['end']))
        return self.sections


def sections(seed):
    """The sections of the program of seed: a list of (kind, lines)."""
    return Program(seed).build()


def render(secs):
    text = [PRELUDE]
    for _, lines in secs:
        text.extend(lines)
    return '\n'.join(text) + '\n'


def program(seed):
    return render(sections(seed))


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.stderr.write('usage: luagen.py SEED\n')
        sys.exit(2)
    sys.stdout.write(program(int(sys.argv[1])))
