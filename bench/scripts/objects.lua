-- Objects: many small objects built with setmetatable, their class read
-- back through getmetatable, and some turned into text through __tostring.
local Vec = {}
Vec.__index = Vec
Vec.__tostring = function(v) return "(" .. v.x .. "," .. v.y .. ")" end

function Vec.new(x, y)
  return setmetatable({ x = x, y = y }, Vec)
end

function Vec:plus(o)
  return Vec.new(self.x + o.x, self.y + o.y)
end

function Vec:scaled(k)
  return Vec.new(self.x * k, self.y * k)
end

local sum = Vec.new(0, 0)
local same = 0
local textlen = 0
for i = 1, 300000 do
  local v = Vec.new(i, -i)
  sum = sum:plus(v:scaled(2))
  if getmetatable(v) == Vec then same = same + 1 end
  if i - math.floor(i / 100) * 100 == 0 then
    textlen = textlen + string.len(tostring(v))
  end
end
print("objects", sum.x, sum.y, same, textlen, tostring(sum))
