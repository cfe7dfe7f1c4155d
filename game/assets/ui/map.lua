-- The world map: the sea with its islands, the colour mask, the harbour
-- button and the journey window. Sailing to the harbour takes three weeks of
-- travel on the map, then the port screen opens.

ReadFile("ui/widgets.lua")
ReadFile("ui/ledger.lua")

-- The route to the harbour (two curved segments) and its length in weeks.
local kRoute = { { 110, 120 }, { 200, 60 }, { 300, 300 }, { 420, 200 },
	{ 520, 120 }, { 600, 280 }, { 650, 183 }, weeks = 3 }

local function SailToHarbour()
	InitiateTravel(kRoute)
	for week = 1, kRoute.weeks do
		TravelOneWeek("ship")
		while StillTravelling() do
			WaitForMessage()
		end
		gWeeksSailed = week
	end
	if TestShot then
		TestShot("map")
	end
	DoModal("ui/port.lua")
end

MakeDialog{
	(Map or Window){ name = "map", x = 0, y = 0, w = gScreenWidth or 480, h = gScreenHeight or 360,
		ports = { harbour = { available = true, visited = true }, island = { available = true } },
		Bitmap{ name = "background", x = 0, y = 0, image = "map/background" },
		Bitmap{ name = "colormask", x = 0, y = 0 },
		LabelButton("small", "harbour", "#Harbour", 350, 100, { command = SailToHarbour }),
		LabelButton("small", "back", "#Back", 10, 320, { close = true }),
		LedgerPanel("map", { to_port = { command = SailToHarbour } }),
		Optional(MapTravel, { name = "journey", x = 0, y = 0, w = gScreenWidth or 480,
			h = gScreenHeight or 360 }),
	}
}
