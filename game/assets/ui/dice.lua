-- The dice game against the gambler: "Roll" rolls the player's two first
-- dice, which settle one by one (the "Stop" button settles the next at once),
-- then the other six; the higher total of four dice wins. The dice window
-- tells how many dice have settled through gDiceRollCount. The game waits
-- for the dice, so it runs as a command (PlayDice), never while this file is
-- read: a file is read by a C function, across which a wait cannot yield.
-- A won game pays kDicePrize into the player's money.

ReadFile("ui/widgets.lua")
ReadFile("ui/story.lua")

local kDicePrize = 100

local kDieStep = 48

local function Die(index, x, y)
	return Bitmap{ name = "die_" .. index, x = x, y = y, image = "image/die1" }
end

local function Dice()
	local children = { name = "dice", x = 0, y = 0, w = 400, h = 260 }
	for i = 0, 3 do
		table.insert(children, Die(i, 20 + i * kDieStep, 190))
		table.insert(children, Die(i + 4, 20 + i * kDieStep, 40))
	end
	return (DiceGame or Window)(children)
end

local kLeft, kTop = ScreenCentre(400, 300)

MakeDialog{
	Window{ name = "dicegame", x = kLeft, y = kTop, w = 400, h = 300,
		-- The dialog is larger than the panel picture: a backdrop of the
		-- panel's colours covers all of it.
		Backdrop(400, 300),
		Dice(),
		Optional(Character, { name = "gambler", x = 240, y = 20, w = 96, h = 128,
			char = { name = "gambler", appearance = "gambler", kDefault = 70, kAngry = 30, mood = 50 } }),
		-- Whose dice each row holds: the gambler's above, the player's below.
		Text{ name = "gamblerdice", x = 20, y = 16, w = 200, h = 22, label = "#The gambler's dice",
			flags = kVAlignCenter, font = { kMenuFont, 14, kPanelTextColour } },
		Text{ name = "yourdice", x = 20, y = 232, w = 200, h = 22, label = "#Your dice",
			flags = kVAlignCenter, font = { kMenuFont, 14, kPanelTextColour } },
		Text{ name = "result", x = 20, y = 110, w = 200, h = 60, label = "#",
			font = { kMenuFont, 16, kPanelTextColour } },
		LabelButton("small", "roll", "#Roll", 130, 260, { command = function() PlayDice() end, default = true }),
		LabelButton("small", "stop", "#Stop", 220, 260, { command = function() if StopOne then StopOne() end end }),
		LabelButton("small", "back", "#Back", 310, 260, { close = true, escape = true }),
	}
}

-- Waits until count dice have settled; false when the game is abandoned
-- meanwhile: its dialog closed (Back), or Escape, which the dialog's own
-- wait then answers by closing it.
local function WaitForDice(dialog, count)
	while (gDiceRollCount or 0) < count do
		local open, m = WaitInDialog(dialog, 50)
		if not open or (m and m.type == kPressAnyKey and m.name == kEscapeMessage) then
			return false
		end
	end
	return true
end

-- The game under way in this dialog: Roll is disabled while it runs, and a
-- second press (Enter on the default button) does nothing.
local rolling = false

-- One game: the player's dice, then the others; the result and the
-- gambler's mood follow. An abandoned game pays nothing.
function PlayDice()
	if rolling or not RollFirst then
		return
	end
	rolling = true
	local dialog = DialogOwner()
	EnableWindow("roll", false)
	gDiceRollCount = 0
	RollFirst()
	if WaitForDice(dialog, 2) then
		SetLabel("result", "Your two dice: " .. PlayerTotal())
		RollSecond()
		if WaitForDice(dialog, 8) then
			local player, gambler = PlayerTotal(), CharacterTotal()
			local won = player > gambler
			if won then
				AddWinnings(kDicePrize)
				SetLabel("result", "You " .. player .. ", gambler " .. gambler .. ": you win " .. kesDollars(kDicePrize) .. "!")
			else
				SetLabel("result", "You " .. player .. ", gambler " .. gambler .. ": you lose.")
			end
			if SetCharacterMood then
				SetCharacterMood("gambler", won and 20 or 90)
			end
		end
	end
	rolling = false
	if IsDialogOpen(dialog) then
		EnableWindow("roll", true)
	end
end

if TestShot then
	TestShot("dice")
end
