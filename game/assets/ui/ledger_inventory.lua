-- The ledger's inventory page: what the ship carries.

MakeDialog{
	Bitmap{ name = "praline", x = 6, y = 6, image = "item/praline" },
	Text{ name = "pralines", x = 28, y = 4, w = 116, h = 20, label = "#Pralines: 12",
		font = { kMenuFont, 13, kLabelColour } },
}
