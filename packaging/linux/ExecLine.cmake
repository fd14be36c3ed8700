# Sets VORNEX_EXEC to VORNEX_PROGRAM as the first word of a desktop entry's Exec key, by
# freedesktop.org's rules for desktop entries: quoted, with ", `, $ and \ escaped inside the quotes, % doubled as
# field codes want, and each backslash doubled once more, as a key's string value wants. Then any
# prefix (a space, %, Chinese) starts the program, and no character of it is a field code or a
# shell's.
set(word "${VORNEX_PROGRAM}")
string(REPLACE "\\" "\\\\" word "${word}")
string(REPLACE "\"" "\\\"" word "${word}")
string(REPLACE "`" "\\`" word "${word}")
string(REPLACE "$" "\\$" word "${word}")
string(REPLACE "%" "%%" word "${word}")
string(REPLACE "\\" "\\\\" word "${word}")
set(VORNEX_EXEC "\"${word}\"")
# GLib looks for the first word as it stands, %% and all, and will not load an entry whose program
# it cannot find; env, found on the PATH, takes the path once %% is %. env would take a word
# holding '=' for a variable, so a path holding both characters is left to the other launchers.
if(VORNEX_PROGRAM MATCHES "%" AND NOT VORNEX_PROGRAM MATCHES "=")
  set(VORNEX_EXEC "env ${VORNEX_EXEC}")
elseif(VORNEX_PROGRAM MATCHES "%")
  message(WARNING "GLib's launchers cannot start ${VORNEX_PROGRAM}: its path holds both % and =")
endif()
