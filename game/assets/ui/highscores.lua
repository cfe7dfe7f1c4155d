-- The high-score screen: ten rows of the local table of the current game
-- mode, or of a server category; mode and category steps, scrolling, and a
-- dialog that submits the latest score.

ReadFile("ui/widgets.lua")

local function Row(n)
	local y = 70 + n * 22
	return Window{ name = "row" .. n, x = 0, y = 0, w = 440, h = 300,
		Text{ name = tostring(n), x = 10, y = y, w = 30, h = 20, label = "#", font = { kMenuFont, 14, kPanelTextColour } },
		Bitmap{ name = "p1_" .. n, x = 42, y = y + 4, image = "glitz/money" },
		Text{ name = "name" .. n, x = 56, y = y, w = 260, h = 20, label = "#", font = { kMenuFont, 14, kPanelTextColour } },
		Text{ name = "score" .. n, x = 320, y = y, w = 100, h = 20, label = "#", font = { kMenuFont, 14, kPanelTextColour } },
	}
end

local function Rows()
	local rows = { name = "rows", x = 0, y = 0, w = 440, h = 300,
		Window{ name = "highlight", x = 0, y = 0, w = 420, h = 20 } }
	for n = 1, 10 do
		table.insert(rows, Row(n))
	end
	return Window(rows)
end

local function SubmitDialog()
	GetSubmitInfo()
	SubmitScore(gName, gUsername, gPassword, gRemember)
end

MakeDialog{
	(HighScores or Window){ name = "highscores", x = kCenter, y = kCenter, w = 460, h = 340,
		-- The rows and headers reach past the dialogs' panel picture: a
		-- backdrop of the panel's colours covers the whole screen.
		(Rectangle or Window){ name = "panel", x = 0, y = 0, w = 460, h = 340, color = { 0.47, 0.24, 0.14, 1 }, alpha = 1 },
		(Rectangle or Window){ name = "panelfill", x = 3, y = 3, w = 454, h = 334, color = { 0.96, 0.91, 0.8, 1 }, alpha = 1 },
		Text{ name = "type", x = 10, y = 8, w = 200, h = 24, label = "#", font = { kMenuFont, 18, kPanelTextColour } },
		Text{ name = "mode", x = 220, y = 8, w = 200, h = 24, label = "#", font = { kMenuFont, 18, kPanelTextColour } },
		Text{ name = "category", x = 10, y = 36, w = 200, h = 20, label = "#", font = { kMenuFont, 14, kPanelTextColour } },
		Text{ name = "server_status", x = 10, y = 300, w = 300, h = 20, label = "#", font = { kMenuFont, 12, kPanelTextColour } },
		Text{ name = "eligible", x = 220, y = 36, w = 220, h = 36, label = "#", font = { kMenuFont, 12, kPanelTextColour } },
		Rows(),
		LabelButton("small", "next_mode", "#Mode", 10, 314, { command = function() if NextMode then NextMode() end end }),
		LabelButton("small", "view_global", "#Global", 100, 314, { command = function() if ViewGlobal then ViewGlobal(0) end end }),
		LabelButton("small", "view_local", "#Local", 100, 314, { command = function() if ViewLocal then ViewLocal(0) end end }),
		LabelButton("small", "submit_score", "#Submit", 190, 314, { command = SubmitDialog }),
		LabelButton("small", "scrolldown", "#More", 280, 314, { command = function() if ScrollDown then ScrollDown() end end }),
		LabelButton("small", "back", "#Back", 370, 314, { close = true }),
	}
}

if ViewLocal then
	ViewLocal(-1)
end

if TestShot then
	TestShot("highscores")
end
