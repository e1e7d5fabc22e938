# Debian's hardening for what the native build makes on Linux: fortified C library calls, stack
# protection, relocations read-only and bound at start. dpkg-buildflags says which flags those
# are (with every hardening feature asked for); its optimisation, debug and path-mapping flags
# are left to the build type, for the package is stripped and must not depend on its folder.
if(WIN32 OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()
# The sanitized and fuzz builds are tests, never shipped: fortified calls would hide what the
# sanitizers' own checks of the same calls report.
if(ZEPHIROL_SANITIZE OR ZEPHIROL_FUZZ)
    return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
    message(STATUS "No dpkg-buildflags: built without Debian's hardening flags")
    return()
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
    if(kind STREQUAL "LDFLAGS")
        add_link_options(${flags})
    else()
        add_compile_options(${flags})
    endif()
endforeach()
