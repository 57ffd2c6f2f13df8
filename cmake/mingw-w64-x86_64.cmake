# Cross-compiles the Windows build from Linux with MinGW-w64 (Debian: g++-mingw-w64-x86-64-posix).
# The posix threads flavour is the one with std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VRD_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VRD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VRD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VRD_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VRD_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The build's own Windows programs (the shader compiler) run under Wine: cmake/WindowsBuild.cmake
# sets the emulator to scripts/wine-run.sh with a prefix inside the build folder.
