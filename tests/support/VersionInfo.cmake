# The version-block reader, which only the tests and the fuzzer use; included by both.
if(NOT TARGET versioninfo)
  add_library(versioninfo STATIC ${CMAKE_CURRENT_LIST_DIR}/VersionInfo.h
                                 ${CMAKE_CURRENT_LIST_DIR}/VersionInfo.cpp)
  target_include_directories(versioninfo PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(versioninfo PUBLIC resources)
  vornex_warnings(versioninfo)
endif()
