# The game program's resources: icon 99 and the version block.
#
#   velm_program_resources(<target>)
#     adds the program's resource script to an executable target (Windows
#     build only). The icon is drawn by tools/make_icon.py when it is built.
#
# The product name is the game name the framework reads from the version
# block; it names the application-data folder and is published as the
# setting "gamename". Choose these once: stored user data depends on them.
set(VELM_PRODUCT_NAME "Velmora")
set(VELM_INTERNAL_NAME "velmtwoweb")
set(VELM_VERSION_DOTS "1.0.0.0")
string(REPLACE "." "," VELM_VERSION_COMMAS "${VELM_VERSION_DOTS}")

function(velm_program_resources target)
  if(NOT VELM_WINDOWS)
    return()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/resources)
  set(VELM_ICON_FILE ${dir}/velmtwoweb.ico)
  set(script ${CMAKE_SOURCE_DIR}/tools/make_icon.py)
  if(NOT TARGET velm_program_icon)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_custom_command(OUTPUT ${VELM_ICON_FILE}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND Python3::Interpreter ${script} ${VELM_ICON_FILE}
      DEPENDS ${script}
      COMMENT "Drawing the program icon")
    add_custom_target(velm_program_icon DEPENDS ${VELM_ICON_FILE})
    configure_file(${CMAKE_SOURCE_DIR}/game/resources/velmtwoweb.rc.in ${dir}/velmtwoweb.rc @ONLY)
  endif()
  target_sources(${target} PRIVATE ${dir}/velmtwoweb.rc)
  set_source_files_properties(${dir}/velmtwoweb.rc PROPERTIES OBJECT_DEPENDS ${VELM_ICON_FILE})
  add_dependencies(${target} velm_program_icon)
endfunction()
