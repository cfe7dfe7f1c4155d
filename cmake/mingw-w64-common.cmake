# Shared part of the MinGW-w64 toolchain files. The including file sets
# TOOLCHAIN_PREFIX, CMAKE_SYSTEM_PROCESSOR, VELM_DEPS_DIRNAME (default
# dependency prefix under build/) and VELM_WINE_RUN (the emulator script).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 5.1)          # informational only

# Use the -posix variants explicitly (std::thread/std::mutex need them);
# do not rely on the update-alternatives default.
set(CMAKE_C_COMPILER   ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${TOOLCHAIN_PREFIX}-windres)
set(CMAKE_AR           ${TOOLCHAIN_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB       ${TOOLCHAIN_PREFIX}-ranlib CACHE FILEPATH "")

# Where target headers/libs live: the MinGW sysroot plus our deps prefix
# (-DDEPS_PREFIX=..., else $ENV{DEPS_PREFIX}, else build/<VELM_DEPS_DIRNAME> of the
# source tree).
if(NOT DEFINED DEPS_PREFIX)
  if(DEFINED ENV{DEPS_PREFIX})
    set(DEPS_PREFIX "$ENV{DEPS_PREFIX}")
  else()
    get_filename_component(DEPS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build/${VELM_DEPS_DIRNAME}" ABSOLUTE)
  endif()
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DEPS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX} ${DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)   # host tools: nasm, awk, python
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static everything: no libgcc_s_dw2-1.dll / libstdc++-6.dll /
# libwinpthread-1.dll / zlib1.dll next to the .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# winedbg in Wine 8 shows function names and file:line in crash backtraces
# only for DWARF <= 4 (GCC 12 emits DWARF 5 by default).
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_DEBUG_INIT "-gdwarf-4")
  set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO_INIT "-gdwarf-4")
endforeach()
# FindZLIB (CMake >= 3.24) would otherwise pick libz.dll.a (import library).
set(ZLIB_USE_STATIC_LIBS ON)

# Run target executables (add_test, gtest discovery, try_run) under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/${VELM_WINE_RUN})

# pkg-config (if a project uses it) must see only target .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${DEPS_PREFIX}/lib/pkgconfig:/usr/${TOOLCHAIN_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
