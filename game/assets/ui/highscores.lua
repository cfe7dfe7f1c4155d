-- The high-score screen: ten rows of the local table of the current game
-- mode, or of a server category; mode and category steps, scrolling, and a
-- dialog (ui/submitscore.lua) that submits the latest score or the medals.
-- It opens on the web story game's table: every finished game of the demo
-- goes there (kesLogScore records into that game mode's table).

ReadFile("ui/widgets.lua")

-- The game mode whose table holds the demo's scores.
local kWebStoryMode = 2

local kRowTop = 70
local kRowStep = 22

-- Row n's number, account marker, name and score: siblings of the
-- highlight, which the screen moves onto the player's own row.
local function Rows()
	local rows = { name = "rows", x = 0, y = 0, w = 420, h = 320,
		(Rectangle or Window){ name = "highlight", x = 0, y = 0, w = 410, h = 20,
			color = { 1, 0.84, 0.35, 1 }, alpha = 0.6 } }
	for n = 1, 10 do
		local y = kRowTop + n * kRowStep
		table.insert(rows, Text{ name = tostring(n), x = 10, y = y, w = 30, h = 20, label = "#",
			font = { kMenuFont, 14, kPanelTextColour } })
		table.insert(rows, Bitmap{ name = "p1_" .. n, x = 42, y = y + 4, image = "glitz/money" })
		-- A row's name holds the rank, money and weeks too ("Ada (Newcomer):
		-- $1,600 in 3 weeks"): the widest column in a small size.
		table.insert(rows, Text{ name = "name" .. n, x = 56, y = y, w = 300, h = 20, label = "#",
			flags = kVAlignCenter, font = { kMenuFont, 10, kPanelTextColour } })
		table.insert(rows, Text{ name = "score" .. n, x = 358, y = y, w = 62, h = 20, label = "#",
			flags = kVAlignCenter, font = { kMenuFont, 10, kPanelTextColour } })
	end
	return Window(rows)
end

-- The submission dialog, filled from the player's profile and account;
-- its answer goes to SubmitScore or SubmitMedals. The password is dropped
-- from the script's globals as soon as it is handed on.
local function Submit(medals)
	if not GetSubmitInfo then
		return
	end
	GetSubmitInfo()
	gSubmitMedals = medals
	gSubmitChoice = nil
	OpenDialog("ui/submitscore.lua")
	local choice = gSubmitChoice
	gSubmitChoice = nil
	gPassword = nil
	if choice then
		if medals then
			SubmitMedals(gMedalMask or 1, choice.name, choice.username, choice.password, choice.remember)
		else
			SubmitScore(choice.name, choice.username, choice.password, choice.remember)
		end
	end
end

-- A button command that calls the screen's function when the program has
-- the screen.
local function Call(step)
	return function()
		if ViewLocal then
			step()
		end
	end
end

-- Chosen before the screen is made: the screen shows the current game
-- mode's table from its first frame.
if SetCurrentGameMode then
	SetCurrentGameMode(kWebStoryMode)
end

local kLeft, kTop = ScreenCentre(460, 340)

MakeDialog{
	(HighScores or Window){ name = "highscores", x = kLeft, y = kTop, w = 460, h = 340,
		-- The rows and headers reach past the dialogs' panel picture: a
		-- backdrop of the panel's colours covers the whole screen.
		Backdrop(460, 340),
		Text{ name = "type", x = 10, y = 8, w = 200, h = 24, label = "#", font = { kMenuFont, 18, kPanelTextColour } },
		Text{ name = "mode", x = 214, y = 10, w = 136, h = 22, label = "#", font = { kMenuFont, 14, kPanelTextColour } },
		Text{ name = "globalinfo", x = 352, y = 12, w = 104, h = 20, label = "#Online tables too",
			font = { kMenuFont, 11, kPanelTextColour } },
		-- The global view: the category and its steps.
		Text{ name = "category", x = 10, y = 36, w = 136, h = 20, label = "#", font = { kMenuFont, 14, kPanelTextColour } },
		LabelButton("tiny", "prev_category", "#-", 150, 34, { command = Call(function() PreviousCategory() end) }),
		LabelButton("tiny", "next_category", "#+", 186, 34, { command = Call(function() NextCategory() end) }),
		-- The local view: the invitation to submit.
		Text{ name = "eligibleasterisk", x = 206, y = 36, w = 14, h = 20, label = "#*",
			font = { kMenuFont, 14, kPanelTextColour } },
		Text{ name = "eligible", x = 220, y = 36, w = 220, h = 36, label = "#", font = { kMenuFont, 12, kPanelTextColour } },
		Text{ name = "submitresult", x = 220, y = 74, w = 200, h = 16, label = "#Submitted scores show in the global view.",
			font = { kMenuFont, 10, kPanelTextColour } },
		Rows(),
		-- Shown by the screen while the table it shows is empty.
		Text{ name = "noscores", x = 10, y = kRowTop + kRowStep, w = 410, h = 40, label = "#No scores yet",
			flags = kHAlignCenter + kVAlignCenter, font = { kMenuFont, 20, kPanelTextColour } },
		LabelButton("tiny", "scrollup", "#^", 424, 92, { command = Call(function() ScrollUp() end) }),
		LabelButton("tiny", "scrolldown", "#v", 424, 286, { command = Call(function() ScrollDown() end) }),
		Text{ name = "server_status", x = 10, y = 300, w = 300, h = 20, label = "#", font = { kMenuFont, 12, kPanelTextColour } },
		LabelButton("small", "next_mode", "#Mode", 10, 314, { command = Call(function() NextMode() end) }),
		LabelButton("small", "view_global", "#Global", 100, 314, { command = Call(function() ViewGlobal(0) end) }),
		LabelButton("small", "view_local", "#Local", 100, 314, { command = Call(function() ViewLocal(0) end) }),
		LabelButton("small", "submit_score", "#Submit", 190, 314, { command = function() Submit(false) end }),
		LabelButton("small", "submit_medals", "#Medals", 280, 314, { command = function() Submit(true) end }),
		LabelButton("small", "back", "#Back", 370, 314, { close = true, default = true, escape = true }),
	}
}

if ViewLocal then
	ViewLocal(-1)
end

if TestShot then
	TestShot("highscores")
end
