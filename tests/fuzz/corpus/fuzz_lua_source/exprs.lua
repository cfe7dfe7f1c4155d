local a, b, c = 1, 0x10, 3.5e2
local d = a + b & c | a << 2 >> 1 ^ 3 .. "x" .. L"w\x263A"
local e = not a and b or c > d and a ~= b or a <= c and -a >= -b
x, y.z, y[a] = {&4 & 8; 1, 2, n = 3, [4] = 5, f()}, "s\65\n", [[long
string]]
