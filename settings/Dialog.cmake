# The settings dialog: the display-mode list rules (portable) and the dialog window with the
# configuring mode (Win32).
target_sources(zephirol_core PRIVATE DisplayModeList.cpp)

zephirol_add_test(NAME settings_dialog_core_tests SOURCES tests/DisplayModeListTest.cpp)
