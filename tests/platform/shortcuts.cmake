vontel_add_test(shortcut_tests
  SOURCES ShortcutTest.cpp ShortcutRegistryTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp
  LIBS vontel_platform vontel_app)

pkg_check_modules(VONTEL_SHORTCUT_TEST_XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms xcb-xtest)
vontel_add_test(x11_shortcut_tests
  SOURCES X11ShortcutBackendTest.cpp XTestKeyboard.cpp
  LIBS vontel_platform PkgConfig::VONTEL_SHORTCUT_TEST_XCB
  LABELS xvfb)
