# The Windows executables themselves, run under Wine from the Linux host.
add_executable(HoldOpen wine/HoldOpen.cpp)
vornex_warnings(HoldOpen)
add_executable(ShortPath wine/ShortPath.cpp)
vornex_warnings(ShortPath)
add_test(NAME VornexgenUnderWine
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/VornexgenUnderWineTest.sh
                 ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:vornexgen> ${PROJECT_SOURCE_DIR}/examples/drawings
                 $<TARGET_FILE:HoldOpen> $<TARGET_FILE:ShortPath>)
add_test(NAME DialogUnderWine
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/DialogUnderWineTest.sh
                 ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:vornex>)
add_test(NAME LongSummaryUnderWine
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/LongSummaryUnderWineTest.sh
                 ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:vornex>)
set_tests_properties(VornexgenUnderWine DialogUnderWine LongSummaryUnderWine PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE
                                                                SKIP_RETURN_CODE 77)
# Its read-only rows start Wine's server afresh in a namespace of their own, each a minute or so
# under emulation.
set_tests_properties(DialogUnderWine PROPERTIES TIMEOUT 600)

# The installer, built for the programs of this build, in a fresh prefix of its own.
add_test(NAME InstallerUnderWine
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/InstallerUnderWineTest.sh
                 ${CMAKE_CROSSCOMPILING_EMULATOR} ${VORNEX_SETUP} ${PROJECT_VERSION}
                 ${VORNEX_NEWER_SETUP} ${VORNEX_NEWER_VERSION} ${VORNEX_LIMITED_SETUP})
set_tests_properties(InstallerUnderWine PROPERTIES TIMEOUT 1500 SKIP_RETURN_CODE 77)
