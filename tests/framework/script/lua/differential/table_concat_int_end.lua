-- table.concat over positions at the end of the int range stops at the last
-- position asked for.
local t = {[2147483645] = "z", [2147483646] = "a", [2147483647] = "b"}
print(table.concat(t, "-", 2147483646, 2147483647))
print(table.concat(t, "", 2147483647, 2147483647))
print(table.concat(t, "-", 2147483647, 2147483646) == "")
print(table.concat(t, ",", 2147483645, 2147483647))
print((pcall(table.concat, t, ",", 2147483644, 2147483647)))
