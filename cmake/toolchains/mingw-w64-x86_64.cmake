# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads flavour, which
# std::thread and GoogleTest need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORVEL_MINGW_TRIPLE x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${ORVEL_MINGW_TRIPLE}-gcc-posix ${ORVEL_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ORVEL_MINGW_TRIPLE}-g++-posix ${ORVEL_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ORVEL_MINGW_TRIPLE}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${ORVEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs carry their runtime, so they start from any folder without the compiler's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(ORVEL_WINE NAMES wine wine64)
if(ORVEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVEL_WINE})
endif()
