-- Coroutine switches: a producer and consumer, and a wrapped generator.
local producer = coroutine.create(function()
  for i = 1, 1000000 do
    coroutine.yield(i)
  end
  return 0
end)

local total = 0
while true do
  local ok, v = coroutine.resume(producer)
  if not ok or v == 0 then break end
  total = total + v
end

local gen = coroutine.wrap(function()
  local a, b = 0, 1
  for i = 1, 1000000 do
    coroutine.yield(a)
    a, b = b, a + b
    if a > 1e15 then a, b = 0, 1 end
  end
end)
local g = 0
for i = 1, 1000000 do
  g = g + gen()
end
print("coroutines", total, g)
