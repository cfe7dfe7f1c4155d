#!/usr/bin/script
local function f(a, ...) return arg.n, f end
function obj.a.b:m(x) self.v = x; return self end
o:m "s" { 1 } L"w"
return f(1, 2, 3)
