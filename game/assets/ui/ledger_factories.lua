-- The ledger's factories page: the praline works with its storage bars (one
-- over-full, shown full; one nearly full, one at the medium mark and one in
-- trouble) and its press turning out pralines, which come to rest on the
-- panel's bottom line, above the quest window.

MakeDialog{
	(FactoryStatus or Window){ name = "factorystatus", x = 0, y = 0, w = 150, h = 104,
		colorLoads = { 0.2, 0.8, 0.2, 1 }, colorFull = { 0.9, 0.8, 0.1, 1 },
		colorMedium = { 0.9, 0.5, 0.1, 1 }, colorTrouble = { 0.8, 0.1, 0.1, 1 },
		bars = { { 10, 20, 24, 100, 1.2 }, { 30, 20, 44, 100, 0.8 }, { 50, 20, 64, 100, 0.3 },
			{ 120, 20, 134, 100, 0.6 } },
		products = { { 80, 40, "praline", 45, "press", 4 } },
	},
}
