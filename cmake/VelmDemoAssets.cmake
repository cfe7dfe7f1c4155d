# The demo asset folder "assets/" beside the game program (build/<tree>/game):
#
#   assets/settings.xml   the shipped settings (read from disk, never packed)
#   assets/credits.txt    the credits screen's text
#   assets/velmora.qvp    everything else, packed by tools/qvpack.py:
#     strings.xml and the four game workbooks (quests/quest_strings.xml as a
#     ZXML block by tools/zxml.py), the scripts precompiled by the chunk
#     compiler, the pictures of tools/make_demo_images.py, the sounds of
#     tools/make_demo_sounds.sh (sox and oggenc) and the vector fonts that
#     tools/make_mvc4.py made from DejaVu.
#
# Sources live in game/assets. The target velm_demo_assets builds the folder
# in every tree; the game program depends on it when it exists (the process
# tests and the bench, which run the program's test build, depend on it
# themselves). VELM_DEMO_ASSET_FILES (cache) lists the three files with full paths,
# for the browser control's cabinet.
include_guard(GLOBAL)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
include(${CMAKE_SOURCE_DIR}/cmake/VelmLuaChunks.cmake)

set(_src ${CMAKE_SOURCE_DIR}/game/assets)
set(_out ${CMAKE_BINARY_DIR}/game/assets)
set(_stage ${CMAKE_BINARY_DIR}/game/demo_package)
set(_tools ${CMAKE_SOURCE_DIR}/tools)

# Package entries copied as they are.
set(_plain
  strings.xml
  characters/character_strings.xml
  item/item_strings.xml
  ports/port_strings.xml
  port/flag.xml
  fonts/default.mvec
  fonts/parisian.mvec
  fonts/fertigo.mvec)
# Workbooks packed as ZXML blocks.
set(_zxml quests/quest_strings.xml)
set(_scripts ui/mainloop.lua ui/mainmenu.lua ui/profiles.lua ui/pausedialog.lua ui/widgets.lua
  dev/dev.lua ui/credits.lua ui/map.lua ui/port.lua glitz/firework.lua
  ui/dice.lua ui/crates.lua ui/highscores.lua ui/submitscore.lua glitz/sparkle.lua
  ui/ledger.lua ui/ledger_messages.lua ui/ledger_factories.lua ui/ledger_inventory.lua
  ui/story.lua ui/bakery.lua)
set(_images
  image/cursor temp/error temp/temp_char
  menu/background menu/panel
  menu/button menu/button_down menu/button_over
  menu/smallbutton menu/smallbutton_down menu/smallbutton_over
  menu/tab menu/tab_down menu/tab_over
  menu/tinybutton menu/tinybutton_down menu/tinybutton_over
  menu/listitem menu/listitem_on menu/listitem_over menu/listitem_on_over
  map/background image/traveldot image/icon_ship
  port/background port/house1 port/house2 port/house3 port/flag port/flag_wave port/cart port/fence
  glitz/firework_blue glitz/firework_red glitz/firework_yellow glitz/firework_green glitz/firework_white
  image/die1 image/die2 image/die3 image/die4 image/die5 image/die6
  image/icon_crate image/icon_crate_open image/icon_crate_front image/whammy_devil glitz/money
  image/machine_press_small image/missed_ingredient item/praline
  image/tray2_mini image/tray3_mini image/tray4_mini image/tray5_mini image/tray6_mini
  characters/gambler characters/gambler_displeased characters/gambler_neutral
  characters/gambler_pleased)
set(_sounds music/gameplay4.ogg music/minigame_wait.ogg music/minigame.ogg sfx/click.ogg
  sfx/firework1.ogg sfx/firework2.ogg sfx/firework3.ogg sfx/firework4.ogg sfx/firework5.ogg
  sfx/firework6.ogg sfx/rollover.ogg sfx/crate_no_money.ogg sfx/crate_with_money.ogg)

set(_entries)
set(_inputs)
foreach(name ${_plain})
  list(APPEND _entries ${name}=${_src}/${name})
  list(APPEND _inputs ${_src}/${name})
endforeach()

foreach(name ${_zxml})
  add_custom_command(OUTPUT ${_stage}/${name}
    COMMAND ${Python3_EXECUTABLE} ${_tools}/zxml.py ${_src}/${name} ${_stage}/${name}
    DEPENDS ${_src}/${name} ${_tools}/zxml.py
    COMMENT "Packing ${name} as ZXML"
    VERBATIM)
  list(APPEND _entries ${name}=${_stage}/${name})
  list(APPEND _inputs ${_stage}/${name})
endforeach()

foreach(name ${_scripts})
  velm_compile_lua_chunk(${_stage}/${name} ${_src}/${name} "@${name}")
  list(APPEND _entries ${name}=${_stage}/${name})
  list(APPEND _inputs ${_stage}/${name})
endforeach()

set(_image_files)
foreach(name ${_images})
  list(APPEND _image_files ${_stage}/${name}.png)
  list(APPEND _entries ${name}.png=${_stage}/${name}.png)
endforeach()
add_custom_command(OUTPUT ${_image_files}
  COMMAND ${Python3_EXECUTABLE} ${_tools}/make_demo_images.py ${_stage}
  DEPENDS ${_tools}/make_demo_images.py ${_tools}/make_cursor.py ${_tools}/demo_screen_images.py
  COMMENT "Drawing the demo pictures"
  VERBATIM)
list(APPEND _inputs ${_image_files})

set(_sound_files)
foreach(name ${_sounds})
  list(APPEND _sound_files ${_stage}/${name})
  list(APPEND _entries ${name}=${_stage}/${name})
endforeach()
add_custom_command(OUTPUT ${_sound_files}
  COMMAND sh ${_tools}/make_demo_sounds.sh ${_stage}
  DEPENDS ${_tools}/make_demo_sounds.sh
  COMMENT "Making the demo music and sounds"
  VERBATIM)
list(APPEND _inputs ${_sound_files})

set(_package ${_out}/velmora.qvp)
add_custom_command(OUTPUT ${_package}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}
  COMMAND ${Python3_EXECUTABLE} ${_tools}/qvpack.py -o ${_package} ${_entries}
  DEPENDS ${_inputs} ${_tools}/qvpack.py
  COMMENT "Packing the demo asset package"
  VERBATIM)

set(_loose)
foreach(name settings.xml credits.txt)
  add_custom_command(OUTPUT ${_out}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${_src}/${name} ${_out}/${name}
    DEPENDS ${_src}/${name}
    VERBATIM)
  list(APPEND _loose ${_out}/${name})
endforeach()

add_custom_target(velm_demo_assets ALL DEPENDS ${_package} ${_loose})
set(VELM_DEMO_ASSET_FILES ${_out}/settings.xml ${_package} ${_out}/credits.txt
  CACHE INTERNAL "the demo asset folder's files")

# The program runs from the folder holding "assets" (defined later in the
# game's folder, so attached when that folder has been read).
function(_velm_attach_demo_assets)
  if(TARGET velmtwoweb)
    add_dependencies(velmtwoweb velm_demo_assets)
  endif()
endfunction()
cmake_language(DEFER CALL _velm_attach_demo_assets)
