# zephirol_add_monitors_test(NAME name [SOURCES ... [LIBS ...]] LAYOUTS case=layout ...
#                            [ARGS ...] [LABELS ...] [RESOURCE_LOCK ...])
# A Windows program run under Wine on several monitors (tools/monitors-run.sh), one ctest entry
# "name.case" per layout, e.g. LAYOUTS side_by_side=1920x1080+0+0,1280x1024+1920+0 (the first
# head is the primary; the script says how a layout maps to Windows coordinates). With SOURCES the
# GoogleTest program NAME is built here from them; without, NAME is an existing target. ARGS go to
# the program after --gtest_color=no. The program reads its layout from ZEPHIROL_MONITORS.
# Only the x86_64 cross build runs these (Wine is 64-bit only here). Each run starts an Xvfb of its
# own, so no display lock is needed; the runs share one Wine prefix and take turns on it.
function(zephirol_add_monitors_test)
    if(NOT ZEPHIROL_TESTS OR NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LAYOUTS;ARGS;LABELS;RESOURCE_LOCK" ${ARGN})
    if(T_SOURCES)
        zephirol_add_test_program(${T_NAME} ON "${T_SOURCES}" "${T_LIBS}")
    endif()
    if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
        return()
    endif()
    set(locks wineprefix-monitors ${T_RESOURCE_LOCK})
    foreach(entry IN LISTS T_LAYOUTS)
        if(NOT entry MATCHES "^([A-Za-z0-9_]+)=(.+)$")
            message(FATAL_ERROR "${T_NAME}: layout '${entry}' is not case=layout")
        endif()
        set(test ${T_NAME}.${CMAKE_MATCH_1})
        add_test(NAME ${test}
                 COMMAND ${PROJECT_SOURCE_DIR}/tools/monitors-run.sh ${CMAKE_MATCH_2}
                         $<TARGET_FILE:${T_NAME}> --gtest_color=no ${T_ARGS})
        set_tests_properties(${test} PROPERTIES LABELS "wine;monitors;${T_LABELS}" TIMEOUT 600
                             RESOURCE_LOCK "${locks}")
    endforeach()
endfunction()
