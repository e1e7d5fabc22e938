# The Debian package of the display mode (`make dist` leaves it in dist/): the program where
# xscreensaver looks for hacks, its settings for xscreensaver-settings, its entry for MATE and
# Xfce, and its manual page. The same sources give the same bytes: file times come from
# SOURCE_DATE_EPOCH, permissions are written out, the manual page is compressed without a name
# or a time.

set(man_page ${CMAKE_CURRENT_BINARY_DIR}/zephirol.6)
configure_file(zephirol.6.in ${man_page} @ONLY)
add_custom_command(OUTPUT ${man_page}.gz
    COMMAND gzip -9nc ${man_page} > ${man_page}.gz
    DEPENDS ${man_page})
add_custom_target(zephirol_man_page ALL DEPENDS ${man_page}.gz)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(read_only OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(TARGETS zephirol RUNTIME DESTINATION libexec/xscreensaver COMPONENT hack
        PERMISSIONS ${read_only} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
install(FILES zephirol.xml DESTINATION share/xscreensaver/config COMPONENT hack
        PERMISSIONS ${read_only})
install(FILES zephirol.desktop DESTINATION share/applications/screensavers COMPONENT hack
        PERMISSIONS ${read_only})
install(FILES ${man_page}.gz DESTINATION share/man/man6 COMPONENT hack PERMISSIONS ${read_only})

set(CPACK_GENERATOR DEB)
# Only the display mode's files, whatever else the build may install.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};hack;/")
set(CPACK_PACKAGE_NAME zephirol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # zephirol_VERSION_ARCHITECTURE.deb
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Q&X")
# The libraries it links, as the packaging tools work them out from the program.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xscreensaver | mate-screensaver")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hard, shaded balls moving by an exact simulation")
# The summary is the first line of the package's description, this the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Up to fifty hard, shaded balls on black, moving by an exact event-driven
simulation: every contact is computed to the moment it happens, and no ball
ever loses energy. A display mode for xscreensaver and for the screen savers
of MATE and Xfce: choose Zephirol in their settings.")
include(CPack)
