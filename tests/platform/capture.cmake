# Selection capture: pure logic against fakes, and the real X11 and AT-SPI paths against real clients
# (the xvfb session also brings the accessibility bus). The real paths ask the accessibility reader of
# this build, as the program does, and run once more under the desktop's GTK theme (XFCE).
function(vontel_use_accessibility_reader target)
  add_dependencies(${target} vontel-accessibility-reader)
  target_compile_definitions(${target} PRIVATE
    VONTEL_TEST_ACCESSIBILITY_READER="$<TARGET_FILE:vontel-accessibility-reader>")
endfunction()

vontel_add_test(capture_logic_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ScreenGeometryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CapturePlatformTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AtspiAccessibilityTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AccessibilityReaderProcessTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/capture/AccessibilityReaderClientTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/capture/AccessibilityQuestionsTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/capture/SelectionCaptureTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/capture/DesktopJobTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/capture/TerminalRecognitionTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/capture/CapturePlanTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/capture/PasteConfirmationTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/capture/TerminalTextTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp
  LIBS vontel_app vontel_atspi)
vontel_use_accessibility_reader(capture_logic_tests)

# On a session bus of its own, which the test starts before anything in the process uses one.
vontel_add_test(accessibility_trust_tests
  SOURCES ${PROJECT_SOURCE_DIR}/tests/capture/TrustRequestTest.cpp
  LIBS vontel_app Qt6::DBus)
vontel_use_accessibility_reader(accessibility_trust_tests)

add_executable(vontel_test_text_window ${PROJECT_SOURCE_DIR}/tests/support/TextWindow.cpp)
target_link_libraries(vontel_test_text_window PRIVATE Qt6::Widgets vontel_warnings)

# Another X client owning the clipboard, well behaved or not, or copying late: plain xcb, no toolkit.
pkg_check_modules(VONTEL_CLIPBOARD_OWNER_XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms xcb-xfixes)
add_executable(vontel_test_clipboard_owner ${PROJECT_SOURCE_DIR}/tests/support/ClipboardOwner.cpp)
target_link_libraries(vontel_test_clipboard_owner PRIVATE PkgConfig::VONTEL_CLIPBOARD_OWNER_XCB vontel_warnings)

# The real clients a capture test starts: our Qt, GTK 3 and GTK 4 text windows, a terminal program, Qt
# Designer.
function(vontel_use_real_clients target)
  add_dependencies(${target} vontel_test_text_window)
  target_compile_definitions(${target} PRIVATE
    VONTEL_TEST_QT_TEXT_WINDOW="$<TARGET_FILE:vontel_test_text_window>"
    VONTEL_TEST_GTK_TEXT_WINDOW="${PROJECT_SOURCE_DIR}/tests/support/gtk_text_window.py"
    VONTEL_TEST_GTK4_TEXT_WINDOW="${PROJECT_SOURCE_DIR}/tests/support/gtk4_text_window.py"
    VONTEL_TEST_TERMINAL_PROGRAM="${PROJECT_SOURCE_DIR}/tests/support/terminal_program.py"
    VONTEL_TEST_XEMBED_HOST="${PROJECT_SOURCE_DIR}/tests/support/xembed_host.py"
    VONTEL_TEST_WEB_TERMINAL="${PROJECT_SOURCE_DIR}/tests/support/web_terminal.py"
    VONTEL_TEST_QT6_DESIGNER="${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}/designer")
endfunction()

pkg_check_modules(VONTEL_CAPTURE_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
vontel_add_test(capture_integration_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CaptureIntegrationTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TextWindowClient.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp
  LIBS vontel_app vontel_atspi PkgConfig::VONTEL_CAPTURE_TEST_XCB
  LABELS xvfb
  ALSO_UNDER_GTK_THEME)
vontel_use_real_clients(capture_integration_tests)
vontel_use_accessibility_reader(capture_integration_tests)
add_dependencies(capture_integration_tests vontel_test_clipboard_owner)
target_compile_definitions(capture_integration_tests PRIVATE
  VONTEL_TEST_CLIPBOARD_OWNER="$<TARGET_FILE:vontel_test_clipboard_owner>")

vontel_add_test(capture_real_client_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/RealClientCaptureTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/DesktopClients.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TextWindowClient.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp
  LIBS vontel_app vontel_atspi
  LABELS xvfb
  ALSO_UNDER_GTK_THEME)
vontel_use_real_clients(capture_real_client_tests)
vontel_use_accessibility_reader(capture_real_client_tests)
# The test's own view of the clients gives a loaded application the time it needs to answer.
pkg_check_modules(VONTEL_CAPTURE_TEST_ATSPI REQUIRED IMPORTED_TARGET atspi-2)
target_link_libraries(capture_real_client_tests PRIVATE PkgConfig::VONTEL_CAPTURE_TEST_ATSPI)
add_dependencies(capture_real_client_tests vontel_test_clipboard_owner)
target_compile_definitions(capture_real_client_tests PRIVATE
  VONTEL_TEST_CLIPBOARD_OWNER="$<TARGET_FILE:vontel_test_clipboard_owner>")

# The same capture with the program at Qt's scale 2 and 1.5, against GTK windows at scale 1 and 2.
foreach(scale 2 1.5)
  string(REPLACE "." "_" suffix ${scale})
  set(target capture_hidpi_tests)
  set(name_suffix "")
  if(NOT scale STREQUAL "2")
    set(target capture_hidpi_${suffix}_tests)
    set(name_suffix ".AtScale${suffix}")
  endif()
  vontel_add_test(${target}
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/HiDpiAnchorTest.cpp
      ${PROJECT_SOURCE_DIR}/tests/support/DesktopClients.cpp
      ${PROJECT_SOURCE_DIR}/tests/support/TextWindowClient.cpp
      ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp
    LIBS vontel_app vontel_atspi
    LABELS xvfb
    ENVIRONMENT QT_SCALE_FACTOR=${scale}
    SUFFIX "${name_suffix}")
  vontel_use_real_clients(${target})
  vontel_use_accessibility_reader(${target})
endforeach()

# The accessibility reader against real clients: where GLib runs in this process, answers while the
# main thread is busy, a reader killed or stopped, the reader ending with the program. The program's own
# definitions of GLib's and Xlib's functions stand in front of the libraries' (see the test), so they are
# exported.
pkg_check_modules(VONTEL_READER_TEST_DEPS REQUIRED IMPORTED_TARGET glib-2.0)
vontel_add_test(accessibility_reader_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AccessibilityReaderTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/DesktopClients.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TextWindowClient.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp
  LIBS vontel_app PkgConfig::VONTEL_READER_TEST_DEPS ${CMAKE_DL_LIBS}
  LABELS xvfb
  ALSO_UNDER_GTK_THEME)
target_link_options(accessibility_reader_tests PRIVATE
  "LINKER:--export-dynamic-symbol=g_main_context_iteration"
  "LINKER:--export-dynamic-symbol=g_main_context_acquire"
  "LINKER:--export-dynamic-symbol=XPending")
target_compile_definitions(accessibility_reader_tests PRIVATE
  VONTEL_TEST_SLOW_ACCESSIBILITY_BUS="${PROJECT_SOURCE_DIR}/tests/support/slow_accessibility_bus.py")
vontel_use_real_clients(accessibility_reader_tests)
vontel_use_accessibility_reader(accessibility_reader_tests)
