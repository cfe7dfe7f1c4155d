-- The demo's story: the player's money and the weeks gone by, which the
-- ledger's badge shows. Play starts a new game; a week at sea moves the
-- date; the harbour's games pay into the money. Layout files read this file
-- (ReadFile) before they use it; reading it again keeps the running game.

-- Money at the start of a game.
kStartMoney = 1000

gMoney = gMoney or 0
gWeeksSailed = gWeeksSailed or 0

-- What a new ledger shows: the money and the date of the running game.
function LedgerData()
	return { money = gMoney, weeks = gWeeksSailed }
end

-- A new game: the starting money, the first week, the ledger afresh.
function NewGame()
	gMoney = kStartMoney
	gWeeksSailed = 0
	if ResetLedger then
		ResetLedger(gMoney)
	end
end

-- The money changes by amount (never below nothing); the live ledgers'
-- counters run to it.
function AddMoney(amount)
	gMoney = gMoney + amount
	if gMoney < 0 then
		gMoney = 0
	end
	if UpdateBadge then
		UpdateBadge{ money = gMoney }
	end
end

-- One more week has passed: the live ledgers show the new date.
function PassWeek()
	gWeeksSailed = gWeeksSailed + 1
	if UpdateBadge then
		UpdateBadge{ weeks = gWeeksSailed }
	end
end
