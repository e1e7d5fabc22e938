# The settings store: the readers' rules (portable core), the registry class and the Windows glue
# that runs the readers against the real key.
target_sources(zephirol_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SettingsReaders.cpp)
if(WIN32)
    target_sources(zephirol_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Registry_win.cpp
                                        ${CMAKE_CURRENT_LIST_DIR}/SettingsStore_win.cpp)
endif()

zephirol_add_test(NAME settings_readers_tests SOURCES tests/SettingsReadersTest.cpp)
zephirol_add_test(NAME settings_registry_tests WINDOWS
                  SOURCES tests/RegistryTest_win.cpp tests/SettingsStoreTest_win.cpp
                  RESOURCE_LOCK registry)
