-- Numeric loops: nested for loops with arithmetic and comparisons.
local sum = 0
local count = 0
for i = 1, 10000 do
  for j = 1, 1000 do
    local v = i * 3 + j / 2 - 7
    if v > 1000 then
      sum = sum + v
    else
      sum = sum - 1
    end
    count = count + 1
  end
end
local w = 0
local k = 0
while k < 6000000 do
  k = k + 1
  w = w + k * 0.5
end
print("loops", count, sum, w)
