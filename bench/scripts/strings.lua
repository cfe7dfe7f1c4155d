-- String building: concatenation, table.concat, format, rep, sub, gsub, find.
local parts = {}
local n = 0
for i = 1, 200000 do
  n = n + 1
  parts[n] = "item" .. i
end
local joined = table.concat(parts, ",")

local acc = ""
for i = 1, 5000 do
  acc = acc .. string.sub("abcdefghij", 1 + i - math.floor(i / 10) * 10, 10)
end

local formatted = {}
for i = 1, 100000 do
  formatted[i] = string.format("%d:%s:%5.2f", i, "x", i / 7)
end
local fjoined = table.concat(formatted)

local text = string.rep("the quick brown fox jumps over the lazy dog ", 5000)
local replaced, count = string.gsub(text, "o", "0")
local upper = string.upper(text)
local found = 0
local pos = 1
while true do
  local s, e = string.find(text, "fox", pos, true)
  if not s then break end
  found = found + 1
  pos = e + 1
end
print("strings", string.len(joined), string.len(acc), string.len(fjoined),
      count, string.len(upper), found, string.len(replaced))
