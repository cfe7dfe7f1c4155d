-- The submission dialog of the high-score screen: the player's name, the
-- account and its password, and whether to remember the account. The
-- screen fills gName, gUsername, gPassword and gRemember (GetSubmitInfo)
-- and gSubmitMedals before it opens this dialog; OK (or Enter) leaves the answer
-- in gSubmitChoice for the screen, Cancel (or Escape) leaves nothing.

ReadFile("ui/widgets.lua")

local function Field(name, caption, y, text, password)
	return Group{
		Text{ name = name .. "_caption", x = 16, y = y, w = 96, h = 24, label = caption,
			flags = kHAlignLeft + kVAlignCenter, font = { kMenuFont, 14, kPanelTextColour } },
		FieldBox(name, 112, y, 192, 24),
		TextEdit{ name = name, x = 112, y = y, w = 192, h = 24, label = text or "", length = 40,
			password = password, flags = kHAlignLeft + kVAlignCenter, font = { "", 14, kPanelTextColour } },
	}
end

local function Accept()
	gSubmitChoice = { name = GetLabel("submit_name"), username = GetLabel("submit_username"),
		password = GetLabel("submit_password"), remember = GetButtonToggleState("remember") }
	CloseWindow()
end

MakeDialog{
	Window{ name = "submitscore", x = 0, y = 0, w = gScreenWidth or 480, h = gScreenHeight or 360,
		Bitmap{ name = "panel", x = kCenter, y = kCenter, w = 320, h = 280, image = "menu/panel",
			Text{ name = "title", x = 0, y = 12, w = 320, h = 32,
				label = gSubmitMedals and "#Submit your medals" or "#Submit your score",
				flags = kHAlignCenter + kVAlignCenter, font = { kMenuFont, 22, kPanelTextColour } },
			Field("submit_name", "#Name", 60, gName),
			Field("submit_username", "#Account", 96, gUsername),
			Field("submit_password", "#Password", 132, gPassword, true),
			Button{ name = "remember", x = 16, y = 172, w = 200, h = 24, type = kToggle, on = gRemember and true or false,
				graphics = { "menu/listitem", "menu/listitem_on", "menu/listitem_over", "menu/listitem_on_over" },
				Text{ name = "label", x = 8, y = 0, w = 184, h = 24, label = "#Remember my account",
					flags = kHAlignLeft + kVAlignCenter, font = { kMenuFont, 14, kLabelColour } } },
			LabelButton("small", "ok", "#OK", 60, 228, { command = Accept, default = true }),
			LabelButton("small", "cancel", "#Cancel", 176, 228, { close = true, escape = true }),
		},
	}
}
SetFocus("submit_name")

if TestShot then
	TestShot("submitscore")
end
