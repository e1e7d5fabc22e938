# The Debian package "zephirol" of the Linux front ends (`make dist` leaves it in dist/). Each
# front end adds its program with zephirol_package_program and its other files with
# zephirol_package_files; the package's own files (copyright, changelog) and its control fields
# are here. The same sources give the same bytes: file times come from SOURCE_DATE_EPOCH,
# permissions are written out, gzip writes no name or time.

# The install component of the package's files. Cached so that every folder sees it.
set(ZEPHIROL_PACKAGE_COMPONENT package CACHE INTERNAL "the Debian package's install component")

# Permissions written out: the package holds what the sources say, whatever the umask.
macro(zephirol_package_permissions)
    set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
        GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(read_only OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    set(executable ${read_only} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
endmacro()

# zephirol_package_files(DESTINATION dir FILES files...): plain files into the package at
# DESTINATION (under /usr).
function(zephirol_package_files)
    cmake_parse_arguments(P "" "DESTINATION" "FILES" ${ARGN})
    zephirol_package_permissions()
    install(FILES ${P_FILES} DESTINATION ${P_DESTINATION} COMPONENT ${ZEPHIROL_PACKAGE_COMPONENT}
            PERMISSIONS ${read_only})
endfunction()

# zephirol_package_program(TARGET target DESTINATION dir MAN_PAGE page.N.in): the program goes
# into the package at DESTINATION (under /usr), without the sections that only the build needs,
# with its manual page (PROJECT_VERSION filled in) in section N.
function(zephirol_package_program)
    cmake_parse_arguments(P "" "TARGET;DESTINATION;MAN_PAGE" "" ${ARGN})
    zephirol_package_permissions()
    # The compiler's notes (.comment, .note) tell the user nothing; the strip of the packaging
    # leaves them.
    add_custom_command(TARGET ${P_TARGET} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
                $<TARGET_FILE:${P_TARGET}>
        VERBATIM)
    install(TARGETS ${P_TARGET} RUNTIME DESTINATION ${P_DESTINATION}
            COMPONENT ${ZEPHIROL_PACKAGE_COMPONENT} PERMISSIONS ${executable})

    get_filename_component(page_name ${P_MAN_PAGE} NAME_WLE) # zephirol.6
    get_filename_component(page_section ${page_name} LAST_EXT)
    string(SUBSTRING ${page_section} 1 -1 page_section)
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${page_name})
    configure_file(${P_MAN_PAGE} ${page} @ONLY)
    add_custom_command(OUTPUT ${page}.gz COMMAND gzip -9nc ${page} > ${page}.gz DEPENDS ${page})
    add_custom_target(${P_TARGET}_man_page ALL DEPENDS ${page}.gz)
    zephirol_plain_check(${P_TARGET} ${P_TARGET}_man_page)
    zephirol_package_files(DESTINATION share/man/man${page_section} FILES ${page}.gz)
endfunction()

# The package's documents: the licence terms (machine-readable copyright format) and the
# changes of each release (Debian's changelog format; its first entry names this version).
# Compressed when the build is configured (and again whenever the changelog changes).
set(package_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/package/changelog
                OUTPUT_FILE ${package_changelog} COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS package/changelog)
zephirol_package_files(DESTINATION share/doc/zephirol
                       FILES ${CMAKE_CURRENT_SOURCE_DIR}/package/copyright ${package_changelog})

set(CPACK_GENERATOR DEB)
# Only the package's files, whatever else the build may install.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};${ZEPHIROL_PACKAGE_COMPONENT};/")
set(CPACK_PACKAGE_NAME zephirol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # zephirol_VERSION_ARCHITECTURE.deb
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zephirol developers <zephirol@example.org>")
# The libraries it links, as the packaging tools work them out from the programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xscreensaver | mate-screensaver")
# What starts the Wayland saver after a while idle, or shows it behind the lock screen.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "swayidle")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hard, shaded balls moving by an exact simulation")
# The summary is the first line of the package's description, this the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Up to fifty hard, shaded balls on black, moving by an exact event-driven
simulation: every contact is computed to the moment it happens, and no ball
ever loses energy. A display mode for xscreensaver and for the screen savers
of MATE and Xfce: choose Zephirol in their settings. On Wayland,
zephirol-wayland is a screen saver for sway, Hyprland, KDE Plasma and the
other compositors with layer-shell (started by an idle daemon such as
swayidle), a live wallpaper, a background for swaylock-plugin, and a
full-screen window elsewhere.")
include(CPack)
