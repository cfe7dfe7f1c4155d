-- Player profiles: a list of the players, a name field and the buttons that
-- create, select, rename and delete a player. Run with OpenDialog; the Close
-- button and Escape end the dialog, Enter creates a player with the typed name.

ReadFile("ui/widgets.lua")

-- The list shows this many players; creating more is refused.
local kProfileSlots = 6
local kSlotTop = 52
local kSlotStep = 28
-- Characters a name may not hold: mark-up, entities and string-table
-- references.
local kNameIgnore = "<>&%#"
local kNameLength = 16

local function SlotName(i)
	return "user" .. i
end

local function ShowStatus(text)
	SetLabel("status", text)
end

-- The index of the player picked in the list, or nil.
local function PickedUser()
	local n = GetNumUsers()
	for i = 1, kProfileSlots do
		if i <= n and GetButtonToggleState(SlotName(i)) then
			return i - 1
		end
	end
	return nil
end

local function Refresh()
	local n = GetNumUsers()
	local current = GetCurrentUser()
	for i = 1, kProfileSlots do
		local slot = SlotName(i)
		EnableWindow(slot, i <= n)
		if i <= n then
			SetLabel(slot, GetUserName(i - 1))
		end
		SetButtonToggleState(slot, i - 1 == current)
	end
	if current >= 0 then
		ShowStatus(GetString("profiles_current", GetUserName(current)))
	else
		ShowStatus(GetString("profiles_none"))
	end
end

-- The text without blanks at its ends.
local function Trimmed(text)
	local _, _, inner = string.find(text, "^%s*(.-)%s*$")
	return inner or ""
end

-- Whether a player other than `except` (an index, or nil) has the name,
-- whatever the case of its letters: "Ada" and "ada" are one player.
local function NameTaken(name, except)
	local wanted = string.lower(name)
	for i = 0, GetNumUsers() - 1 do
		if i ~= except and string.lower(GetUserName(i)) == wanted then
			return true
		end
	end
	return false
end

-- The typed name, without blanks at its ends, when it can be used for a
-- player (the player `except` may keep its own name); shows why not
-- otherwise.
local function UsableName(except)
	local name = Trimmed(GetLabel("nameedit"))
	if name == "" then
		ShowStatus(GetString("profiles_nameempty"))
		return nil
	end
	if NameTaken(name, except) then
		ShowStatus(GetString("profiles_nameinuse"))
		return nil
	end
	return name
end

local function CreateProfile()
	if GetNumUsers() >= kProfileSlots then
		ShowStatus(GetString("profiles_full"))
		return
	end
	local name = UsableName()
	if name then
		CreateNewUser(name)
		SetLabel("nameedit", "")
		Refresh()
	end
	-- The click took the focus to the button: the next name is typed at once.
	SetFocus("nameedit")
end

local function SelectProfile()
	local user = PickedUser()
	if user then
		SetCurrentUser(user)
	end
	Refresh()
end

local function RenameProfile()
	local user = PickedUser()
	if not user then
		return
	end
	local name = UsableName(user)
	if name then
		SetUserName(user, name)
		SetLabel("nameedit", "")
		Refresh()
	end
end

-- Deleting a player keeps the current one current (the profiles class
-- picks another when the list changes): the current player is found again
-- by name.
local function DeleteProfile()
	local user = PickedUser()
	if user then
		local current = GetCurrentUser()
		local keep = current >= 0 and current ~= user and GetUserName(current)
		DeleteUser(user)
		if keep then
			for i = 0, GetNumUsers() - 1 do
				if GetUserName(i) == keep then
					SetCurrentUser(i)
					break
				end
			end
		end
	end
	Refresh()
end

-- One entry of the player list: a radio button whose label is the name.
local function Slot(i)
	return Button{ name = SlotName(i), x = 16, y = kSlotTop + (i - 1) * kSlotStep, w = 200, h = 24,
		type = kRadio,
		-- A radio button's pictures: off, on, hover while off, hover while on.
		graphics = { "menu/listitem", "menu/listitem_on", "menu/listitem_over", "menu/listitem_on_over" },
		Text{ name = "label", x = 8, y = 0, w = 184, h = 24, label = "",
			flags = kHAlignLeft + kVAlignCenter, font = { kMenuFont, 14, kLabelColour } },
	}
end

local slots = { BeginGroup() }
for i = 1, kProfileSlots do
	table.insert(slots, Slot(i))
end

local panel = { name = "panel", x = kCenter, y = kCenter, w = 320, h = 280, image = "menu/panel",
	Text{ name = "title", x = 0, y = 10, w = 320, h = 32, label = "profiles_title",
		flags = kHAlignCenter + kVAlignCenter, font = { kMenuFont, 22, kPanelTextColour } },
	Group(slots),
	LabelButton("small", "create", "profiles_create", 224, 52, { command = CreateProfile, default = true }),
	LabelButton("small", "select", "profiles_select", 224, 86, { command = SelectProfile }),
	LabelButton("small", "rename", "profiles_rename", 224, 120, { command = RenameProfile }),
	LabelButton("small", "delete", "profiles_delete", 224, 154, { command = DeleteProfile }),
	Text{ name = "namecaption", x = 16, y = 224, w = 56, h = 24, label = "profiles_name",
		flags = kHAlignLeft + kVAlignCenter, font = { kMenuFont, 14, kPanelTextColour } },
	TextEdit{ name = "nameedit", x = 72, y = 224, w = 144, h = 24, label = "",
		length = kNameLength, ignore = kNameIgnore,
		flags = kHAlignLeft + kVAlignCenter, font = { "", 14, kPanelTextColour } },
	-- Two lines: the longest hint takes both.
	Text{ name = "status", x = 16, y = 244, w = 200, h = 32, label = "",
		flags = kHAlignLeft + kVAlignCenter, font = { "", 11, kPanelTextColour } },
	LabelButton("small", "close", "profiles_close", 224, 244, { close = true, escape = true }),
}

MakeDialog{
	Window{ name = "profiles", x = 0, y = 0, w = gScreenWidth or 480, h = gScreenHeight or 360,
		Bitmap(panel),
	}
}
Refresh()
SetFocus("nameedit")
