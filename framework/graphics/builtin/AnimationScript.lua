-- The animation vocabulary of an animated sprite's script state, run as the
-- chunk "ganimationscript" before the host registers the sprite's own
-- functions (SetCurrentFrame, WaitLuaNextFrame, Die, Pause, IsPlaying, Load,
-- GetScript, SetAlpha, SetLayer, RemoveSprite, Random). Frame lists count
-- frames from 1; a fade started by fadein or fadeout moves one step with
-- every frame that frames shows.

local frameDelay = 16

alpha = 1
alphadelta = 0
alphacount = 0

function delay(ms)
    frameDelay = ms
end

function pause(ms)
    WaitLuaNextFrame(ms)
end

function showFrame()
    WaitLuaNextFrame(frameDelay)
end

function fadeout(n)
    alphadelta = -alpha / n
    alphacount = n
end

function fadein(n)
    alphadelta = (1 - alpha) / n
    alphacount = n
end

function setAlpha(a)
    alpha = a
    SetAlpha(a)
end

function frames(list)
    count = table.getn(list)
    for i = 1, count do
        frame = list[i]
        if alphacount ~= 0 then
            alpha = alpha + alphadelta
            SetAlpha(alpha)
            alphacount = alphacount - 1
            if alphacount == 0 then
                alphadelta = 0
            end
        end
        SetCurrentFrame(frame - 1)
        WaitLuaNextFrame(frameDelay)
    end
end

function loop(n, list)
    for i = 1, n do
        frames(list)
    end
end

-- run{name, image = ..., mask = ..., anim = ...}: plays the function anim
-- ("DoAnim" when not given) of another animation file's script.
function run(t)
    local name = t[1]
    local image = t.image or ""
    local mask = t.mask or ""
    local anim = t.anim or "DoAnim"
    if Load(name, image, mask) then
        local body = loadstring(GetScript() .. "; " .. anim .. "()")
        if body then
            body()
        end
    end
end

function die()
    Die()
end

function halt()
    Pause(true, -1)
end

function stop(depth)
    Pause(true, depth or -1)
end

function isPlaying(depth)
    return IsPlaying(depth or -1)
end

function endReferences()
end

function random(a, b)
    return Random(a, b)
end
