# Fixtures of script_tests made at build time with the project's tools: a
# package (tools/qvpack.py) holding a script source and a chunk precompiled
# by the host chunk compiler, written into the tests' working folder.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
include(${CMAKE_SOURCE_DIR}/cmake/VelmLuaChunks.cmake)

set(_data ${CMAKE_CURRENT_LIST_DIR}/data/package)
set(_stage ${CMAKE_CURRENT_BINARY_DIR}/script_fixtures/package)
set(_package ${CMAKE_CURRENT_BINARY_DIR}/script_tests.work/script_e2e.qvp)

velm_compile_lua_chunk(${_stage}/e2e/counter.luc ${_data}/e2e/counter.lua "@e2e/counter.luc")
add_custom_command(OUTPUT ${_package}
  COMMAND ${CMAKE_COMMAND} -E copy ${_data}/e2e/main.lua ${_stage}/e2e/main.lua
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/qvpack.py ${_stage} ${_package}
  DEPENDS ${_data}/e2e/main.lua ${_stage}/e2e/counter.luc ${CMAKE_SOURCE_DIR}/tools/qvpack.py
  COMMENT "Packing the script test package"
  VERBATIM)
add_custom_target(script_test_fixtures DEPENDS ${_package})
add_dependencies(script_tests script_test_fixtures)
