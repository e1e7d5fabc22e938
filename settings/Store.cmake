if(WIN32)
    target_sources(zephirol_win PRIVATE Registry_win.cpp)
endif()

zephirol_add_test(NAME settings_registry_tests WINDOWS SOURCES tests/RegistryTest_win.cpp
                  RESOURCE_LOCK registry)
