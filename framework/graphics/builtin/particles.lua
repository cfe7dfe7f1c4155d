-- Definitions every particle system's script state starts with: blend
-- modes, the standard particle members, expression nodes and their
-- operators, and the helpers effect scripts use.

kBlendNormal = 0
kBlendOpaque = 1
kBlendAdditiveAlpha = 2
kBlendSubtractive = 3
kBlendMode = "blendmode"

-- The members the renderer fills in for every new particle, in the order of
-- its default block: bases 0, 2, 4, 5 and 9.
pPosition = Allocate(2)
pUp = Allocate(2)
pScale = Allocate(1)
pColor = Allocate(4)
pFrame = Allocate(1)

-- A metamethod that turns an operation into an expression node.
local function NodeBuilder(name)
  return function(...) return CreateValue(name, arg) end
end

local function AddOperators(mt)
  mt.__lt = NodeBuilder("lt")
  mt.__le = NodeBuilder("le")
  mt.__add = NodeBuilder("add")
  mt.__sub = NodeBuilder("sub")
  mt.__div = NodeBuilder("div")
  mt.__mul = NodeBuilder("mul")
  mt.__unm = NodeBuilder("unm")
end

ValueMT = {}
AddOperators(ValueMT)

-- An expression node: the function name and its operand list.
function CreateValue(name, args)
  t = { cmd = name, params = args }
  setmetatable(t, ValueMT)
  return t
end

AddOperators(ParticleMemberMT)

-- member[k] reads the k-th float of the member; other keys are methods.
ParticleMemberMT.__index = function(pm, key)
  if type(key) == "number" then
    base, size = GetParticleMemberParts(pm)
    return CreateValue("index", { base, key })
  end
  return ParticleMemberMT[key]
end

-- member:Init(e) stores e into the member when a particle is made,
-- member:Anim(e) at every step.
function ParticleMemberMT.Init(pm, p)
  base, size = GetParticleMemberParts(pm)
  CompileParameters({ CreateValue("assign", { p, base, size }) })
  AccumulateInitStream()
end

function ParticleMemberMT.Anim(pm, p)
  base, size = GetParticleMemberParts(pm)
  CompileParameters({ CreateValue("assign", { p, base, size }) })
  AccumulateAnimStream()
end

function fGreater(a, b) return fLess(b, a) end
function fGreaterEqual(a, b) return fLessEqual(b, a) end

-- Statements whose value is kept nowhere (fExpire(...), typically).
function Init(statement)
  CompileParameters({ statement })
  AccumulateInitStream()
end

function Anim(statement)
  CompileParameters({ statement })
  AccumulateAnimStream()
end

-- Compiles every item of the list; returns their widths. The table is also
-- left in the global "sizes"; nested nodes each get their own table.
function CompileParameters(list)
  local widths = {}
  sizes = widths
  table.foreachi(list, function(i, item) widths[i] = CompileParam(item) end)
  sizes = widths
  return widths
end

function Spawn(num)
  CreateParticles(num)
  Create()
end

function Vec2(x, y) return setmetatable({ x, y }, ValueMT) end
function Vec3(x, y, z) return setmetatable({ x, y, z }, ValueMT) end
function Color(r, g, b, a) return setmetatable({ r, g, b, a }, ValueMT) end

function Do(what, ...) _Do(what, arg) end
function Gravity(amount) DoVelocity("vAdd", Vec3(0, amount, 0)) end

function SetBlendMode(mode, layer)
  SetRendererOption1(kBlendMode, mode or 0)
end

-- A function (PPS, ms) giving how many particles are due after ms more
-- milliseconds at PPS particles per second.
function NewParticleGenerator()
  local elapsed = 0
  ParticlesPerSecond = function(PPS, ms)
    elapsed = elapsed + ms
    local newParticles = math.floor(elapsed / 1000 * PPS)
    elapsed = elapsed - math.floor(newParticles * 1000 / PPS)
    return newParticles
  end
  return ParticlesPerSecond
end

-- A function (step) that answers true once ms have run out.
function NewTimeout(ms)
  local remaining = ms
  return function(step)
    if remaining < 0 then return true end
    remaining = remaining - step
    return false
  end
end

function SetTexture(texture) _SetTexture(texture) end

function RequireVelocity()
  if not pVelocity then pVelocity = Allocate(2) end
end

function SetUpGravity(accel)
  RequireVelocity()
  pVelocity:Anim(pVelocity + fTimeScale(Vec2(0, accel)))
end

function Update() end
