# Included by the install script: writes the desktop entry with the path of
# the installed program (the prefix given to `cmake --install` counts, not the
# configured one), quoted and escaped as desktop entries want it, and installs
# it (file(INSTALL) adds DESTDIR). Inputs: TEMPLATE, WORK (a scratch file).
set(exec "${CMAKE_INSTALL_PREFIX}/bin/tarvel")
# Inside the quotes: \ " ` $ get a backslash; then the string level doubles
# every backslash; a % is written %%.
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "`" "\\`" exec "${exec}")
string(REPLACE "$" "\\$" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(TARVEL_DESKTOP_EXEC "\"${exec}\"")
configure_file("${TEMPLATE}" "${WORK}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE RENAME tarvel.desktop
     FILES "${WORK}")
