vontel_add_test(appearance_tests SOURCES AppearanceTest.cpp LIBS vontel_platform Qt6::Widgets Qt6::Test)

pkg_check_modules(VONTEL_DESKTOP_SETTINGS_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
vontel_add_test(xsettings_tests
  SOURCES XSettingsTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/XSettingsOwner.cpp
  LIBS vontel_platform PkgConfig::VONTEL_DESKTOP_SETTINGS_TEST_XCB)

# The settings portal and XSETTINGS on the test session, from fixtures the tests control.
vontel_add_test(desktop_settings_tests
  SOURCES
    DesktopSettingsTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/FakeSettingsPortal.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/XSettingsOwner.cpp
  LIBS vontel_platform Qt6::DBus PkgConfig::VONTEL_DESKTOP_SETTINGS_TEST_XCB
  LABELS xvfb)

# The start-up's question to the accessibility bus, against fake buses and the test session's display.
vontel_add_test(accessibility_bus_probe_tests
  SOURCES AccessibilityBusProbeTest.cpp
  LIBS vontel_platform PkgConfig::VONTEL_DESKTOP_SETTINGS_TEST_XCB
  LABELS xvfb)
