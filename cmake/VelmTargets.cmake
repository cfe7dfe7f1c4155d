# Helpers shared by the subsystem folders.
#
# Source layout rule: a .cpp directly inside a subsystem folder needs no
# Windows header and is built in both builds; code that includes <windows.h>
# (or DirectX, WinINet, COM...) lives in that folder's win32/ subfolder and is
# built only for Windows.

# velm_library(<name> <dir> [SUBDIRS sub...] [EXCLUDE files...] [DEPS libs...]
#              [WIN32_DEPS libs...])
#   <name>       portable library from <dir>/*.cpp (both builds)
#   <name>_win32 Windows library from <dir>/win32/*.cpp, linking <name>
#   SUBDIRS      folders inside <dir> whose portable and win32/ sources join
#                the same two libraries (one home per area, one library)
#   EXCLUDE      sources (relative to <dir>) that belong to another target,
#                such as a program's entry beside the code it starts
function(velm_library name dir)
  cmake_parse_arguments(A "" "" "SUBDIRS;EXCLUDE;DEPS;WIN32_DEPS" ${ARGN})
  set(dirs ${dir})
  foreach(sub ${A_SUBDIRS})
    list(APPEND dirs ${dir}/${sub})
  endforeach()
  set(portable)
  set(winsrc)
  foreach(d ${dirs})
    file(GLOB found CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
    list(APPEND portable ${found})
    file(GLOB found CONFIGURE_DEPENDS ${d}/win32/*.cpp ${d}/win32/*.c)
    list(APPEND winsrc ${found})
  endforeach()
  foreach(f ${A_EXCLUDE})
    list(REMOVE_ITEM portable ${dir}/${f})
    list(REMOVE_ITEM winsrc ${dir}/${f})
  endforeach()
  if(NOT portable)
    set(portable ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${portable})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(VELM_WINDOWS)
    if(NOT winsrc)
      set(winsrc ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(${name}_win32 STATIC ${winsrc})
    target_link_libraries(${name}_win32 PUBLIC ${name} ${A_WIN32_DEPS})
  endif()
endfunction()

# velm_test_compile_options(<target> [NO_GMOCK])
#   the test code's own sources compile without optimisation: the code under
#   test comes optimised from its libraries, and unoptimised test sources
#   (GoogleTest's macros and matchers, instantiated in every case) build in
#   less than half the time. GoogleTest's headers (and GoogleMock's, unless
#   NO_GMOCK), which are then about half of each test source's compile time,
#   are precompiled once per program.
option(VELM_TEST_PCH "Precompile GoogleTest's headers for each test program" ON)
function(velm_test_compile_options target)
  cmake_parse_arguments(A "NO_GMOCK" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -O0)
  if(VELM_TEST_PCH)
    set(headers <gtest/gtest.h>)
    if(NOT A_NO_GMOCK)
      list(APPEND headers <gmock/gmock.h>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()

# velm_test_dir(<exe> <dir> [DIRS more...] [LIBS libs...] [WINDOWS_ONLY] [WORKDIR dir]
#               [LABELS l...] [CASE_PROCESSES])
#   one gtest executable from <dir>/*.cpp (and each of DIRS' *.cpp); tests
#   listed by ctest at test time (PRE_TEST), so a build never needs Wine.
function(velm_test_dir exe dir)
  cmake_parse_arguments(A "WINDOWS_ONLY;CASE_PROCESSES" "WORKDIR" "DIRS;LIBS;LABELS" ${ARGN})
  if(A_WINDOWS_ONLY AND NOT VELM_WINDOWS)
    return()
  endif()
  set(srcs)
  foreach(d ${dir} ${A_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${exe} ${srcs})
  velm_test_compile_options(${exe})
  target_link_libraries(${exe} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest_main)
  if(NOT A_WORKDIR)
    set(A_WORKDIR ${CMAKE_CURRENT_BINARY_DIR}/${exe}.work)
  endif()
  file(MAKE_DIRECTORY ${A_WORKDIR})
  target_compile_definitions(${exe} PRIVATE VELM_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(props)
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  list(LENGTH srcs files)
  set(batch)
  if(A_CASE_PROCESSES)
    set(batch CASE_PROCESSES)
  endif()
  velm_add_gtests(${exe} WORKDIR ${A_WORKDIR} FILES ${files} ${batch} PROPERTIES ${props})
endfunction()

# velm_add_gtests(<exe> WORKDIR dir [FILES n] [SUFFIX s] [TIMEOUT t]
#                 [ENVIRONMENT vars...] [PROPERTIES props...])
#   registers the cases of the gtest program <exe> with ctest:
#   - natively, one ctest test per case (listed at test time, PRE_TEST),
#     named Suite.Case<SUFFIX>: cheap processes, each case on its own;
#   - in the Windows build, where every process is a Wine start, the program
#     runs once for all its cases (cmake/gtest-batch.sh), in up to four
#     shards by the number of its source FILES so that parallel runs stay
#     busy; the tests are named <exe><SUFFIX>[.shardN] and a failure names
#     its cases in the output.
#   CASE_PROCESSES keeps one process per case in both builds, for programs
#   whose cases share process-wide doubles that only a new process resets.
#   TIMEOUT is a case's bound (natively) and is scaled to a shard's.
option(VELM_TEST_BATCH "Windows build: run each test program once for all its cases" ON)
function(velm_add_gtests exe)
  cmake_parse_arguments(A "CASE_PROCESSES" "WORKDIR;FILES;SUFFIX;TIMEOUT" "ENVIRONMENT;PROPERTIES" ${ARGN})

  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  if(NOT VELM_WINDOWS OR NOT VELM_TEST_BATCH OR A_CASE_PROCESSES)
    set(suffix)
    if(A_SUFFIX)
      set(suffix TEST_SUFFIX ${A_SUFFIX})
    endif()
    set(environment)
    if(A_ENVIRONMENT)
      # (One variable: the discovery passes a list on flattened.)
      set(environment ENVIRONMENT ${A_ENVIRONMENT})
    endif()
    gtest_discover_tests(${exe}
      WORKING_DIRECTORY ${A_WORKDIR}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      ${suffix}
      PROPERTIES TIMEOUT ${A_TIMEOUT} ${environment} ${A_PROPERTIES})
    return()
  endif()
  set(shards 1)
  if(A_FILES)
    math(EXPR shards "(${A_FILES} + 5) / 6")
    if(shards GREATER 4)
      set(shards 4)
    endif()
  endif()
  math(EXPR timeout "${A_TIMEOUT} * 3")
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    set(name ${exe}${A_SUFFIX})
    set(env ${A_ENVIRONMENT})
    if(shards GREATER 1)
      set(name ${name}.shard${i})
      list(APPEND env GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${i})
    endif()
    add_test(NAME ${name}
      COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/gtest-batch.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
        $<TARGET_FILE:${exe}>
      WORKING_DIRECTORY ${A_WORKDIR})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} ${A_PROPERTIES})
    if(env)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
    endif()
  endforeach()
endfunction()
