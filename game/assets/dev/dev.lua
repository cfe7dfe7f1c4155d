-- Developer tools, loaded only in developer mode (kesCheckConfig("dev")):
-- by the main script at start-up and by the world map when it is laid out.
-- They write reports into the user folder and never change the game.

-- DevReport(): "dev_report.txt" with the time, the version, the screen
-- globals and the player profiles.
function DevReport()
	local lines = {
		"report " .. kesTimeStamp(),
		gVersionString or "",
		"screen " .. gRealWidth .. "x" .. gRealHeight .. " offset " .. gRealXOffset .. "," .. gRealYOffset,
		"download " .. (gDownloadURL or ""),
		"users " .. GetNumUsers() .. " current " .. GetCurrentUser(),
	}
	for i = 0, GetNumUsers() - 1 do
		table.insert(lines, "user " .. i .. " " .. GetUserName(i))
	end
	kesWriteToFile("dev_report.txt", table.concat(lines, "\n") .. "\n")
end

-- DevRunScript(name): runs a script file of the package by name, for trying
-- out layout files and dialogs.
function DevRunScript(name)
	ReadFile(name)
end

DevReport()
