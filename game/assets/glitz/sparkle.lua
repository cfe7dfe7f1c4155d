-- The crate game's money sparkle. The crate window sets gSparkleTexture
-- ("money") before it loads this file, binds gSparkleColorStart and
-- gSparkleColorEnd, and sets gSparkleTime (seconds of sparkling) when a
-- crate with money is picked; Update spends it on coins that burst out,
-- fall and fade from the start colour to the end colour.

SetTexture(gSparkleTexture)
SetBlendMode(kBlendAdditiveAlpha)
SetNumParticles(120)

local velocity = Allocate(2)
local age = Allocate(1)
local kLife = 900

pPosition:Init(Vec2(0, 0))
velocity:Init(f2dRadius(fRange(30, 90)))
age:Init(0)
pColor:Init(gSparkleColorStart)
pScale:Init(fRange(0.5, 1.0))

pPosition:Anim(pPosition + fTimeScale(velocity))
velocity:Anim(velocity + fTimeScale(Vec2(0, 60)))
pColor:Anim(fFade(age, gSparkleColorStart, kLife, gSparkleColorEnd))
age:Anim(age + fAge())
Anim(fExpire(fGreater(age, kLife)))

local kCoinsPerSecond = 60

function Update(seconds)
	if gSparkleTime and gSparkleTime > 0 then
		local spent = math.min(seconds, gSparkleTime)
		gSparkleTime = gSparkleTime - spent
		CreateParticles(kCoinsPerSecond * spent)
	end
end
