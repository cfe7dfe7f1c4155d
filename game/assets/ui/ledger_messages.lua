-- The ledger's messages page: the latest news, one line each.

MakeDialog{
	Text{ name = "news", x = 6, y = 4, w = 138, h = 96,
		label = "#The harbour market opens on Monday.",
		font = { kMenuFont, 13, kLabelColour } },
}
