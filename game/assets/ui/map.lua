-- The world map: the sea with its islands, the colour mask, the harbour
-- button and the journey window. Sailing to the harbour takes three weeks of
-- travel on the map, then the port screen opens.

ReadFile("ui/widgets.lua")
ReadFile("ui/story.lua")
ReadFile("ui/ledger.lua")

-- The route to the harbour (two curved segments) and its length in weeks.
-- The map draws the points at 0.6 of their values: from the first island at
-- (66, 72) over the north to the harbour's island at (240, 80), left of the
-- ledger panel and above the Harbour button.
local kRoute = { { 110, 120 }, { 167, 17 }, { 267, 33 }, { 283, 100 },
	{ 300, 167 }, { 467, 200 }, { 400, 133 }, weeks = 3 }

-- The voyage under way on this map: a second click on Harbour (or To port)
-- while the ship sails does nothing.
local sailing = false

local function EnableVoyageButtons(on)
	EnableWindow("harbour", on)
	EnableWindow("to_port", on)
end

-- The voyage belongs to the map: it ends when the map closes (Back, or the
-- pause dialog's Main Menu), and only a voyage that reached its end opens
-- the harbour.
local function SailToHarbour()
	if sailing then
		return
	end
	sailing = true
	local map = DialogOwner()
	EnableVoyageButtons(false)
	InitiateTravel(kRoute)
	for week = 1, kRoute.weeks do
		TravelOneWeek("ship")
		while StillTravelling() and IsDialogOpen(map) do
			WaitInDialog(map)
		end
		if not IsDialogOpen(map) then
			return
		end
		PassWeek()
	end
	ReachHarbour()
	if TestShot then
		TestShot("map")
	end
	OpenDialog("ui/port.lua")
	sailing = false
	EnableVoyageButtons(true)
end

MakeDialog{
	(Map or Window){ name = "map", x = 0, y = 0, w = gScreenWidth or 480, h = gScreenHeight or 360,
		ports = { harbour = { available = true, visited = true }, island = { available = true } },
		Bitmap{ name = "background", x = 0, y = 0, image = "map/background" },
		Bitmap{ name = "colormask", x = 0, y = 0 },
		-- Below the harbour's island.
		-- The journey (ship and trail) under the buttons and the ledger: a
		-- click meant for them never lands on it. The route keeps clear of them.
		Optional(MapTravel, { name = "journey", x = 0, y = 0, w = gScreenWidth or 480,
			h = gScreenHeight or 360 }),
		LabelButton("small", "harbour", "#Harbour", 198, 134, { command = SailToHarbour }),
		LabelButton("small", "back", "#Back", 10, 320, { close = true }),
		LedgerPanel("map", { to_port = { command = SailToHarbour } }),
	}
}
