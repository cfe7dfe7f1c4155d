-- DumpTable(t): a readable rendering of a table, nested tables indented by
-- two more spaces each, handed to DebugOut. Tables deeper than the sixth
-- level are shown as "...", which also ends cycles.

function _Internal_DumpEntry( indent, key, value )
	local pad = string.rep( " ", indent )
	if type( value ) == "table" then
		_accumulated_table_data = _accumulated_table_data .. pad .. tostring( key ) .. " -> {\n"
		_Internal_DumpTable( value, indent + 2 )
		_accumulated_table_data = _accumulated_table_data .. pad .. "}\n"
	else
		_accumulated_table_data = _accumulated_table_data .. pad .. tostring( key ) .. " -> " .. tostring( value ) .. "\n"
	end
end

function _Internal_DumpTable( t, indent )
	if indent > 10 then
		_accumulated_table_data = _accumulated_table_data .. string.rep( " ", indent ) .. "...\n"
		return
	end
	table.foreach( t, function( key, value ) _Internal_DumpEntry( indent, key, value ) end )
end

function DumpTable( t )
	_accumulated_table_data = ""
	_Internal_DumpTable( t, 2 )
	DebugOut( "Dump Table: \n" .. _accumulated_table_data )
	_accumulated_table_data = ""
end
