# Cross build for 32-bit Windows, the system vornex is made for, with Debian's MinGW-w64.
set(VORNEX_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)

# 32-bit Windows programs need Wine's 32-bit loader, which needs a kernel that runs 32-bit code.
find_program(VORNEX_WINE32 NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(VORNEX_WINE32)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORNEX_WINE32})
endif()
