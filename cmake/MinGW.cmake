# Shared by the MinGW-w64 toolchain files: set VORNEX_MINGW_TRIPLET first.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${VORNEX_MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${VORNEX_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${VORNEX_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VORNEX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No DLL beyond Windows' own: the compiler's run-time libraries are linked in. The win32 thread
# model (the -win32 compilers) keeps out winpthreads, which imports what Windows XP lacks.
# Unused code is dropped, and a release carries no symbols: a smaller download.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--gc-sections")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# The linker stamps each program with SOURCE_DATE_EPOCH, where it is set, for its build time: the
# changelog's, so that every build of the same source gives the same bytes.
execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../scripts/source-date-epoch
                OUTPUT_VARIABLE VORNEX_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${VORNEX_SOURCE_DATE_EPOCH})
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_CXX_LINKER_LAUNCHER})
