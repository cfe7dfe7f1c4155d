-- The game's main script. The program runs this file once at start-up; it
-- returns the main function, which then runs as the window script's
-- coroutine for the rest of the game.

-- Ending the game: the window's close box (the program runs QuitGame for
-- it), the menu's Quit button and the pause dialog come here.
function QuitGame()
	PostMessage(CreateNamedMessage(kQuitNow, "Quit"))
end

local function Main()
	SetMusicState("mainmenu")
	if kesCheckConfig and kesCheckConfig("dev") then
		ReadFile("dev/dev.lua")
	end
	-- The main menu is the bottom screen: whatever pops it (the options'
	-- QuitToMainMenu, for instance) brings it back.
	while true do
		DoMainWindow("ui/mainmenu.lua")
	end
end

return Main
