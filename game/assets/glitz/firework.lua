-- One firework burst. The port sets gSparkleTexture (the spark picture)
-- before it loads this file, binds gSparkleColorStart to the burst's colour
-- and sets gSparkleTime to the length of the burst at each launch; Update
-- spends it on new sparks, which fly out, fall and fade within a second.

SetTexture(gSparkleTexture)
SetBlendMode(kBlendAdditiveAlpha)
SetNumParticles(160)

local velocity = Allocate(2)
local age = Allocate(1)
local kLife = 1000

pPosition:Init(Vec2(0, 0))
velocity:Init(f2dRadius(fRange(40, 110)))
age:Init(0)
pColor:Init(gSparkleColorStart)
pScale:Init(fRange(0.6, 1.2))

pPosition:Anim(pPosition + fTimeScale(velocity))
velocity:Anim(velocity + fTimeScale(Vec2(0, 45)))
pColor:Anim(fFade(age, gSparkleColorStart, kLife, Color(0, 0, 0, 0)))
age:Anim(age + fAge())
Anim(fExpire(fGreater(age, kLife)))

local kSparksPerSecond = 1200

function Update(seconds)
	if gSparkleTime and gSparkleTime > 0 then
		local spent = math.min(seconds, gSparkleTime)
		gSparkleTime = gSparkleTime - spent
		CreateParticles(kSparksPerSecond * spent)
	end
end
