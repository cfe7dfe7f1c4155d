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

-- The message a modal layer posts for an Escape key that no window took.
kEscapeMessage = "raw:" .. string.char(27)

-- What Escape does in the dialog being read: set by the dialog's button
-- marked `escape`, taken by OpenDialog once the layout is read.
gDialogEscape = nil

-- A push button of the style ("large", "small" or "tiny") at x, y with its label
-- centred on it and the click sound; `keys` adds description keys (command,
-- close, default...). With `escape = true` in keys, Escape in the dialog
-- that OpenDialog runs does what the button does (its command, or closing
-- the dialog).
function LabelButton(style, name, label, x, y, keys)
	local s = kButtonStyles[style]
	local description = { name = name, x = x, y = y, w = s.w, h = s.h,
		graphics = s.graphics, sound = "sfx/click.ogg",
		Text{ name = "label", x = 0, y = 0, w = s.w, h = s.h, label = label,
			flags = kHAlignCenter + kVAlignCenter, font = { kMenuFont, s.size, kLabelColour } },
	}
	for key, value in pairs(keys or {}) do
		if key == "escape" then
			if keys.close then
				gDialogEscape = function() CloseWindow() end
			else
				gDialogEscape = keys.command
			end
		else
			description[key] = value
		end
	end
	return Button(description)
end

-- Runs a layout file as a modal dialog, as DoModal does, and answers an
-- Escape that no window took with the dialog's escape button. Returns the
-- dialog's result.
function OpenDialog(file)
	local id = PushModal(file)
	gDialogEscape = nil
	ReadFile(file)
	local escape = gDialogEscape
	gDialogEscape = nil
	DoFitToChildren()
	while true do
		local m = WaitForMessage()
		if m then
			gLastMessage = m
			if m.type == kModalClosed then
				if m.name == id then
					break
				end
				gClosedWindows[m.name] = true
			elseif m.type == kPressAnyKey and m.name == kEscapeMessage and escape then
				escape()
			end
		end
		if gClosedWindows[id] then
			gClosedWindows[id] = nil
			break
		end
	end
	local result = gReturnValue
	gReturnValue = nil
	return result
end

-- A loop that a dialog's command runs (a voyage, a roll of the dice) belongs
-- to that dialog and ends with it, however the dialog closes: its own Back
-- button, Escape, or the pause dialog's Main Menu, which closes every layer
-- above the main screen at once. A command runs while its dialog is on top,
-- so the loop's owner is the layer on top when the loop starts. Dialogs
-- opened over the owner (the pause dialog) leave it open.
function DialogOwner()
	return GetWindowDepth()
end

function IsDialogOpen(owner)
	return GetWindowDepth() >= owner
end

-- One wait of a loop that belongs to owner: up to timeout ms (nil: until
-- something arrives). The layers' closings and the keys stay queued for the
-- dialogs' own waits (OpenDialog answers Escape once the loop has ended).
-- Answers whether the owner is still open, and the message that came.
function WaitInDialog(owner, timeout)
	local m = WaitForMessage(timeout, true)
	if m and (m.type == kModalClosed or m.type == kPressAnyKey) then
		table.insert(gMessageQueue, m)
	end
	return IsDialogOpen(owner), m
end

-- The left and top of a dialog of w x h in the middle of the screen. A
-- dialog's layer may be larger than the screen (the layer below it grew to
-- its children), so dialogs place themselves by the screen, not by kCenter.
function ScreenCentre(w, h)
	return ((gScreenWidth or 480) - w) / 2, ((gScreenHeight or 360) - h) / 2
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

-- The box a text field lies in: the panel's border colour round a light
-- fill, a little larger than the field at x, y of w x h. It goes before the
-- field in a layout, so the field draws over it.
function FieldBox(name, x, y, w, h)
	return Group{
		(Rectangle or Window){ name = name .. "_box", x = x - 5, y = y - 3, w = w + 10, h = h + 6,
			color = { 0.47, 0.24, 0.14, 1 }, alpha = 1 },
		(Rectangle or Window){ name = name .. "_boxfill", x = x - 3, y = y - 1, w = w + 6, h = h + 2,
			color = { 1, 0.98, 0.94, 1 }, alpha = 1 },
	}
end
