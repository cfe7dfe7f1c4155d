-- The window system's own layout script, run once by the window script as
-- chunk "gScreenInit" after its functions and window types exist. It only
-- defines globals: constants, the functions with which layout files describe
-- window trees as nested tables, and the blocking operations the game's
-- scripts are written on (wait for a message, run a modal dialog, show a
-- splash screen, pause).
--
-- Written for the engine's dialect of the 5.0 language: variable arguments
-- through arg tables, lengths through table.getn.

LUA_PATH = "?;../?;../../?"

-- Alignment values: a horizontal part plus a vertical part.
kHAlignLeft = 0
kHAlignCenter = 1
kHAlignRight = 2
kVAlignTop = 0
kVAlignCenter = 4
kVAlignBottom = 8

-- Button types.
kPush = 0
kToggle = 1
kRadio = 2

-- Layer value of layered windows: children join every layer.
kAllLayers = -1
-- Position values: centred in the parent, at the parent's far edge.
kCenter = 80000
kMax = 160000
kDefault = 128

kPushButtonAlignment = kHAlignCenter + kVAlignCenter
kRadioButtonAlignment = kHAlignLeft + kVAlignCenter
kToggleButtonAlignment = kHAlignCenter + kVAlignCenter

-- Message kinds.
kCloseWindow = 1
kDefaultAction = kCloseWindow + 1
kButtonPress = kDefaultAction + 1
kPressAnyKey = kButtonPress + 1
kQuitNow = kPressAnyKey + 1
kModalClosed = kQuitNow + 1

-- Result of the modal dialog that is closing.
gReturnValue = nil

-- Names of settings, for GetConfig and IsEnabled.
kCheatMode = "cheatmode"
kComputerId = "computerid"
kInstallKey = "installkey"
kGameName = "gamename"
kGameVersion = "version"
kEncryptionKey = "encryptionkey"
kHiscoreLocalOnly = "hiscorelocal"
kHiscoreAnonymous = "hiscoreanon"

idtable = {}
-- Parent values kept by Push and Pop, newest first.
gParent = {}
-- Where description keys missing from a window's table are looked up.
gCurrentDefaultStyle = {}
gCurID = 100
-- 1 when the next window created begins a radio group.
gBeginGroup = 0
-- Ids of modal windows closed while another wait consumed the messages.
gClosedWindows = {}
-- What arrived while the coroutine was busy; appended at the end, taken
-- from the end.
gCommandQueue = {}
gMessageQueue = {}
-- The table of the running DisplayDialog, for its layout file.
gDialogTable = {}

function Color( r, g, b, a )
	if not a then a = 255 end
	return { r / 255, g / 255, b / 255, a / 255 }
end

function FColor( r, g, b, a )
	if not a then a = 1 end
	return { r, g, b, a }
end

function Push( value )
	table.insert( gParent, 1, value )
end

function Pop()
	table.remove( gParent, 1 )
end

-- Creates the window of a description and its children. A type that is not
-- registered creates nothing: its children are made in the current window,
-- which stays current.
function DoWindow( t )
	t.beginGroup = gBeginGroup
	gBeginGroup = 0
	local created = GenericCreate( t )
	MakeDialog( t )
	if created then
		PopWindow()
	end
end

function DoDialogCommand( index, command )
	command()
end

-- Makes the children of the current window from a table's array part. A
-- style set among the elements holds for the following elements and their
-- descendants only.
function MakeDialog( t )
	local style = gCurrentDefaultStyle
	if t.name and t.name ~= "" then
		SetWindowName( t.name )
	end
	table.foreachi( t, DoDialogCommand )
	typename = t.typename
	gCurrentDefaultStyle = style
	if typename then
		PostCreate( t, typename )
	end
end

-- Hook of every window-type function; scripts may redefine it.
function Creating( typeName, t )
end

function SetBeginGroup( any )
	gBeginGroup = 1
end

function BeginGroup()
	return function() SetBeginGroup() end
end

-- A key of a description: the table's own value, else the default style's
-- along its "parent" chain (never the table's own "parent").
function GetTag( t, key, fromParent )
	local value = t[ key ]
	if value then
		return value
	end
	if not fromParent then
		return GetTag( gCurrentDefaultStyle, key, true )
	end
	if t.parent then
		return GetTag( t.parent, key, true )
	end
	return nil
end

function SetDefaultStyle( style )
	gCurrentDefaultStyle = style
end

function SetStyle( style )
	return function() SetDefaultStyle( style ) end
end

function AppendStyle( style )
	return function()
		style.parent = gCurrentDefaultStyle
		SetDefaultStyle( style )
	end
end

function SetFocus( name )
	RealSetFocus( name )
end

function SetDefault( any )
	return function() end
end

-- n evenly spaced positions across extent.
local function Distribute( n, extent )
	local positions = {}
	for i = 1, n do
		positions[ i ] = i / ( n + 1 ) * extent
	end
	return positions
end

-- n evenly spaced positions across the last created window.
function DistributeX( n )
	return Distribute( n, gDialogWidth )
end

function DistributeY( n )
	return Distribute( n, gDialogHeight )
end

-- Waits until the modal window with that id has closed, also when a nested
-- wait consumed its close message meanwhile.
function WaitForCloseMessage( id )
	while true do
		local m = WaitForMessage()
		if m then
			gLastMessage = m
			if m.type == kModalClosed then
				if m.name == id then
					return
				end
				gClosedWindows[ m.name ] = true
			end
		end
		if gClosedWindows[ id ] then
			gClosedWindows[ id ] = nil
			return
		end
	end
end

-- Runs a layout file as a modal dialog fitted to its contents; returns the
-- value given to ModalReturn (or CloseWindow).
function DoModal( file )
	local id = PushModal( file )
	ReadFile( file )
	DoFitToChildren()
	WaitForCloseMessage( id )
	local result = gReturnValue
	gReturnValue = nil
	return result
end

-- Runs a layout file as a main screen until its modal window is popped.
function DoMainWindow( file )
	PushModal( file )
	local depth = GetWindowDepth()
	ReadFile( file )
	DoFitToChildren()
	while true do
		local m = WaitForMessage()
		if m then
			gLastMessage = m
			if GetWindowDepth() < depth then
				return
			end
		end
	end
end

function ModalReturn( value )
	gReturnValue = value
end

-- Shows a movie, or else an image, as a splash screen.
function DisplaySplash( movie, image, duration )
	local id = PushModal( "DisplaySplash" )
	local translate = GetTag( {}, "translate" ) or false
	local allowInput = GetTag( {}, "allowInput" ) or false
	local disableAbort = GetTag( {}, "disableAbort" ) or false
	inMovie = StartMovie( movie, translate, allowInput )
	-- The duration only counts for an image; a movie may come without one.
	local finish = GetTimer() + ( duration or 0 )
	local shown = true
	if not inMovie then
		local overlay = GetTag( {}, "splashoverlay" ) or Group( {} )
		if not image then
			PopModal( id )
			return
		end
		MakeDialog( { Bitmap( { name = "splashimage", image = image, overlay } ) } )
		UpdateWindow()
		Pause( 50 )
		UpdateWindow()
		Pause( 50 )
		shown = ImageLoaded( "splashimage" ) == true
	end
	while shown do
		local m = WaitForMessage( 1 )
		if not inMovie and finish < GetTimer() then
			break
		end
		if m then
			if m.type == kCloseWindow then
				break
			end
			if m.type == kModalClosed then
				if m.name == id then
					break
				end
				gClosedWindows[ m.name ] = true
			end
			if not disableAbort and m.type == kPressAnyKey then
				break
			end
		end
		if inMovie and not IsMoviePlaying() then
			break
		end
	end
	if inMovie then
		StopMovie()
	end
	PopModal( id )
end

-- Drops every pending message and command; the commands are not run.
function FlushMessages()
	local m = HandleGetMessage( 1 )
	while m do
		m = HandleGetMessage( 1 )
	end
	gCommandQueue = {}
	gMessageQueue = {}
end

-- Takes the newest queued message, or waits for one; runs the command that
-- came with it, or at most one queued command, inside the coroutine.
function WaitForMessage( timeout, skipQueue )
	local n = table.getn( gMessageQueue )
	if not skipQueue and n > 0 then
		message = gMessageQueue[ n ]
		table.remove( gMessageQueue, n )
		return message
	end
	local m, command = HandleGetMessage( timeout )
	if command then
		gYieldResult = command()
	else
		local queued = table.getn( gCommandQueue )
		if queued > 0 then
			local c = gCommandQueue[ queued ]
			table.remove( gCommandQueue, queued )
			gYieldResult = c()
		end
	end
	return m
end

function Yield()
	return coroutine.yield()
end

function ReadFile( name )
	return dofile( "assets/" .. name )
end

-- Closes the current window's dialog; a value becomes its result.
function CloseWindow( value )
	PostMessage( CreateCloseMessage() )
	if value then
		ModalReturn( value )
	end
end

function CustomCreator( any )
end

function GetString( label, a1, a2, a3, a4, a5 )
	return _GetString( label, a1 or "", a2 or "", a3 or "", a4 or "", a5 or "" )
end

function SetBitmap( name, image, scale )
	if scale == nil then
		scale = 1
	end
	_SetBitmap( name, image, scale )
end

function PopModal( id )
	DoPopModal( id )
end

-- Replaces the contents of the top modal window.
function SwapToModal( file )
	ClearModalChildren()
	ReadFile( file )
	DoFitToChildren()
end

-- Like DoModal for the file named by element 1, the table kept in
-- gDialogTable; the dialog keeps its own size.
function DisplayDialog( t )
	local file = t[ 1 ]
	if file == nil or file == "" then
		DebugOut( "DisplayDialog called with empty script; aborting" )
		return
	end
	local id = PushModal( file )
	gDialogTable = t
	ReadFile( file )
	WaitForCloseMessage( id )
	local result = gReturnValue
	gReturnValue = nil
	return result
end

function SelectLayer( layer )
	return function() DoSelectLayer( layer ) end
end

-- Children made in the current window, without a window of their own.
function Group( t )
	return function() MakeDialog( t ) end
end

function FitToChildren()
	return function() DoFitToChildren() end
end

-- Waits for the duration while messages keep arriving; they stay queued for
-- the next WaitForMessage. A key press ends it early only with the flag.
function Pause( duration, breakOnKey )
	local finish = GetTimer() + duration
	while GetTimer() < finish do
		local m = WaitForMessage( finish - GetTimer(), true )
		if m then
			if breakOnKey and m.type == kPressAnyKey then
				return
			end
			table.insert( gMessageQueue, m )
		end
	end
end
