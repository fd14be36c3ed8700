# The Windows programs hardened as far as Windows XP allows, in every build of them: ASLR and DEP
# (XP SP2 on), ASLR's whole address space for the 64-bit ones, and the stack protector as Debian's
# own builds have it. GCC's libssp, linked in, seeds its guard through ADVAPI32's CryptGenRandom
# and reports through msvcrt, both on XP; tests/windows/allowed-imports.txt holds what it imports.
# The Linux release takes Debian's flags from dpkg-buildflags instead (scripts/package).
if(WIN32)
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase -Wl,--nxcompat)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(-Wl,--high-entropy-va)
  endif()
endif()
