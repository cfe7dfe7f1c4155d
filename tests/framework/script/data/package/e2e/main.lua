-- Main script of the package test: loads a precompiled module from the same
-- package and hands back its main function, which yields once per tick.
require "e2e/counter.luc"

gTicks = 0

local function Main()
	while true do
		gTicks = Counter.Step( gTicks )
		gWaited = coroutine.yield( gTicks )
	end
end

return Main
