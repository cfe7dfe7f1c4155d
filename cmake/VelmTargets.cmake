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

# velm_test_dir(<exe> <dir> [DIRS more...] [LIBS libs...] [WINDOWS_ONLY] [WORKDIR dir]
#               [LABELS l...])
#   one gtest executable from <dir>/*.cpp (and each of DIRS' *.cpp); tests
#   listed by ctest at test time (PRE_TEST), so a build never needs Wine.
function(velm_test_dir exe dir)
  cmake_parse_arguments(A "WINDOWS_ONLY" "WORKDIR" "DIRS;LIBS;LABELS" ${ARGN})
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
  target_link_libraries(${exe} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest_main)
  if(NOT A_WORKDIR)
    set(A_WORKDIR ${CMAKE_CURRENT_BINARY_DIR}/${exe}.work)
  endif()
  file(MAKE_DIRECTORY ${A_WORKDIR})
  target_compile_definitions(${exe} PRIVATE VELM_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(props TIMEOUT 300)
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${A_WORKDIR}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ${props})
endfunction()
