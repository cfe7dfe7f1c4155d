// Table library: sizes through "n", the weak sizes table and counting;
// insert, remove, concat (with its wide-string check), foreach, foreachi and
// sort with its order-function check.
#include "tests/framework/script/lua/LibTestUtil.h"

namespace {

using libtest::EvalCase;

class TableLibTest : public libtest::LibTest {};

TEST_F(TableLibTest, Sizes) {
  const EvalCase cases[] = {
      {"table.getn({n = 5})", "5"},
      {"table.getn({n = 5, 1, 2, 3, 4, 5, 6, 7})", "5"},
      {"table.getn({1, 2, 3})", "3"},
      {"table.getn({1, 2, nil, 4})", "2"},
      {"table.getn({})", "0"},
      {"table.getn({n = '3'})", "3"},       // a numeric string counts as a number
      {"table.getn({n = -1, 1, 2})", "2"},  // a negative n is ignored
      {"table.getn({n = 'x', 1})", "1"},
      {"(function() local t = {} table.setn(t, 10) return table.getn(t), rawget(t, 'n') end)()", "10, nil"},
      {"(function() local t = {n = 1} table.setn(t, 4) return t.n end)()", "4"},
      {"table.getn()", "error: [string \"test\"]:1: bad argument #1 to `getn' (table expected, got no value)"},
      {"table.setn({})", "error: [string \"test\"]:1: bad argument #2 to `setn' (number expected, got no value)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(TableLibTest, InsertAndRemoveKeepTheSizeInTheSizesTable) {
  const EvalCase cases[] = {
      {"(function() local t = {} table.insert(t, 'a') table.insert(t, 'b') table.insert(t, 1, 'c') "
       "return table.concat(t, ','), table.getn(t), rawget(t, 'n') end)()",
       "c,a,b, 3, nil"},
      {"(function() local t = {1, 2, 3} local x = table.remove(t) return x, table.getn(t), t[3] end)()",
       "3, 2, nil"},
      {"(function() local t = {1, 2, 3} local x = table.remove(t, 1) return x, table.concat(t, ',') end)()",
       "1, 2,3"},
      // The size survives a hole: it is recorded, not counted.
      {"(function() local t = {1, 2, 3} table.remove(t, 1) t[1] = nil return table.getn(t) end)()", "2"},
      {"(function() local t = {} table.insert(t, 5, 'x') return table.getn(t), t[5] end)()", "5, x"},
      {"(function() local t = {n = 0} table.insert(t, 'x') return t.n, t[1] end)()", "1, x"},
      {"table.remove({})", ""},
      {"table.insert({})", "error: [string \"test\"]:1: bad argument #2 to `insert' (number expected, got no value)"},
      {"table.insert(1, 2)", "error: [string \"test\"]:1: bad argument #1 to `insert' (table expected, got number)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

// Positions far outside the table's range move the same slots the
// slot-by-slot walk would, at once, and a size past the int range is an
// error, not a wrapped count.
TEST_F(TableLibTest, PositionsFarOutsideTheRange) {
  const EvalCase cases[] = {
      // 2147483648 converts to INT_MIN like -2147483648.
      {"(function() local t = {} table.insert(t, 2147483648, 1) return table.getn(t), t[-2147483648], next(t, next(t)) end)()",
       "1, 1, nil"},
      {"(function() local t = {'a'} table.insert(t, -2147483648, 'v') "
       "return table.getn(t), t[-2147483648], t[1], t[2], t[0] end)()",
       "2, v, nil, a, nil"},
      // remove answers t[pos] and moves t[pos + 1 .. n] down by one.
      {"(function() local t = {1} return table.remove(t, -2147483648), table.getn(t), t[1], t[0] end)()",
       "nil, 0, nil, 1"},
      {"(function() local t = {} table.setn(t, 2147483647) return pcall(table.insert, t, 'x') end)()",
       "false, table overflow"},
      {"(function() local t = {} table.setn(t, 2147483646) table.insert(t, 'x') return table.getn(t), t[2147483647] end)()",
       "2147483647, x"},
      {"(function() local t = {} table.setn(t, 2147483647) return pcall(table.insert, t, 1, 'x') end)()",
       "false, table overflow"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

// The last int position is an ordinary position: walks that end there stop
// there, and sort picks its middle element from the whole range.
TEST_F(TableLibTest, PositionsAtTheEndOfTheIntRange) {
  ASSERT_EQ(Run("function top() local t = {[2147483646] = 'a', [2147483647] = 'b'} "
                "table.setn(t, 2147483647) return t end "
                "function show(t, ...) local out = {} for i = 1, table.getn(arg) do "
                "out[i] = tostring(t[arg[i]]) end return table.concat(out, ' ') end"),
            "");
  const EvalCase cases[] = {
      {"table.concat(top(), '', 2147483647, 2147483647)", "b"},
      {"table.concat(top(), '-', 2147483646, 2147483647)", "a-b"},
      {"table.concat(top(), '-', 2147483647, 2147483646)", ""},
      {"table.getn(top())", "2147483647"},
      {"(function() local t = top() return table.remove(t), table.getn(t), show(t, 2147483646, 2147483647) end)()",
       "b, 2147483646, a nil"},
      {"(function() local t = top() return table.remove(t, 2147483646), show(t, 2147483646, 2147483647) end)()",
       "a, b nil"},
      {"(function() local t = top() table.setn(t, 2147483646) table.insert(t, 2147483646, 'v') "
       "return table.getn(t), show(t, 2147483645, 2147483646, 2147483647) end)()",
       "2147483647, nil v a"},
      {"(function() local t = {} table.insert(t, 2147483647, 'v') return table.getn(t), t[2147483647] end)()",
       "2147483647, v"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
  // Sorting 1 .. 2147483647: the ends are put in order, then the middle,
  // element 1073741824, is taken as the pivot and parked at 2147483646; the
  // order function sees it against element 2 and stops the sort there.
  EXPECT_EQ(Eval("(function() local t = {3, [1073741824] = 2, [2147483647] = 1} table.setn(t, 2147483647) "
                 "local log = {} local ok, err = pcall(table.sort, t, function(a, b) "
                 "table.insert(log, tostring(a) .. '<' .. tostring(b)) "
                 "if table.getn(log) == 4 then error('stop', 0) end return a < b end) "
                 "return err, table.concat(log, ' '), show(t, 1, 1073741824, 2147483646, 2147483647) end)()"),
            "stop, 1<3 2<1 3<2 nil<2, 1 nil 2 3");
}

// A run of 100,001 slots over a table that holds a few keys in and around
// it: moving the held keys leaves exactly what the slot-by-slot walk
// (written out in the script) leaves.
TEST_F(TableLibTest, LongRunsMoveLikeTheWalk) {
  ASSERT_EQ(Run("function fill() return {'a', 'b', [0] = 'z', [-7] = 'm', [-99999] = 'low', [-100000] = 'edge', "
                "[-100001] = 'out', [1.5] = 'half', [-3.5] = 'neg half', k = 'key'} end "
                "function same(a, b) for k, v in pairs(a) do if b[k] ~= v then return tostring(k) end end "
                "for k, v in pairs(b) do if a[k] ~= v then return tostring(k) end end return 'same' end "
                "function walkinsert(t, pos, v) local n = table.getn(t) + 1 table.setn(t, n) "
                "for i = n, pos + 1, -1 do rawset(t, i, rawget(t, i - 1)) end rawset(t, pos, v) end "
                "function walkremove(t, pos) local n = table.getn(t) table.setn(t, n - 1) local x = rawget(t, pos) "
                "for i = pos, n - 1 do rawset(t, i, rawget(t, i + 1)) end rawset(t, n, nil) return x end"),
            "");
  EXPECT_EQ(Eval("(function() local a, b = fill(), fill() table.insert(a, -100000, 'v') walkinsert(b, -100000, 'v') "
                 "return same(a, b), table.getn(a), a[-100000], a[-99999], a[-6], a[1], a[3] end)()"),
            "same, 3, v, edge, m, z, b");
  EXPECT_EQ(Eval("(function() local a, b = fill(), fill() local x = table.remove(a, -100000) "
                 "local y = walkremove(b, -100000) "
                 "return same(a, b), x, y, table.getn(a), a[-100000], a[-8], a[2], a[1.5] end)()"),
            "same, edge, edge, 1, low, m, nil, half");
}

TEST_F(TableLibTest, Concat) {
  const EvalCase cases[] = {
      {"table.concat({1, 2, 3})", "123"},
      {"table.concat({'a', 'b', 'c'}, ', ')", "a, b, c"},
      {"table.concat({'a', 'b', 'c'}, '-', 2)", "b-c"},
      {"table.concat({'a', 'b', 'c'}, '-', 2, 2)", "b"},
      {"table.concat({'a', 'b', 'c'}, '-', 3, 2)", ""},
      {"table.concat({})", ""},
      {"table.concat({n = 2, 'a', 'b', 'c'})", "ab"},
      {"table.concat({'a', {}})",
       "error: [string \"test\"]:1: bad argument #1 to `concat' (table contains non-strings)"},
      // Wide strings have no narrow text: a clean argument error.
      {"table.concat({'a', L\"b\"})",
       "error: [string \"test\"]:1: bad argument #1 to `concat' (table contains non-strings)"},
      {"table.concat({'a'}, L\"-\")",
       "error: [string \"test\"]:1: bad argument #2 to `concat' (string expected, got wstring)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
  EXPECT_EQ(Eval("(function() local t = {} for i = 1, 1000 do t[i] = 'xy' end "
                 "return table.concat(t) == string.rep('xy', 1000) end)()"),
            "true");
  EXPECT_EQ(Eval("(function() local t = {} for i = 1, 300 do t[i] = string.rep('z', i) end "
                 "return string.len(table.concat(t, '.')) end)()"),
            "45449");
}

// Separators that alone would pass the engine's result limit (256 MiB) are
// refused before any element is read (this table has none). Elements go
// through the library's buffer, which refuses them as they come.
TEST_F(TableLibTest, ConcatSeparatorsPastTheResultLimitAreRefused) {
  const EvalCase cases[] = {
      {"pcall(table.concat, {}, 'ab', 1, 2147483647)", "false, resulting string too large"},
      {"pcall(table.concat, {}, 'ab', 1, 134217730)", "false, resulting string too large"},
      // 134217728 separators make 256 MiB, which is allowed.
      {"pcall(table.concat, {}, 'ab', 1, 134217729)", "false, bad argument #1 to `?' (table contains non-strings)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(TableLibTest, ForeachAndForeachi) {
  const EvalCase cases[] = {
      {"(function() local s = 0 table.foreachi({10, 20}, function(i, v) s = s + i * v end) return s end)()",
       "50"},
      {"table.foreachi({5, 6, 7}, function(i, v) if v == 6 then return i end end)", "2"},
      {"table.foreachi({n = 1, 5, 6}, function(i, v) return v end)", "5"},
      {"table.foreach({a = 1}, function(k, v) return k .. v end)", "a1"},
      {"(function() local n = 0 table.foreach({1, 2, x = 3}, function() n = n + 1 end) return n end)()", "3"},
      {"table.foreach({}, 1)",
       "error: [string \"test\"]:1: bad argument #2 to `foreach' (function expected, got number)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(TableLibTest, Sort) {
  const EvalCase cases[] = {
      {"(function() local t = {5, 2, 8, 1, 9, 3} table.sort(t) return table.concat(t, ',') end)()",
       "1,2,3,5,8,9"},
      {"(function() local t = {5, 2, 8, 1, 9, 3} table.sort(t, function(a, b) return a > b end) "
       "return table.concat(t, ',') end)()",
       "9,8,5,3,2,1"},
      {"(function() local t = {'pear', 'apple', 'fig'} table.sort(t) return table.concat(t, ',') end)()",
       "apple,fig,pear"},
      {"(function() local t = {2, 1} table.sort(t) return table.concat(t, ',') end)()", "1,2"},
      {"(function() local t = {3, 1, 2} table.sort(t) return table.concat(t, ',') end)()", "1,2,3"},
      {"(function() local t = {} table.sort(t) return table.getn(t) end)()", "0"},
      {"(function() local t = {n = 3, 3, 2, 1, 0} table.sort(t) return table.concat(t, ',', 1, 4) end)()",
       "1,2,3,0"},
      {"table.sort({1, 2}, 1)",
       "error: [string \"test\"]:1: bad argument #2 to `sort' (function expected, got number)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(TableLibTest, SortManyElementsWithDuplicates) {
  EXPECT_EQ(Eval("(function() local t = {} for i = 1, 2000 do t[i] = math.mod(i * 7919, 1009) end "
                 "table.sort(t) for i = 2, 2000 do if t[i - 1] > t[i] then return i end end "
                 "return 'sorted', table.getn(t) end)()"),
            "sorted, 2000");
  EXPECT_EQ(Eval("(function() local t = {} for i = 1, 1000 do t[i] = {k = math.mod(i * 31, 97)} end "
                 "table.sort(t, function(a, b) return a.k < b.k end) "
                 "for i = 2, 1000 do if t[i - 1].k > t[i].k then return i end end return 'sorted' end)()"),
            "sorted");
}

// The sort is not stable: which of equal elements ends first, and the order
// in which the order function sees the elements, are part of its behaviour
// (scripts observe them). Both are pinned here for a few inputs.
TEST_F(TableLibTest, SortComparesInAFixedSequence) {
  ASSERT_EQ(Run("function trace(t) local log = {} "
                "table.sort(t, function(a, b) table.insert(log, a .. '<' .. b) return a < b end) "
                "return table.concat(log, ' '), table.concat(t, ',') end "
                "function ranks(keys) local t = {} for i = 1, table.getn(keys) do "
                "t[i] = {k = keys[i], name = string.char(96 + i)} end "
                "table.sort(t, function(a, b) return a.k < b.k end) local out = '' "
                "for i = 1, table.getn(t) do out = out .. t[i].name end return out end"),
            "");
  const EvalCase cases[] = {
      {"trace({5, 3, 8, 1, 9, 2, 7, 4, 6, 0, 5, 3})", 
       "3<5 2<3 3<3 3<0 8<3 3<6 3<4 3<7 3<5 3<9 3<1 8<3 3<1 1<2 0<1 5<9 4<5 5<5 5<3 7<5 5<6 5<8 5<7 "
       "5<3 3<4 9<8 5<8 6<8 7<8 8<8 8<7 7<5 6<5 7<6, 0,1,2,3,3,4,5,5,6,7,8,9"},
      {"trace({1, 2, 3, 4, 5, 6, 7})", 
       "7<1 4<1 7<4 2<4 3<4 6<4 4<5 4<6 4<3 7<5 6<5 7<6 3<1 2<1 3<2, 1,2,3,4,5,6,7"},
      {"trace({3, 3, 3, 3, 3})", "3<3 3<3 3<3 3<3 3<3 3<3 3<3 3<3 3<3, 3,3,3,3,3"},
      {"ranks({2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 3, 3})", "fhjdbigaeckl"},
      {"ranks({1, 1, 1, 1, 1, 1, 1, 1})", "aefgdbch"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(TableLibTest, SortDetectsAnInvalidOrderFunction) {
  EXPECT_EQ(Error("table.sort({1, 2, 3, 4, 5}, function(a, b) return true end)"),
            "[string \"test\"]:1: invalid order function for sorting");
  // Raised inside the library function: no position.
  EXPECT_EQ(Error("table.sort({1, 'x', 2})"), "attempt to compare string with number");
}

}  // namespace
