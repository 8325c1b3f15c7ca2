# The outside-click monitor: the activation fallback offscreen, XInput 2 on the X display.
vontel_add_test(click_monitor_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OutsideClickMonitorTest.cpp
  LIBS vontel_platform Qt6::Widgets)

pkg_check_modules(VONTEL_CLICK_MONITOR_TEST_XCB REQUIRED IMPORTED_TARGET xcb xcb-xtest)
vontel_add_test(click_monitor_x11_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/OutsideClickMonitorX11Test.cpp
    ${PROJECT_SOURCE_DIR}/tests/panel/XTestPointer.cpp
  LIBS vontel_platform Qt6::Widgets PkgConfig::VONTEL_CLICK_MONITOR_TEST_XCB
  LABELS xvfb)
target_include_directories(click_monitor_x11_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/panel)
