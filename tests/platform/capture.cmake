# Selection capture: pure logic against fakes, and the real X11 and AT-SPI paths against real clients
# (the xvfb session also brings the accessibility bus).
vontel_add_test(capture_logic_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ScreenGeometryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CapturePlatformTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AtspiAccessibilityTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AtspiQuitTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/app/capture/AccessibilityServiceTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/app/capture/SelectionCaptureTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/app/capture/TerminalRecognitionTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp
  LIBS vontel_app)
target_compile_definitions(capture_logic_tests PRIVATE
  VONTEL_TEST_SLOW_ACCESSIBILITY_BUS="${PROJECT_SOURCE_DIR}/tests/support/slow_accessibility_bus.py")

# On a session bus of its own, which the test starts before anything in the process uses one.
vontel_add_test(accessibility_trust_tests
  SOURCES ${PROJECT_SOURCE_DIR}/tests/app/capture/TrustRequestTest.cpp
  LIBS vontel_app Qt6::DBus)

add_executable(vontel_test_text_window ${PROJECT_SOURCE_DIR}/tests/support/TextWindow.cpp)
target_link_libraries(vontel_test_text_window PRIVATE Qt6::Widgets vontel_warnings)

# Another X client owning the clipboard, well behaved or not, or copying late: plain xcb, no toolkit.
pkg_check_modules(VONTEL_CLIPBOARD_OWNER_XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms)
add_executable(vontel_test_clipboard_owner ${PROJECT_SOURCE_DIR}/tests/support/ClipboardOwner.cpp)
target_link_libraries(vontel_test_clipboard_owner PRIVATE PkgConfig::VONTEL_CLIPBOARD_OWNER_XCB vontel_warnings)

# The real clients a capture test starts: our Qt and GTK text windows, a terminal program, Qt Designer.
function(vontel_use_real_clients target)
  add_dependencies(${target} vontel_test_text_window)
  target_compile_definitions(${target} PRIVATE
    VONTEL_TEST_QT_TEXT_WINDOW="$<TARGET_FILE:vontel_test_text_window>"
    VONTEL_TEST_GTK_TEXT_WINDOW="${PROJECT_SOURCE_DIR}/tests/support/gtk_text_window.py"
    VONTEL_TEST_TERMINAL_PROGRAM="${PROJECT_SOURCE_DIR}/tests/support/terminal_program.py"
    VONTEL_TEST_QT6_DESIGNER="${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}/designer")
endfunction()

pkg_check_modules(VONTEL_CAPTURE_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
vontel_add_test(capture_integration_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CaptureIntegrationTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TextWindowClient.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp
  LIBS vontel_app PkgConfig::VONTEL_CAPTURE_TEST_XCB
  LABELS xvfb)
vontel_use_real_clients(capture_integration_tests)
add_dependencies(capture_integration_tests vontel_test_clipboard_owner)
target_compile_definitions(capture_integration_tests PRIVATE
  VONTEL_TEST_CLIPBOARD_OWNER="$<TARGET_FILE:vontel_test_clipboard_owner>")

vontel_add_test(capture_real_client_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/RealClientCaptureTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/DesktopClients.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TextWindowClient.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp
  LIBS vontel_app
  LABELS xvfb)
vontel_use_real_clients(capture_real_client_tests)

# The same capture with the program at Qt's scale 2 and 1.5, against GTK windows at scale 1 and 2.
foreach(scale 2 1.5)
  string(REPLACE "." "_" suffix ${scale})
  set(target capture_hidpi_tests)
  if(NOT scale STREQUAL "2")
    set(target capture_hidpi_${suffix}_tests)
  endif()
  vontel_add_test(${target}
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/HiDpiAnchorTest.cpp
      ${PROJECT_SOURCE_DIR}/tests/support/DesktopClients.cpp
      ${PROJECT_SOURCE_DIR}/tests/support/TextWindowClient.cpp
      ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp
    LIBS vontel_app
    LABELS xvfb
    ENVIRONMENT QT_SCALE_FACTOR=${scale})
  vontel_use_real_clients(${target})
endforeach()

# Where and when libatspi runs, against real clients. The program's own definitions of libdbus's handlers
# stand in front of the library's (see the test), so they are exported.
pkg_check_modules(VONTEL_THREADING_TEST_DEPS REQUIRED IMPORTED_TARGET dbus-1 glib-2.0)
vontel_add_test(atspi_threading_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AtspiThreadingTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/DesktopClients.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TextWindowClient.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp
  LIBS vontel_app PkgConfig::VONTEL_THREADING_TEST_DEPS ${CMAKE_DL_LIBS}
  LABELS xvfb)
target_link_options(atspi_threading_tests PRIVATE
  "LINKER:--export-dynamic-symbol=dbus_watch_handle"
  "LINKER:--export-dynamic-symbol=dbus_timeout_handle"
  "LINKER:--export-dynamic-symbol=dbus_connection_dispatch")
vontel_use_real_clients(atspi_threading_tests)
