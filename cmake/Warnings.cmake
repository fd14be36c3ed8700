# One warning set for every target of ours; errors where CI asks for them.
function(vornex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion)
  if(VORNEX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
