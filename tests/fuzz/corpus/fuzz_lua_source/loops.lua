local i, t = 0, {}
while i < 10 do i = i + 1 if i == 5 then continue end t[i] = true end
for a = 1, 3 do for b = 1, 3 do if b == 2 then continue 2 end end end
repeat i = i - 1 if i > 3 then break end until i < 0
for k, v in next, t do local x = k; t[k] = function() return x end end
