-- __newindex answers for every key the table does not hold, also for the
-- key that takes the last free node of the hash part (the 1st, 3rd, 7th ...
-- key of a growing table), be it a function or a table, for fields and for
-- globals of a function with its own environment.
local seen = {}
local t = setmetatable({}, {__newindex = function(t, k, v) table.insert(seen, k .. "=" .. v) end})
t.a = 1
t.b = 2
rawset(t, "x", 3)
t.y = 4
print(table.concat(seen, " "), rawget(t, "b"), rawget(t, "y"))

local target = {}
local proxy = setmetatable({}, {__newindex = target})
for i = 1, 40 do proxy["k" .. i] = i end
print(next(proxy), target.k1, target.k3, target.k40)

local count = 0
local env = setmetatable({}, {__index = _G,
  __newindex = function(t, k, v) count = count + 1 rawset(t, k, v) end})
local f = loadstring("g1 = 1 g2 = 2 g3 = 3 g4 = 4 g5 = 5 g6 = 6 g7 = 7 g8 = 8")
setfenv(f, env)
f()
print(count, rawget(env, "g7"))
