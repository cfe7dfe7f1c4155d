-- The pause dialog: the game screens open it with DoModal (the port screen on
-- Escape, the map when the game loses the foreground during a journey).
-- Resume (or Escape) closes it; Main Menu leaves the running game for the
-- main menu; Quit Game ends the program.

ReadFile("ui/widgets.lua")

MakeDialog{
	Window{ name = "pausedialog", x = 0, y = 0, w = gScreenWidth or 480, h = gScreenHeight or 360,
		Bitmap{ name = "panel", x = kCenter, y = kCenter, w = 320, h = 280, image = "menu/panel",
			Text{ name = "title", x = 0, y = 20, w = 320, h = 40, label = "pause_title",
				flags = kHAlignCenter + kVAlignCenter, font = { kMenuFont, 28, kPanelTextColour } },
			LabelButton("large", "resume", "pause_resume", kCenter, 84, { close = true, default = true, escape = true }),
			LabelButton("large", "mainmenu", "pause_mainmenu", kCenter, 144, { command = QuitToMainMenu }),
			LabelButton("large", "quitgame", "pause_quit", kCenter, 204, { command = QuitGame }),
		},
	}
}
