-- Tables: insert, remove, sort with and without an order function, and
-- field access on records.
-- A Park-Miller generator: exact in doubles, so every engine draws the same.
local seed = 12345
local function random(m)
  seed = seed * 16807
  seed = seed - math.floor(seed / 2147483647) * 2147483647
  return math.floor(seed / 2147483647 * m)
end

local t = {}
for i = 1, 200000 do
  table.insert(t, random(1000000))
end
table.sort(t)
local ok = 1
for i = 2, table.getn(t) do
  if t[i - 1] > t[i] then ok = 0 end
end

local records = {}
for i = 1, 50000 do
  records[i] = { key = random(1000), name = "r" .. i }
end
table.sort(records, function(a, b) return a.key < b.key end)

local q = {}
for i = 1, 2000 do table.insert(q, i) end
local removed = 0
for i = 1, 1000 do
  removed = removed + table.remove(q, 1)
end
for i = 1, 100000 do
  table.insert(q, i)
  removed = removed + table.remove(q)
end

local map = {}
for i = 1, 200000 do
  map["k" .. random(5000)] = i
end
local keys = 0
for k, v in pairs(map) do keys = keys + 1 end
print("tables", ok, t[1], t[table.getn(t)], records[1].key, removed, keys)
