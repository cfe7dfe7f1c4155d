-- table.insert at positions far below the table's range moves every slot
-- of the run up by one; the engine moves only the keys the table holds.
local function show(t)
  local keys = {}
  for k in pairs(t) do table.insert(keys, k) end
  table.sort(keys, function(a, b)
    if type(a) == type(b) then return a < b end
    return type(a) == "number"
  end)
  local parts = {}
  for _, k in ipairs(keys) do table.insert(parts, tostring(k) .. "=" .. tostring(t[k])) end
  print(table.concat(parts, " "))
end
for _, pos in ipairs({-100000, -70000, -5, 0}) do
  local t = {"a", "b", [0] = "z", [-7] = "m", [-99999] = "low", [-100000] = "edge",
             [-100001] = "out", [1.5] = "half", k = "key"}
  table.insert(t, pos, "v")
  show(t)
end
