# Fuzz targets and their libraries (a missing source file is skipped).
# Every target takes inputs up to 1 MiB and 30 s per input (a "ZXML" block
# of that size stands for up to 64 MiB of text); the file readers, the
# high-score replies, the pictures and the game's and control's texts start
# from the generated seeds too.
velm_fuzz_target(fuzz_package LIBS velm_core MAX_LEN 1048576 TIMEOUT 30 GENERATED_SEEDS)
velm_fuzz_target(fuzz_prefs LIBS velm_core MAX_LEN 1048576 TIMEOUT 30 GENERATED_SEEDS)
velm_fuzz_target(fuzz_xml LIBS velm_core MAX_LEN 1048576 TIMEOUT 30 GENERATED_SEEDS)
velm_fuzz_target(fuzz_stringtable LIBS velm_core MAX_LEN 1048576 TIMEOUT 30 GENERATED_SEEDS)
velm_fuzz_target(fuzz_lua_chunk LIBS velm_lua)
velm_fuzz_target(fuzz_lua_source LIBS velm_lua)
velm_fuzz_target(fuzz_image LIBS velm_graphics GENERATED_SEEDS)
velm_fuzz_target(fuzz_hiscore_reply LIBS velm_web velm_core MAX_LEN 1048576 TIMEOUT 30 GENERATED_SEEDS)
velm_fuzz_target(fuzz_launch_text LIBS velm_control GENERATED_SEEDS)
velm_fuzz_target(fuzz_animation LIBS velm_graphics velm_core MAX_LEN 1048576 TIMEOUT 30)
velm_fuzz_target(fuzz_sound_data LIBS velm_audio velm_core)
# The audio tests' generated Ogg files start its corpus.
if(TARGET fuzz_sound_data)
  set(_seeds ${CMAKE_CURRENT_BINARY_DIR}/fuzz_sound_data.corpus)
  add_custom_command(OUTPUT ${_seeds}/stamp
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/framework/audio/make_fixtures.sh ${_seeds}
    DEPENDS ${CMAKE_SOURCE_DIR}/tests/framework/audio/make_fixtures.sh
    COMMENT "Seeding fuzz_sound_data with Ogg files"
    VERBATIM)
  add_custom_target(fuzz_sound_data_seeds DEPENDS ${_seeds}/stamp)
  add_dependencies(fuzz_sound_data fuzz_sound_data_seeds)
endif()
velm_fuzz_target(fuzz_vecfont LIBS velm_graphics velm_graphics_no_renderer)
velm_fuzz_target(fuzz_textlayout LIBS velm_graphics velm_graphics_no_renderer)
velm_fuzz_target(fuzz_particle_program LIBS velm_graphics velm_core)
velm_fuzz_target(fuzz_game_text LIBS velm_game GENERATED_SEEDS)
velm_fuzz_target(fuzz_game_strings LIBS velm_game)
if(TARGET fuzz_game_strings)
  # The game host forwards to the window manager: the window library's
  # Windows code as doubles, as for fuzz_layout below.
  target_sources(fuzz_game_strings PRIVATE ${CMAKE_SOURCE_DIR}/tests/framework/windows/doubles/MovieWindowDouble.cpp
    ${CMAKE_SOURCE_DIR}/tests/framework/windows/doubles/SoundDouble.cpp
    ${CMAKE_SOURCE_DIR}/tests/framework/graphics/doubles/GraphicsDoubles.cpp)
endif()
velm_fuzz_target(fuzz_particle_effect LIBS velm_graphics velm_core)
if(TARGET fuzz_particle_effect)
  # The 2D particle renderer draws through the graphics tests' recording renderer.
  target_sources(fuzz_particle_effect PRIVATE
    ${CMAKE_SOURCE_DIR}/tests/framework/graphics/doubles/GraphicsDoubles.cpp)
endif()
velm_fuzz_target(fuzz_layout LIBS velm_windows)
if(TARGET fuzz_layout)
  # The movie window and the sound asset are Windows code: their doubles;
  # the recording renderer of the graphics tests.
  target_sources(fuzz_layout PRIVATE ${CMAKE_SOURCE_DIR}/tests/framework/windows/doubles/MovieWindowDouble.cpp
    ${CMAKE_SOURCE_DIR}/tests/framework/windows/doubles/SoundDouble.cpp
    ${CMAKE_SOURCE_DIR}/tests/framework/graphics/doubles/GraphicsDoubles.cpp)
endif()
