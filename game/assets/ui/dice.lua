-- The dice game against the gambler, one game per dialog (the dice window
-- plays one game: its rolling time runs on from the first roll to the
-- last; the harbour's Dice opens a new dialog for the next game). "Roll"
-- takes the stake from the player's money and rolls the player's two first
-- dice, which settle one by one (the "Stop" button settles the next at
-- once); then the player bets: "Raise" stakes as much again and rolls on,
-- "Roll" rolls on with the stake as it is. The other six dice follow; the
-- higher total of four dice wins twice the stake, an equal or lower one
-- loses it. A game abandoned on the way (Back, Escape) keeps the stake. A
-- player who cannot pay the stake cannot roll. The dice window tells how
-- many dice have settled through gDiceRollCount. The game waits for the
-- dice, so it runs as commands (PlayDice, RaiseStake), never while this file
-- is read: a file is read by a C function, across which a wait cannot
-- yield. A finished game enters the high-score table.

ReadFile("ui/widgets.lua")
ReadFile("ui/story.lua")

local kDiceStake = 100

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

-- Where the dialog's game stands: "ready" to roll, "rolling", "betting"
-- between the player's first two dice and the rest, or "done".
local stage = "ready"
-- What the player has staked in this game.
local stake = 0

-- What the dialog says as it opens: the stake, or that it cannot be paid.
local function Offer()
	if gMoney < kDiceStake then
		return StakeRefusal(kDiceStake)
	end
	return "Stake " .. kesDollars(kDiceStake) .. ": press Roll to play."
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
		Text{ name = "result", x = 20, y = 96, w = 220, h = 88, label = "#" .. Offer(),
			font = { kMenuFont, 16, kPanelTextColour } },
		LabelButton("small", "raise", "#Raise", 40, 260, { command = function() RaiseStake() end }),
		LabelButton("small", "roll", "#Roll", 130, 260, { command = function() PlayDice() end, default = true }),
		LabelButton("small", "stop", "#Stop", 220, 260, { command = function() if StopOne then StopOne() end end }),
		LabelButton("small", "back", "#Back", 310, 260, { close = true, escape = true }),
	}
}

EnableWindow("raise", false)
if gMoney < kDiceStake then
	EnableWindow("roll", false)
end

-- One wait of the game in the dialog: false when the game is abandoned
-- meanwhile: its dialog closed (Back), or Escape, which the dialog's own
-- wait then answers by closing it.
local function Wait(dialog)
	local open, m = WaitInDialog(dialog, 50)
	return open and not (m and m.type == kPressAnyKey and m.name == kEscapeMessage)
end

-- Waits until count dice have settled; false when the game is abandoned.
local function WaitForDice(dialog, count)
	while (gDiceRollCount or 0) < count do
		if not Wait(dialog) then
			return false
		end
	end
	return true
end

-- The player's first two dice, after the stake is taken; the bet comes
-- next.
local function RollFirstDice()
	if not TakeStake(kDiceStake) then
		SetLabel("result", StakeRefusal(kDiceStake))
		return
	end
	stage = "rolling"
	stake = kDiceStake
	local dialog = DialogOwner()
	EnableWindow("roll", false)
	SetLabel("result", "Stake " .. kesDollars(stake) .. ": your dice roll.")
	gDiceRollCount = 0
	RollFirst()
	if not WaitForDice(dialog, 2) then
		return
	end
	stage = "betting"
	local canRaise = gMoney >= kDiceStake
	if canRaise then
		SetLabel("result", "Your two dice: " .. PlayerTotal() .. ". Raise the stake by " .. kesDollars(kDiceStake)
			.. ", or roll on.")
	else
		SetLabel("result", "Your two dice: " .. PlayerTotal() .. ". Roll on.")
	end
	EnableWindow("raise", canRaise)
	EnableWindow("roll", true)
end

-- The other six dice; the result, the prize and the gambler's mood follow.
local function RollOtherDice()
	stage = "rolling"
	local dialog = DialogOwner()
	EnableWindow("raise", false)
	EnableWindow("roll", false)
	SetLabel("result", "Stake " .. kesDollars(stake) .. ": the dice roll.")
	RollSecond()
	if not WaitForDice(dialog, 8) then
		return
	end
	stage = "done"
	local player, gambler = PlayerTotal(), CharacterTotal()
	local won = player > gambler
	if won then
		AddMoney(2 * stake)
		SetLabel("result", "You " .. player .. ", gambler " .. gambler .. ": you win " .. kesDollars(2 * stake) .. "!")
	else
		SetLabel("result", "You " .. player .. ", gambler " .. gambler .. ": you lose " .. kesDollars(stake) .. ".")
	end
	if SetCharacterMood then
		SetCharacterMood("gambler", won and 20 or 90)
	end
	LogGameScore()
end

-- "Roll": starts the game, or rolls on with the stake as it is once the
-- player's first two dice have settled. Pressed while the dice roll or
-- after the game (Enter on the default button), it does nothing.
function PlayDice()
	if not RollFirst then
		return
	end
	if stage == "ready" then
		RollFirstDice()
	elseif stage == "betting" then
		RollOtherDice()
	end
end

-- "Raise": once the player's first two dice have settled, stakes as much
-- again and rolls on.
function RaiseStake()
	if stage ~= "betting" or not RollFirst then
		return
	end
	if TakeStake(kDiceStake) then
		stake = stake + kDiceStake
	end
	RollOtherDice()
end

if TestShot then
	TestShot("dice")
end
