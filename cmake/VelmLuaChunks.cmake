# Build-time compilation of script sources into precompiled chunks with the
# host chunk compiler tools/luachunk.
#
# In the native build luachunk is an ordinary target. In the Windows cross
# build it must run on the build machine, so it is configured and built as a
# separate host project (ExternalProject, host C++ compiler) from the same
# engine sources; its sub-build runs only when one of those sources (or the
# tool's own files) changed, so a build with nothing to do starts no nested
# build. Chunks are byte-order and size fixed, so a chunk made
# on the host loads in the 32-bit and 64-bit program alike.
#
#   velm_embed_lua_chunk(<target> <source> <chunk name> <symbol>)
#       compiles source under the chunk name into a generated C++ file that
#       defines `extern const TBuiltinChunk <symbol>` and adds it to target.
#   velm_compile_lua_chunk(<output> <source> <chunk name>)
#       compiles source into the raw chunk file output (a custom command:
#       some target must depend on output).
include_guard(GLOBAL)

function(_velm_luachunk_tool)
  get_property(done GLOBAL PROPERTY VELM_LUACHUNK_COMMAND SET)
  if(done)
    return()
  endif()
  if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    find_program(VELM_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
    set(dir ${CMAKE_BINARY_DIR}/host-tools/luachunk)
    set(exe ${dir}/luachunk${CMAKE_HOST_EXECUTABLE_SUFFIX})
    ExternalProject_Add(luachunk_host
      SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools/luachunk
      BINARY_DIR ${dir}
      CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${VELM_HOST_CXX}
      # A few jobs are enough for the one small tool (the outer build runs
      # this step as a single job).
      BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel 4
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS ${exe})
    # What the tool is built from: its own folder, the engine, and the
    # framework headers the engine includes. A change to any of them runs
    # the sub-build again (which re-configures itself when the tool's
    # CMakeLists changed); a new or removed file re-runs this configuration.
    file(GLOB luachunk_sources CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/tools/luachunk/*
      ${CMAKE_SOURCE_DIR}/framework/script/lua/*.cpp
      ${CMAKE_SOURCE_DIR}/framework/script/lua/*.h
      ${CMAKE_SOURCE_DIR}/framework/core/*.h)
    ExternalProject_Add_StepDependencies(luachunk_host build ${luachunk_sources})
    set_property(GLOBAL PROPERTY VELM_LUACHUNK_COMMAND ${exe})
    set_property(GLOBAL PROPERTY VELM_LUACHUNK_DEPENDS luachunk_host ${exe})
  else()
    add_subdirectory(${CMAKE_SOURCE_DIR}/tools/luachunk ${CMAKE_BINARY_DIR}/tools/luachunk)
    set_property(GLOBAL PROPERTY VELM_LUACHUNK_COMMAND $<TARGET_FILE:luachunk>)
    set_property(GLOBAL PROPERTY VELM_LUACHUNK_DEPENDS luachunk)
  endif()
endfunction()

function(_velm_luachunk_command output source chunkname)
  _velm_luachunk_tool()
  get_property(tool GLOBAL PROPERTY VELM_LUACHUNK_COMMAND)
  get_property(tooldeps GLOBAL PROPERTY VELM_LUACHUNK_DEPENDS)
  get_filename_component(outdir ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND ${tool} -n ${chunkname} ${ARGN} -o ${output} ${source}
    DEPENDS ${source} ${tooldeps}
    COMMENT "Compiling script chunk ${chunkname}"
    VERBATIM)
endfunction()

function(velm_embed_lua_chunk target source chunkname symbol)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/builtin_chunks/${symbol}.cpp)
  _velm_luachunk_command(${output} ${source} ${chunkname} -c ${symbol})
  target_sources(${target} PRIVATE ${output})
endfunction()

function(velm_compile_lua_chunk output source chunkname)
  _velm_luachunk_command(${output} ${source} ${chunkname})
endfunction()
