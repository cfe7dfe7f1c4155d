-- Closure creation: counters, adders and closures over per-iteration locals
-- (a closure over the for variable itself sees different values in the two
-- dialects, so each iteration copies it into a local of its own).
local function counter()
  local n = 0
  return function()
    n = n + 1
    return n
  end
end

local function adder(a)
  return function(b) return a + b end
end

local sum = 0
for i = 1, 300000 do
  local c = counter()
  c()
  sum = sum + c() + adder(i)(1)
end

local fs = {}
for i = 1, 200000 do
  local v = i
  fs[i] = function() return v end
end
local s2 = 0
for i = 1, 200000 do
  s2 = s2 + fs[i]()
end
print("closures", sum, s2)
