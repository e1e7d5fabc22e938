# zephirol_add_monitors_test(NAME name [SOURCES ... [LIBS ...]] LAYOUTS case=layout ...
#                            [ARGS ...] [LABELS ...] [RESOURCE_LOCK ...])
# A Windows program run under Wine on several monitors (tools/monitors-run.sh), one ctest entry
# "name.case" per layout, e.g. LAYOUTS side_by_side=1920x1080+0+0,1280x1024+1920+0 (the first
# head is the primary; the script says how a layout maps to Windows coordinates). With SOURCES the
# GoogleTest program NAME is built here from them; without, NAME is an existing target. ARGS go to
# the program after --gtest_color=no. The program reads its layout from ZEPHIROL_MONITORS.
# Only the x86_64 cross build runs these (Wine is 64-bit only here). Each run starts an Xvfb of its
# own, so no display lock is needed, and a Wine prefix of its own (a copy of the clone's template,
# made in a moment), so the entries run side by side.
# The layouts that every test of the monitors runs under: side by side; secondaries left of and above
# the primary (negative coordinates); a portrait primary; three heights with gaps; an L; mirrored
# heads.
set(ZEPHIROL_MONITOR_LAYOUTS
    side_by_side=1920x1080+0+0,1280x1024+1920+0
    left_and_above=1920x1080+1280+768,1280x1024+0+768,1024x768+1600+0
    portrait=1080x1920+0+0,1920x1080+1080+420
    three_with_gaps=1920x1080+1400+100,1280x1024+0+0,1600x900+3420+300
    l_shape=1920x1080+0+1080,1920x1080+0+0,1920x1080+1920+1080
    mirrored=1920x1080+0+0,1920x1080+0+0,1280x1024+1920+0)

# What the harness promises for a layout (tools/monitors/PromisedMonitors.h), for the programs that
# run under it and for its own native test.
if(ZEPHIROL_TESTS)
    add_library(zephirol_monitors_testkit STATIC
                ${CMAKE_CURRENT_LIST_DIR}/../tools/monitors/PromisedMonitors.cpp)
    target_link_libraries(zephirol_monitors_testkit PUBLIC zephirol_core)
endif()

function(zephirol_add_monitors_test)
    if(NOT ZEPHIROL_TESTS OR NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LAYOUTS;ARGS;LABELS;RESOURCE_LOCK" ${ARGN})
    if(T_SOURCES)
        zephirol_add_test_program(${T_NAME} ON "${T_SOURCES}" "${T_LIBS}")
    endif()
    # Every program run on a layout first waits until Wine lists the layout's monitors.
    get_target_property(sources ${T_NAME} SOURCES)
    set(settled ${PROJECT_SOURCE_DIR}/tools/monitors/LayoutSettled_win.cpp)
    if(NOT settled IN_LIST sources)
        target_sources(${T_NAME} PRIVATE ${settled})
        target_link_libraries(${T_NAME} PRIVATE zephirol_monitors_testkit)
    endif()
    if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
        return()
    endif()
    foreach(entry IN LISTS T_LAYOUTS)
        if(NOT entry MATCHES "^([A-Za-z0-9_]+)=(.+)$")
            message(FATAL_ERROR "${T_NAME}: layout '${entry}' is not case=layout")
        endif()
        set(test ${T_NAME}.${CMAKE_MATCH_1})
        add_test(NAME ${test}
                 COMMAND ${PROJECT_SOURCE_DIR}/tools/monitors-run.sh ${CMAKE_MATCH_2}
                         $<TARGET_FILE:${T_NAME}> --gtest_color=no ${T_ARGS})
        set_tests_properties(${test} PROPERTIES LABELS "wine;monitors;${T_LABELS}" TIMEOUT 600
                             ENVIRONMENT ZEPHIROL_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-${test})
        if(T_RESOURCE_LOCK)
            set_tests_properties(${test} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
        endif()
    endforeach()
endfunction()
