-- Method calls through metatables: a small class hierarchy with __index.
local Point = {}
Point.__index = Point

function Point.new(x, y)
  return setmetatable({ x = x, y = y }, Point)
end

function Point:add(o)
  return Point.new(self.x + o.x, self.y + o.y)
end

function Point:length2()
  return self.x * self.x + self.y * self.y
end

local Particle = setmetatable({}, { __index = Point })
Particle.__index = Particle

function Particle.new(x, y, vx, vy)
  local p = setmetatable({ x = x, y = y }, Particle)
  p.v = Point.new(vx, vy)
  return p
end

function Particle:step()
  self.x = self.x + self.v.x
  self.y = self.y + self.v.y
  return self
end

local acc = Point.new(0, 0)
local p = Particle.new(0, 0, 1, 2)
local total = 0
for i = 1, 1500000 do
  p:step()
  total = total + p:length2() / 1e12
  if i - math.floor(i / 10) * 10 == 0 then
    acc = acc:add(p.v)
  end
end
print("methods", p.x, p.y, acc.x, acc.y, math.floor(total))
