-- The crate bonus game: the stake is spread over 25 crates; the player picks
-- three, each paying what it holds into the player's money, then the other
-- crates are opened to show what they held. The first pick takes the stake
-- from the money; a player who cannot pay it cannot pick. A finished game
-- enters the high-score table.

ReadFile("ui/widgets.lua")
ReadFile("ui/story.lua")

local kStake = 1000
local kPicks = 3

local function Crates()
	local children = { name = "crates", x = 0, y = 0, w = 440, h = 278 }
	for n = 1, 25 do
		-- The loop's control variable is one variable for the whole loop: each
		-- button's command keeps a local of its own iteration.
		local crate = n
		-- The script library's arithmetic: the program's scripts have no math table.
		local column = kesMod(crate - 1, 5)
		local row = (crate - 1 - column) / 5
		table.insert(children, Button{ name = "select_" .. crate, x = 40 + column * 76, y = 12 + row * 54,
			w = 60, h = 48, command = function() PickCrate(crate) end })
	end
	return (BonusGame or Window)(children)
end

gCratePicks = 0
gCrateWinnings = 0
-- The crates picked so far (crate number -> true). An opened crate answers
-- its amount again when selected once more, so a second click on it must
-- not count as a pick.
gCratesPicked = {}

function PickCrate(n)
	if not SelectPrize or gCratePicks >= kPicks or gCratesPicked[n] then
		return
	end
	if gCratePicks == 0 and not TakeStake(kStake) then
		SetLabel("winnings", StakeRefusal(kStake))
		return
	end
	gCratesPicked[n] = true
	gCratePicks = gCratePicks + 1
	local prize = SelectPrize(n, false)
	gCrateWinnings = gCrateWinnings + prize
	AddMoney(prize)
	SetLabel("winnings", "Won: " .. kesDollars(gCrateWinnings))
	if gCratePicks == kPicks then
		for other = 1, 25 do
			SelectPrize(other, true)
		end
		LogGameScore()
	end
end

-- What the game offers as it opens: the stake, or that it cannot be paid.
local function Offer()
	if gMoney < kStake then
		return StakeRefusal(kStake)
	end
	return "Stake " .. kesDollars(kStake) .. ": pick three crates"
end

-- The dialog leaves the top of the screen free: the ledger's money line
-- stays in sight while the picks pay into it.
local kWidth, kHeight = 440, 312
local kLeft, kTop = ScreenCentre(kWidth, kHeight)

MakeDialog{
	Window{ name = "crategame", x = kLeft, y = kTop, w = kWidth, h = kHeight,
		-- The crates and the winnings reach past the dialogs' panel picture:
		-- a backdrop of the panel's colours covers the whole dialog, so
		-- nothing of an earlier frame stays where the crates were.
		Backdrop(kWidth, kHeight),
		Crates(),
		Text{ name = "winnings", x = 20, y = 280, w = 310, h = 28, label = "#" .. Offer(),
			font = { kMenuFont, 16, kPanelTextColour } },
		LabelButton("small", "back", "#Back", 340, 280, { close = true, default = true, escape = true }),
	}
}

if PrepareGame then
	gCrateTotal = PrepareGame(kStake)
end

if TestShot then
	TestShot("crates")
end
