# One warning set for every target of ours; the presets that want them make them errors
# (CMAKE_COMPILE_WARNING_AS_ERROR).
function(vornex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion)
endfunction()
