-- The ledger panel the map and the harbour share: three pages (messages,
-- factories, inventory) behind their tab buttons, the badge with money, date,
-- rank and score, the quest window that slides in and out, and the button to
-- the other screen. LedgerPanel(mode, keys) returns the panel for the mode
-- ("map" or "port"); keys.to_map / keys.to_port are the button keys
-- (command, close...) of the buttons that leave the screen.

ReadFile("ui/widgets.lua")

kLedgerWidth = 168

local function Page(name, keys)
	keys.name = name
	keys.x = 0
	keys.y = 0
	return (DynamicWindow or Window)(keys)
end

-- A page tab: a third of the panel's width, with pictures of that size.
local kTabWidth = 56
local kTabHeight = 28

local function Tab(name, label, x)
	return Button{ name = "btn_" .. name, x = x, y = 92, w = kTabWidth, h = kTabHeight, type = kRadio,
		-- A tab is a radio button: its fourth picture is the selected tab
		-- under the pointer, which keeps the pressed look.
		graphics = { "menu/tab", "menu/tab_down", "menu/tab_over", "menu/tab_down" },
		sound = "sfx/click.ogg",
		command = function()
			if SetLedgerContents then
				SetLedgerContents(name)
			end
		end,
		Text{ name = "label", x = 0, y = 0, w = kTabWidth, h = kTabHeight, label = label,
			flags = kHAlignCenter + kVAlignCenter, font = { kMenuFont, 12, kLabelColour } },
	}
end

local function BadgeLine(name, y, size)
	return Text{ name = name, x = 6, y = y, w = kLedgerWidth - 12, h = 20, label = "#",
		font = { kMenuFont, size, kLabelColour } }
end

-- The panel from top to bottom: the badge, the tabs, the page and, below
-- the page, the quest window with the button that leaves the screen at its
-- foot. The shown quest window starts where the page ends, so no page is
-- covered; hidden, it shows its top strip only, under the button.
local kContentsTop = 120
local kContentsHeight = 104
local kQuestHeight = 94
local kLeaveButtonFromBottom = 34

function LedgerPanel(mode, keys)
	keys = keys or {}
	local height = (gScreenHeight or 360) - 40
	return (Ledger or Window){ name = "ledger", x = (gScreenWidth or 480) - kLedgerWidth, y = 0,
		w = kLedgerWidth, h = height, mode = mode, view = "factories",
		-- The running game's money and date (ui/story.lua) when the screen has them.
		data = LedgerData and LedgerData() or nil,
		showQuestY = kContentsTop + kContentsHeight + 2, hideQuestY = height - 30,
		Rectangle{ name = "backing", x = 0, y = 0, w = kLedgerWidth, h = height,
			color = { 0.1, 0.05, 0.02, 1 }, alpha = 0.7 },
		Window{ name = "badge", x = 0, y = 0, w = kLedgerWidth, h = 88,
			BadgeLine("money", 2, 18),
			BadgeLine("date", 24, 14),
			BadgeLine("rank", 44, 14),
			BadgeLine("score", 64, 14),
		},
		BeginGroup(),
		Tab("messages", "#News", 0),
		Tab("factories", "#Works", 56),
		Tab("inventory", "#Stock", 112),
		Window{ name = "contents", x = 0, y = kContentsTop, w = kLedgerWidth, h = kContentsHeight,
			Page("messages", { contents = "ui/ledger_messages.lua" }),
			Page("factories", { contents = "ui/ledger_factories.lua" }),
			Page("inventory", { contents = "ui/ledger_inventory.lua" }),
		},
		Window{ name = "quest", x = 0, y = height - 30, w = kLedgerWidth, h = kQuestHeight,
			Rectangle{ name = "questbacking", x = 0, y = 0, w = kLedgerWidth, h = kQuestHeight,
				color = { 0.3, 0.2, 0.1, 1 }, alpha = 0.9 },
			Text{ name = "quest_text", x = 6, y = 4, w = kLedgerWidth - 12,
				h = kQuestHeight - kLeaveButtonFromBottom - 8,
				label = "#Bring ten crates of pralines to the harbour",
				font = { kMenuFont, 13, kLabelColour } },
		},
		LabelButton("small", "to_map", "#To map", 42, height - kLeaveButtonFromBottom, keys.to_map),
		LabelButton("small", "to_port", "#To port", 42, height - kLeaveButtonFromBottom, keys.to_port),
	}
end
