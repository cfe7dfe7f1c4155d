-- What the menus and dialogs share: their fonts, colours and the labelled
-- button. Each layout file runs this file first (ReadFile).

kMenuFont = "fonts/fertigo.mvec"
kScriptFont = "fonts/parisian.mvec"
kTitleColour = Color(255, 215, 0)
kLabelColour = Color(255, 246, 230)
kSubtitleColour = Color(240, 220, 190)
kPanelTextColour = Color(96, 40, 24)

-- Button sizes: the state pictures and the label's font size.
kButtonStyles = {
	large = { w = 160, h = 40, size = 20,
		graphics = { "menu/button", "menu/button_down", "menu/button_over" } },
	small = { w = 84, h = 28, size = 14,
		graphics = { "menu/smallbutton", "menu/smallbutton_down", "menu/smallbutton_over" } },
	tiny = { w = 32, h = 24, size = 14,
		graphics = { "menu/tinybutton", "menu/tinybutton_down", "menu/tinybutton_over" } },
}

-- A push button of the style ("large", "small" or "tiny") at x, y with its label
-- centred on it and the click sound; `keys` adds description keys (command,
-- close, default...).
function LabelButton(style, name, label, x, y, keys)
	local s = kButtonStyles[style]
	local description = { name = name, x = x, y = y, w = s.w, h = s.h,
		graphics = s.graphics, sound = "sfx/click.ogg",
		Text{ name = "label", x = 0, y = 0, w = s.w, h = s.h, label = label,
			flags = kHAlignCenter + kVAlignCenter, font = { kMenuFont, s.size, kLabelColour } },
	}
	for key, value in pairs(keys or {}) do
		description[key] = value
	end
	return Button(description)
end

-- A window of the type when the program has it, else nothing: the layout
-- entry does nothing (a nil entry would end the list of children).
function Optional(windowType, description)
	if windowType then
		return windowType(description)
	end
	return function() end
end

-- The panel's border and fill over a whole dialog of w x h: parts of the
-- screen that no window covers keep what an earlier frame drew there.
function Backdrop(w, h)
	return Group{
		(Rectangle or Window){ name = "panel", x = 0, y = 0, w = w, h = h,
			color = { 0.47, 0.24, 0.14, 1 }, alpha = 1 },
		(Rectangle or Window){ name = "panelfill", x = 3, y = 3, w = w - 6, h = h - 6,
			color = { 0.96, 0.91, 0.8, 1 }, alpha = 1 },
	}
end
