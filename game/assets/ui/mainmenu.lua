-- The main menu: background, title, welcome line and the menu buttons,
-- built inside the modal window of DoMainWindow. The menu window is the
-- game's "MainMenu" window when that type is registered, else a plain
-- window of the screen's size.

ReadFile("ui/widgets.lua")
ReadFile("ui/story.lua")

-- The first menu button's top; each further button sits kMenuButtonStep lower.
local kMenuButtonTop = 180
local kMenuButtonStep = 60

local MenuWindow = MainMenu or Window

-- The welcome line: the current player's name, or a hint to make one.
local function WelcomeText()
	local user = GetCurrentUser()
	if user >= 0 then
		return GetString("menu_welcome", GetUserName(user))
	end
	return GetString("menu_noplayer")
end

local function ShowProfiles()
	OpenDialog("ui/profiles.lua")
	SetLabel("welcome", WelcomeText())
end

-- Play: a new game on the map for the current player. Without a player the
-- profiles open first, as the welcome line asks; the game starts once one
-- has been made and chosen.
local function Play()
	if GetCurrentUser() < 0 then
		ShowProfiles()
		if GetCurrentUser() < 0 then
			return
		end
	end
	NewGame()
	OpenDialog("ui/map.lua")
end

-- A menu button in row `row` (0 at the top), centred.
local function MenuButton(name, label, row, command)
	return LabelButton("large", name, label, kCenter, kMenuButtonTop + row * kMenuButtonStep,
		{ command = command })
end

MakeDialog{
	MenuWindow{ name = "mainmenu", x = 0, y = 0, w = gScreenWidth or 480, h = gScreenHeight or 360,
		Bitmap{ name = "background", x = 0, y = 0, image = "menu/background" },
		Text{ name = "title", x = kCenter, y = 24, w = 440, h = 80, label = "menu_title",
			flags = kHAlignCenter + kVAlignCenter, font = { kMenuFont, 64, kTitleColour } },
		Text{ name = "subtitle", x = kCenter, y = 100, w = 440, h = 30, label = "menu_subtitle",
			flags = kHAlignCenter + kVAlignCenter, font = { kScriptFont, 22, kSubtitleColour } },
		Text{ name = "welcome", x = kCenter, y = 136, w = 440, h = 24, label = "#" .. WelcomeText(),
			flags = kHAlignCenter + kVAlignCenter, font = { kScriptFont, 18, kLabelColour } },
		MenuButton("profiles", "menu_profiles", 0, ShowProfiles),
		MenuButton("quit", "menu_quit", 1, QuitGame),
		LabelButton("small", "play", "menu_play", 10, 320, { command = Play }),
		LabelButton("small", "credits", "menu_credits", 100, 320,
			{ command = function() OpenDialog("ui/credits.lua") end }),
		LabelButton("small", "highscores", "menu_highscores", 190, 320,
			{ command = function() OpenDialog("ui/highscores.lua") end }),
		Text{ name = "version", x = kMax - 6, y = kMax - 20, align = kHAlignRight, w = 200, h = 16,
			label = "#" .. (gVersionString or ""), flags = kHAlignRight,
			font = { "", 12, kSubtitleColour } },
	}
}

-- The test build of the program keeps a picture of the first menu frame.
if TestShot then
	TestShot("mainmenu")
end
