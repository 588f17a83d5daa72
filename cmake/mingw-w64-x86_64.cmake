# Cross-building for 64-bit Windows with Debian's MinGW-w64 (posix threads
# flavour, for std::thread). Use: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DEDEVURU_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${DEDEVURU_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DEDEVURU_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${DEDEVURU_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DEDEVURU_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages built for this target elsewhere (GoogleTest) are named by
# CMAKE_PREFIX_PATH outside the MinGW root.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The programs run without any DLL beside them: the C++ runtime, libgcc and
# winpthread go in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The test runner's crosscompiling emulator: wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# zlib from libz-mingw-w64-dev, the static archive rather than the import
# library of its DLL.
set(ZLIB_LIBRARY /usr/${DEDEVURU_MINGW_TRIPLET}/lib/libz.a CACHE FILEPATH "static zlib for MinGW")
set(ZLIB_INCLUDE_DIR /usr/${DEDEVURU_MINGW_TRIPLET}/include CACHE PATH "zlib headers for MinGW")
