-- A "%c" item ends at its first zero byte, as every item does: with a width,
-- the padding before a zero byte stays and the padding after it goes. Zero
-- bytes are shown as '@'.
local function shown(s) return string.len(s) .. " " .. string.gsub(s, "%z", "@") end
for _, form in ipairs({"%c", "%1c", "%2c", "%5c", "%05c", "%+3c", "% 3c", "%#3c", "%-5c", "%-1c", "%99c", "%-99c"}) do
  for _, code in ipairs({0, 65, 256, 321, -256}) do
    print(form, code, shown(string.format("[" .. form .. "]", code)))
  end
end
print(shown(string.format("%-5c|%c|%3c", 0, 65, 0)))
