# Cross-building the Windows program on Debian with mingw-w64 (x86_64, the posix thread model,
# which has std::thread and std::mutex): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(zov_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${zov_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${zov_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${zov_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${zov_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that needs no DLL beyond Windows' own: libstdc++, libgcc and winpthread folded in.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
