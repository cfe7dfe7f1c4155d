-- The harbour: three buildings with their popups, a cart driving along the
-- quay, a railing tiled across the screen, the harbour flag, a rollover over
-- the sea and fireworks over the roofs.

ReadFile("ui/widgets.lua")
ReadFile("ui/story.lua")
ReadFile("ui/ledger.lua")

local Label = TightText or Text

-- The buildings' centres on the quay: all left of the ledger panel, which
-- covers the screen from kLedgerLeft on.
local kLedgerLeft = (gScreenWidth or 480) - kLedgerWidth
local kBakeryX = 60
local kMarketX = 166
local kOfficeX = 262

-- A building's popup: its name on a dark translucent panel.
local function Popup(name)
	return "MakeDialog{ Rectangle{ x = 0, y = 0, color = { 0.1, 0.05, 0.02, 1 }, alpha = 0.8, inset = 6,"
		.. " (TightText or Text){ x = 0, y = 0, w = 200, h = 24, label = '#" .. name .. "',"
		.. " font = { kMenuFont, 18, kLabelColour } } } }"
end

-- A building's command: remembers the visit, then opens the building's game
-- when it has one.
local function Visit(name, game)
	return function()
		gVisitedBuilding = name
		if game then
			OpenDialog(game)
		end
	end
end

-- The gambler on the quay and the two buttons that please or annoy him.
local function Gambler()
	return Optional(Character, { name = "quaygambler", x = 20, y = 0, w = 96, h = 128,
		char = { name = "gambler", appearance = "gambler", kDefault = 70, kAngry = 30, mood = 50 } })
end

local function MoodButton(name, label, x, mood)
	return LabelButton("small", name, label, x, 124, { command = function()
		if SetCharacterMood then
			SetCharacterMood("gambler", mood)
		end
	end })
end

-- The harbour picture lies under the port window: the port draws its
-- buildings, cart and fireworks before its children.
MakeDialog{
	Bitmap{ name = "background", x = 0, y = 0, image = "port/background" },
	(Port or Window){ name = "port", x = 0, y = 0, w = gScreenWidth or 480, h = gScreenHeight or 360,
		-- The buildings' names on the quay while the harbour opens (a window
		-- shows only what lies inside it).
		-- Each name under its building (a tight label keeps its text's left
		-- edge: about half the name's width left of the building's centre).
		Window{ name = "buildinglabels", x = 0, y = 250, w = kLedgerLeft, h = 32,
			Label{ name = "bakery_label", x = kBakeryX - 25, y = 4, w = 100, h = 24, label = "#Bakery",
				font = { kMenuFont, 16, kPanelTextColour } },
			Label{ name = "market_label", x = kMarketX - 25, y = 4, w = 100, h = 24, label = "#Market",
				font = { kMenuFont, 16, kPanelTextColour } },
			Label{ name = "office_label", x = kOfficeX - 22, y = 4, w = 100, h = 24, label = "#Office",
				font = { kMenuFont, 16, kPanelTextColour } },
		},
		-- The flag waves on the quay between the bakery and the market.
		Optional(Sprite, { name = "flag", x = 116, y = 234, image = "port/flag.xml" }),
		-- The sea between the railing and the buttons below it: its popup
		-- stays while the pointer is on the rollover, so the rollover ends
		-- where the buttons begin (a move onto a button closes the popup),
		-- and the popup opens above the pointer, over the quay.
		Optional(Rollover, { name = "sea", x = 0, y = 300, w = kLedgerLeft, h = 18,
			area = { { 0, 0, kLedgerLeft, 18 } }, yOffset = -34, rolloverSound = "rollover",
			contents = Popup("The open sea") }),
		LabelButton("small", "back", "#Back", 10, 320, { close = true }),
		Gambler(),
		MoodButton("tip", "#Tip him", 10, 90),
		MoodButton("tease", "#Tease him", 100, 10),
		LedgerPanel("port", { to_map = { close = true } }),
		LabelButton("small", "dice", "#Dice", 100, 320, { command = function() OpenDialog("ui/dice.lua") end }),
		LabelButton("small", "crates", "#Crates", 190, 320, { command = function() OpenDialog("ui/crates.lua") end }),
	}
}

if kesAddSprite then
	kesAddSprite{ image = "port/house1", x = kBakeryX, y = 202, contents = Popup("Bakery"),
		labelx = 60, labely = 100, command = Visit("bakery", "ui/bakery.lua") }
	kesAddSprite{ image = "port/house2", x = kMarketX, y = 210, contents = Popup("Market"),
		command = Visit("market", "ui/dice.lua") }
	kesAddSprite{ image = "port/house3", x = kOfficeX, y = 214, contents = Popup("Office"),
		command = Visit("office", "ui/crates.lua") }
	-- Path points count at 0.6 of their values: the cart drives at y 262
	-- from x 24 to 440 and back.
	kesAddSprite{ image = "port/cart", x = 0, y = 262, time = 8000, bounce = true, hflip = true,
		path = { { 40, 437 }, { 250, 437 }, { 500, 437 }, { 733, 437 } } }
	kesAddSprite{ image = "port/fence", x = 16, y = 292, htile = true }
	StartFireworks()
end

if TestShot then
	TestShot("port")
end
