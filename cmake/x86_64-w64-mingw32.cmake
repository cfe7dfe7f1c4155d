# CMake toolchain file: 64-bit Windows (x86_64) with MinGW-w64 GCC (posix threads),
# fully static executables/DLLs, tests run under 64-bit Wine. The shipped
# program is the i686 build; this one exists so that the Windows tests can run
# on machines whose kernel cannot run 32-bit programs.
set(CMAKE_SYSTEM_PROCESSOR AMD64)      # libjpeg-turbo maps this to its x86_64 SIMD
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
set(VELM_DEPS_DIRNAME deps64)
set(VELM_WINE_RUN wine-run64.sh)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
