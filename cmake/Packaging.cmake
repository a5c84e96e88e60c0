# Installing Halda (cmake --install, prefix /usr/local unless told otherwise) and its Debian
# package (cpack, built with the prefix /usr).
#
# The application folder is lib/halda/: the program finds every file it reads beside its
# executable, as in the build's app/ folder. That folder is root's, so a marker laid beside the
# executable tells the program to keep the user's profiles in the user's data folder instead
# (see Paths::profileHome). bin/halda leads to it; the desktop's menu entry, icon and
# software-centre data go where the desktop looks for them; the driver's udev rule and its
# autostart entry where udev and the session look for them.

set(HALDA_INSTALL_APP_DIR lib/halda)
# Everything installing takes from the build, for building just that.
add_custom_target(halda_installed_files)
add_dependencies(halda_installed_files halda KBGetKey platform halda_assets)

# The program, its libraries and its driver find the platform library beside them.
set_target_properties(halda KBGetKey PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS halda RUNTIME DESTINATION ${HALDA_INSTALL_APP_DIR})
install(TARGETS platform LIBRARY DESTINATION ${HALDA_INSTALL_APP_DIR} NAMELINK_SKIP)
install(TARGETS KBGetKey LIBRARY DESTINATION ${HALDA_INSTALL_APP_DIR})
if(TARGET halda_driver)
    set_target_properties(halda_driver PROPERTIES INSTALL_RPATH "$ORIGIN")
    add_dependencies(halda_installed_files halda_driver)
    install(TARGETS halda_driver RUNTIME DESTINATION ${HALDA_INSTALL_APP_DIR})
endif()

file(GLOB language_files RELATIVE ${CMAKE_SOURCE_DIR}/assets
     CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/language*.xml)
set(app_files ButtonPos.xml about.html)
foreach(file IN LISTS language_files app_files)
    install(FILES ${HALDA_APP_DIR}/${file} DESTINATION ${HALDA_INSTALL_APP_DIR})
endforeach()
install(DIRECTORY ${HALDA_APP_DIR}/skins DESTINATION ${HALDA_INSTALL_APP_DIR})

set(marker ${CMAKE_BINARY_DIR}/packaging/halda-installed)
file(WRITE ${marker}
     "This copy of Halda is installed: it keeps the user's profiles in\n"
     "$XDG_DATA_HOME/halda/ (by default ~/.local/share/halda/), not in this folder.\n")
install(FILES ${marker} DESTINATION ${HALDA_INSTALL_APP_DIR})

# bin/halda: a relative link, so the tree may be moved whole. The program finds its folder
# from the link's target.
install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(REMOVE \"\${bin}/halda\")
    file(CREATE_LINK ../${HALDA_INSTALL_APP_DIR}/halda \"\${bin}/halda\" SYMBOLIC)
    message(STATUS \"Installing: \${bin}/halda -> ../${HALDA_INSTALL_APP_DIR}/halda\")
")

install(FILES ${CMAKE_SOURCE_DIR}/assets/${HALDA_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/assets/${HALDA_APP_ID}.metainfo.xml DESTINATION share/metainfo)
foreach(size 48 128 256)
    install(FILES ${HALDA_ICON_THEME_DIR}/${size}x${size}/apps/${HALDA_APP_ID}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

# The driver's files, where its build provides them.
set(udev_rule ${CMAKE_SOURCE_DIR}/assets/70-halda-keyboard.rules)
if(EXISTS ${udev_rule})
    install(FILES ${udev_rule} DESTINATION lib/udev/rules.d)
endif()
# The session starts what /etc/xdg/autostart names, wherever the program is installed; the
# entry's Exec line is made to name the installed driver.
set(autostart ${CMAKE_SOURCE_DIR}/assets/halda-driver.desktop)
set(package_control ${CMAKE_SOURCE_DIR}/cmake/debian/postinst ${CMAKE_SOURCE_DIR}/cmake/debian/postrm)
if(EXISTS ${autostart})
    install(CODE "
        set(HALDA_AUTOSTART_SOURCE \"${autostart}\")
        set(HALDA_AUTOSTART_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${HALDA_INSTALL_APP_DIR}/Zelt_Setting\")
        include(\"${CMAKE_SOURCE_DIR}/cmake/InstallAutostart.cmake\")
    ")
    # A file in /etc is the administrator's to change: dpkg keeps their changes on upgrade and
    # removes it on purge.
    get_filename_component(autostart_name ${autostart} NAME)
    file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "/etc/xdg/autostart/${autostart_name}\n")
    list(APPEND package_control ${CMAKE_BINARY_DIR}/packaging/conffiles)
endif()

# What Debian asks of every package: its copyright, and compressed its change log and the
# program's manual page.
set(HALDA_PACKAGE_MAINTAINER "The Halda developers <maintainers@halda.example>")
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in
               ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright DESTINATION share/doc/halda)
install(CODE "
    set(doc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/doc/halda\")
    set(man \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/man/man1\")
    file(MAKE_DIRECTORY \"\${doc}\" \"\${man}\")
    execute_process(COMMAND gzip -9 -n -c \"${CMAKE_BINARY_DIR}/packaging/changelog\"
                    OUTPUT_FILE \"\${doc}/changelog.gz\" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND gzip -9 -n -c \"${CMAKE_SOURCE_DIR}/cmake/debian/halda.1\"
                    OUTPUT_FILE \"\${man}/halda.1.gz\" COMMAND_ERROR_IS_FATAL ANY)
    message(STATUS \"Installing: \${doc}/changelog.gz\")
    message(STATUS \"Installing: \${man}/halda.1.gz\")
")

# The Debian package: cmake -DCMAKE_INSTALL_PREFIX=/usr, build, then cpack (or the target
# halda_package) in the build folder gives halda_<version>_amd64.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halda)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Halda developers")
set(CPACK_PACKAGE_CONTACT "${HALDA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "settings program for the Halda gaming keyboard")
set(CPACK_PACKAGE_DESCRIPTION
    "Halda shows a picture of the Halda programmable gaming keyboard with a\n"
    "button over each of its 92 programmable keys, and gives any key a new\n"
    "function: another key, a key combination, a recorded macro, a media,\n"
    "mouse, edit or system function, or its own default back. It keeps seven\n"
    "profiles, sets the keyboard's report rate, and comes with the driver\n"
    "that applies the settings, started at login.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HALDA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://halda.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${HALDA_APP_DIR})
# Loaded at run time, so the libraries' own dependencies do not name them: Qt's platform
# plugins (X11 in qt6-qpa-plugins, Wayland in qt6-wayland), Qt's own translations and the font
# the skins are measured in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n, fonts-liberation, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${package_control})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
