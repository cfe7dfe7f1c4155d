-- Compiled into the package by the chunk tool (as e2e/counter.luc).
Counter = {}

function Counter.Step( n )
	return n + 1
end
