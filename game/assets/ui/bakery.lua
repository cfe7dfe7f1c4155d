-- The harbour's bakery: a small dialog over the quay that tells what the
-- bakery does and sells the player a tray of pralines once a visit, paid
-- from the player's money. Back (or Escape) returns to the quay.

ReadFile("ui/widgets.lua")
ReadFile("ui/story.lua")

local kTrayPrice = 50

local function BuyTray()
	if gMoney < kTrayPrice then
		SetLabel("bakerynote", "You cannot pay for a tray yet.")
		return
	end
	AddMoney(-kTrayPrice)
	AddTray()
	EnableWindow("buy", false)
	SetLabel("bakerynote", "A tray of pralines is yours. Trays bought: " .. gPralineTrays)
end

local kLeft, kTop = ScreenCentre(300, 180)

MakeDialog{
	Window{ name = "bakery", x = kLeft, y = kTop, w = 300, h = 180,
		Backdrop(300, 180),
		Text{ name = "bakerytitle", x = 10, y = 10, w = 280, h = 32, label = "#The Bakery",
			flags = kHAlignCenter + kVAlignCenter, font = { kMenuFont, 22, kPanelTextColour } },
		Text{ name = "bakerynote", x = 16, y = 48, w = 268, h = 70,
			label = "#Fresh pralines for the voyage: " .. kesDollars(kTrayPrice) .. " a tray.",
			flags = kHAlignCenter + kVAlignCenter, font = { kMenuFont, 14, kPanelTextColour } },
		LabelButton("small", "buy", "#Buy", 50, 136, { command = BuyTray, default = true }),
		LabelButton("small", "back", "#Back", 166, 136, { close = true, escape = true }),
	}
}
