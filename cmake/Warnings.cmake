# One warning set for every target of ours; the presets that want them make them errors
# (CMAKE_COMPILE_WARNING_AS_ERROR). -Wmissing-declarations tells a function that has no
# declaration in a header: it belongs in an anonymous namespace.
function(vornex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wmissing-declarations -Wno-sign-conversion)
endfunction()
