# CMake toolchain file: 32-bit Windows (i686) with MinGW-w64 GCC (posix threads),
# fully static executables/DLLs, tests run under 32-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)       # libjpeg-turbo maps this to its i386 SIMD
set(TOOLCHAIN_PREFIX i686-w64-mingw32)
set(VELM_DEPS_DIRNAME deps)
set(VELM_WINE_RUN wine-run.sh)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
