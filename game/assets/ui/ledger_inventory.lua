-- The ledger's inventory page: what the ship carries (ui/story.lua), read
-- again each time the page is shown.

MakeDialog{
	Bitmap{ name = "praline", x = 6, y = 6, image = "item/praline" },
	Text{ name = "pralines", x = 28, y = 4, w = 116, h = 20, label = "#Pralines: " .. (gPralines or 0),
		font = { kMenuFont, 13, kLabelColour } },
}
