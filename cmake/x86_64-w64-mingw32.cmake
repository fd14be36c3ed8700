# The same sources as 64-bit Windows programs: what Wine can run where the kernel runs no 32-bit
# code, so that the Windows code paths are tested there too.
set(VORNEX_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)

find_program(VORNEX_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(VORNEX_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORNEX_WINE64})
endif()
