# plain_checks: what the plain native tree's share of `make test` needs, and no more: the programs
# that ship (with what the package holds) and the tests that must run unsanitized (labelled
# package, timing or night). The sanitized tree builds and runs every other native test, so the
# plain tree need not build them too (`cmake --build --preset native` still builds everything).
# zephirol_plain_check(TARGET...) adds targets to it.
add_custom_target(plain_checks)
function(zephirol_plain_check)
    foreach(target ${ARGN})
        if(TARGET ${target}) # not where the tree builds no tests
            add_dependencies(plain_checks ${target})
        endif()
    endforeach()
endfunction()

# GoogleTest is built from Debian's sources for every configuration, so the native and the
# MinGW builds use the same framework.
if(ZEPHIROL_TESTS)
    enable_testing()
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    # Debian's sources where they are installed (both compilers build the same framework);
    # elsewhere, for example on Windows, an installed GoogleTest.
    if(EXISTS /usr/src/googletest/CMakeLists.txt)
        add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
        # The framework is not under test: in the sanitized build it is compiled without the
        # sanitizers' instrumentation (the tests and the code they drive keep it), which saves
        # building its two largest files instrumented.
        if(ZEPHIROL_SANITIZE)
            foreach(framework gtest gtest_main gmock gmock_main)
                get_target_property(options ${framework} COMPILE_OPTIONS)
                list(FILTER options EXCLUDE REGEX "^-f(no-)?sanitize")
                set_target_properties(${framework} PROPERTIES COMPILE_OPTIONS "${options}")
            endforeach()
        endif()
    else()
        find_package(GTest REQUIRED)
    endif()
    include(GoogleTest)
endif()

# zephirol_test_cost(test seconds): about how long a Wine entry takes. ctest starts the costliest
# entries first where it has no times of its own yet (a fresh clone): the long ones, and the
# chains of entries that take turns on one lock, then start at once instead of last, while the
# short ones fill the gaps beside them.
function(zephirol_test_cost test seconds)
    if(seconds)
        set_tests_properties(${test} PROPERTIES COST ${seconds})
    endif()
endfunction()

# zephirol_wine_nights(LOCK lock TESTS test...): the Windows nights' entries. Each runs in a Wine
# prefix of its own (its own registry too) and starts first, being long; the entries that name one
# lock take turns, so that no more than two nights run at once.
function(zephirol_wine_nights)
    cmake_parse_arguments(N "" "LOCK" "TESTS" ${ARGN})
    foreach(test ${N_TESTS})
        set_tests_properties(${test} PROPERTIES LABELS "wine;monitors;night" TIMEOUT 300
                             ENVIRONMENT ZEPHIROL_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-${test}
                             RESOURCE_LOCK ${N_LOCK})
        zephirol_test_cost(${test} 1000)
    endforeach()
endfunction()

# A GoogleTest program on the portable core, or on the Win32 half when `windows` is true.
function(zephirol_add_test_program name windows sources libs)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${libs} GTest::gtest_main GTest::gmock)
    if(windows)
        target_link_libraries(${name} PRIVATE zephirol_win)
    else()
        target_link_libraries(${name} PRIVATE zephirol_core)
    endif()
endfunction()

# zephirol_add_test(NAME name SOURCES ... [LIBS ...] [WINDOWS] [LABELS ...] [RESOURCE_LOCK ...]
#                   [COST seconds])
# Native tests are listed case by case; tests of a cross build run as one ctest entry per program
# under Wine (through CMAKE_CROSSCOMPILING_EMULATOR), which saves starting Wine per case.
# WINDOWS marks a test that needs Win32: it is built only for Windows.
function(zephirol_add_test)
    if(NOT ZEPHIROL_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "WINDOWS" "NAME;COST" "SOURCES;LIBS;LABELS;RESOURCE_LOCK" ${ARGN})
    if(T_WINDOWS AND NOT WIN32)
        return()
    endif()
    zephirol_add_test_program(${T_NAME} "${T_WINDOWS}" "${T_SOURCES}" "${T_LIBS}")
    if(CMAKE_CROSSCOMPILING)
        if(CMAKE_SYSTEM_PROCESSOR MATCHES "i.86")
            return() # built and linked only
        endif()
        add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_color=no)
        set_tests_properties(${T_NAME} PROPERTIES LABELS "wine;${T_LABELS}" TIMEOUT 600)
        if(T_RESOURCE_LOCK)
            set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
        endif()
        zephirol_test_cost(${T_NAME} "${T_COST}")
    else()
        # The labels joined into one word (native-x11): a list does not pass whole through the
        # discovery script, and `ctest -L x11` matches a part of a label all the same.
        string(JOIN "-" label native ${T_LABELS})
        gtest_discover_tests(${T_NAME} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
    endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/Monitors.cmake)
