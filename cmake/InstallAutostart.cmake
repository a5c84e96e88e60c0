# Installs the driver's autostart entry with its Exec line naming the installed driver (its
# arguments kept). Run at install time with HALDA_AUTOSTART_SOURCE and HALDA_AUTOSTART_PROGRAM.
set(folder "$ENV{DESTDIR}/etc/xdg/autostart")
get_filename_component(name "${HALDA_AUTOSTART_SOURCE}" NAME)
file(READ "${HALDA_AUTOSTART_SOURCE}" entry)
string(REGEX REPLACE "(^|\n)Exec=[^ \n]*" "\\1Exec=${HALDA_AUTOSTART_PROGRAM}" entry "${entry}")
file(MAKE_DIRECTORY "${folder}")
file(WRITE "${folder}/${name}" "${entry}")
message(STATUS "Installing: ${folder}/${name}")
