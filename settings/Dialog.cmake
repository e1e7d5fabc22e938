# The settings dialog: the display-mode list rules (portable) and the dialog window with the
# configuring mode (Win32).
target_sources(zephirol_core PRIVATE DisplayModeList.cpp)

zephirol_add_test(NAME settings_dialog_core_tests SOURCES tests/DisplayModeListTest.cpp)
if(WIN32)
    target_sources(zephirol_win PRIVATE DisplayModeList_win.cpp SettingsForm_win.cpp
                                        FormControls_win.cpp FormEvents_win.cpp
                                        RunConfiguration_win.cpp)
endif()

# display: the tests show windows in the middle of the screen and move the real pointer.
zephirol_add_test(NAME settings_dialog_tests WINDOWS SOURCES tests/DialogTest_win.cpp
                  RESOURCE_LOCK registry display)
if(WIN32 AND ZEPHIROL_TESTS)
    # Not a test: shows the dialog (screenshots, trying it by hand).
    add_executable(settings_dialog_show WIN32 tests/DialogShow_win.cpp)
    target_link_libraries(settings_dialog_show PRIVATE zephirol_win)
endif()

# The form on a scaled screen: a Wine prefix of its own, whose DPI the test sets to 144.
# display: its window would take the activation from another test's (a Wine of its own, one X
# display).
zephirol_add_test(NAME settings_dialog_scaling_tests WINDOWS SOURCES tests/DialogScalingTest_win.cpp
                  RESOURCE_LOCK display)
if(TARGET settings_dialog_scaling_tests AND CMAKE_CROSSCOMPILING)
    set_tests_properties(settings_dialog_scaling_tests PROPERTIES
                         ENVIRONMENT "ZEPHIROL_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-144dpi")
endif()
