-- The crate bonus game: the stake is spread over 25 crates; the player picks
-- three, then the other crates are opened to show what they held.

ReadFile("ui/widgets.lua")

local kStake = 1000
local kPicks = 3

local function Crates()
	local children = { name = "crates", x = 0, y = 0, w = 440, h = 300 }
	for n = 1, 25 do
		-- The script library's arithmetic: the program's scripts have no math table.
		local column = kesMod(n - 1, 5)
		local row = (n - 1 - column) / 5
		table.insert(children, Button{ name = "select_" .. n, x = 40 + column * 76, y = 20 + row * 54,
			w = 60, h = 48, command = function() PickCrate(n) end })
	end
	return (BonusGame or Window)(children)
end

gCratePicks = 0
gCrateWinnings = 0

-- The finished game's score: the winnings, with the entry's data (rank,
-- weeks at sea, money) in the high-score table's form.
function LogCrateScore()
	if kesLogScore then
		kesLogScore(gCrateWinnings, string.format("1-%09d-%09d", gWeeksSailed or 0, gCrateWinnings), 0)
	end
end

function PickCrate(n)
	if not SelectPrize or gCratePicks >= kPicks then
		return
	end
	gCratePicks = gCratePicks + 1
	gCrateWinnings = gCrateWinnings + SelectPrize(n, false)
	SetLabel("winnings", "Won: " .. kesDollars(gCrateWinnings))
	if gCratePicks == kPicks then
		for other = 1, 25 do
			SelectPrize(other, true)
		end
		LogCrateScore()
	end
end

MakeDialog{
	Window{ name = "crategame", x = kCenter, y = kCenter, w = 440, h = 340,
		-- The crates and the winnings reach past the dialogs' panel picture:
		-- a backdrop of the panel's colours covers the whole dialog, so
		-- nothing of an earlier frame stays where the crates were.
		Backdrop(440, 340),
		Crates(),
		Text{ name = "winnings", x = 20, y = 300, w = 200, h = 30, label = "#Pick three crates",
			font = { kMenuFont, 16, kPanelTextColour } },
		LabelButton("small", "back", "#Back", 340, 304, { close = true }),
	}
}

if PrepareGame then
	gCrateTotal = PrepareGame(kStake)
end

if TestShot then
	TestShot("crates")
end
