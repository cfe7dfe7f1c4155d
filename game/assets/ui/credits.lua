-- The credits screen: the credits file shown page by page over the menu's
-- background until the player goes back.

ReadFile("ui/widgets.lua")

local kCreditsColour = Color(255, 246, 230)

MakeDialog{
	Window{ name = "credits", x = 0, y = 0, w = gScreenWidth or 480, h = gScreenHeight or 360,
		Bitmap{ name = "background", x = 0, y = 0, image = "menu/background" },
		Optional(Credits, { name = "pages", x = 20, y = 20, w = 440, h = 270, file = "credits.txt",
			font = kScriptFont, colorName = kCreditsColour, colorHeader = kTitleColour,
			colorTitle = kSubtitleColour }),
		LabelButton("small", "back", "#Back", kCenter, 320, { close = true, default = true, escape = true }),
	}
}

if TestShot then
	TestShot("credits")
end
