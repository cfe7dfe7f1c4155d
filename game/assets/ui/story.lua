-- The demo's story: the player's money, the weeks gone by, the rank and the
-- score, which the ledger's badge shows, and the pralines in the hold, which
-- its Stock page shows. Play starts a new game; a week at sea moves the
-- date; the harbour's games take their stakes from the money and pay their
-- prizes into it. Layout files read this file (ReadFile) before they use it;
-- reading it again keeps the running game.

-- Money at the start of a game: one crate game's stake and something
-- over for the dice and the bakery.
kStartMoney = 1500
-- Pralines in the ship's hold at the start of a game, and in one tray.
kStartPralines = 12
kTrayPralines = 12
-- The money from which the ranks above the first begin (rank 2 onwards).
kRankMoney = { 2000, 3000, 5000, 8000, 12000, 20000, 35000, 60000 }

gMoney = gMoney or 0
gWeeksSailed = gWeeksSailed or 0
gVoyages = gVoyages or 0
gPralines = gPralines or kStartPralines
-- The trays bought at the bakery in this game.
gPralineTrays = gPralineTrays or 0

-- The player's rank: a Newcomer (0) until a voyage has reached the harbour,
-- then a Sweets Peddler (1), and one rank more for each step of kRankMoney
-- the money has reached.
function PlayerRank()
	if gVoyages == 0 then
		return 0
	end
	local rank = 1
	for i = 1, table.getn(kRankMoney) do
		if gMoney >= kRankMoney[i] then
			rank = i + 1
		end
	end
	return rank
end

-- The player's score, which the ledger's badge shows as "$N/week": the
-- money made beyond the starting money, per week gone by, in whole dollars;
-- $0 while nothing has been made or no week has passed. It follows the
-- money, so the badge's money and score always agree.
function PlayerScore()
	local made = gMoney - kStartMoney
	if made <= 0 or gWeeksSailed <= 0 then
		return 0
	end
	return kesFloor(made / gWeeksSailed)
end

-- What a new ledger shows: the money, date, rank and score of the running
-- game.
function LedgerData()
	return { money = gMoney, weeks = gWeeksSailed, rank = PlayerRank(), score = PlayerScore() }
end

local function ShowStanding()
	if UpdateBadge then
		UpdateBadge{ money = gMoney, weeks = gWeeksSailed, rank = PlayerRank(), score = PlayerScore() }
	end
end

-- A new game: the starting money and pralines, no trays bought yet, the
-- first week, the ledger afresh.
function NewGame()
	gMoney = kStartMoney
	gWeeksSailed = 0
	gVoyages = 0
	gPralines = kStartPralines
	gPralineTrays = 0
	if ResetLedger then
		ResetLedger(gMoney)
	end
	ShowStanding()
end

-- The money changes by amount (never below nothing); the live ledgers'
-- counters run to it, and the score follows.
function AddMoney(amount)
	gMoney = gMoney + amount
	if gMoney < 0 then
		gMoney = 0
	end
	ShowStanding()
end

-- A stake: taken from the money when the player can pay it (true), else
-- nothing is taken (false).
function TakeStake(stake)
	if gMoney < stake then
		return false
	end
	AddMoney(-stake)
	return true
end

-- What a game tells a player who cannot pay its stake.
function StakeRefusal(stake)
	return "You need " .. kesDollars(stake) .. " to play."
end

-- A finished game of the harbour enters the high-score table (the web
-- story game's; the high-score screen opens on it): the player's score
-- with the rank, the weeks and the money as the ledger shows them. Each
-- player keeps the best entry only.
function LogGameScore()
	if kesLogScore then
		kesLogScore(PlayerScore(), string.format("%d-%09d-%09d", PlayerRank(), gWeeksSailed, gMoney), 0)
	end
end

-- One more week has passed: the live ledgers show the new date and the
-- score per week.
function PassWeek()
	gWeeksSailed = gWeeksSailed + 1
	ShowStanding()
end

-- A voyage has reached the harbour: the player's standing may rise.
function ReachHarbour()
	gVoyages = gVoyages + 1
	ShowStanding()
end

-- A tray bought: its pralines join the hold; the ledger's Stock page shows
-- them.
function AddTray()
	gPralineTrays = gPralineTrays + 1
	gPralines = gPralines + kTrayPralines
	if UpdateLedgerContents then
		UpdateLedgerContents("inventory")
	end
end
