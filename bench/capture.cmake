# Selection capture against real clients: run it under scripts/test-session, which brings the X
# display, the window manager and the accessibility bus. It drives the test clients, so it comes with
# the tests.
if(NOT TARGET vontel_test_text_window)
  return()
endif()
add_executable(capture_bench
  ${CMAKE_CURRENT_LIST_DIR}/capture/CaptureBench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/DesktopClients.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/TextWindowClient.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp)
target_include_directories(capture_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(capture_bench PRIVATE vontel_app vontel_atspi benchmark::benchmark Qt6::Widgets vontel_warnings)
add_dependencies(capture_bench vontel_test_text_window vontel_test_clipboard_owner vontel-accessibility-reader)
target_compile_definitions(capture_bench PRIVATE
  VONTEL_TEST_ACCESSIBILITY_READER="$<TARGET_FILE:vontel-accessibility-reader>"
  VONTEL_TEST_CLIPBOARD_OWNER="$<TARGET_FILE:vontel_test_clipboard_owner>"
  VONTEL_TEST_QT_TEXT_WINDOW="$<TARGET_FILE:vontel_test_text_window>"
  VONTEL_TEST_GTK_TEXT_WINDOW="${PROJECT_SOURCE_DIR}/tests/support/gtk_text_window.py"
  VONTEL_TEST_GTK4_TEXT_WINDOW="${PROJECT_SOURCE_DIR}/tests/support/gtk4_text_window.py"
  VONTEL_TEST_TERMINAL_PROGRAM="${PROJECT_SOURCE_DIR}/tests/support/terminal_program.py"
  VONTEL_TEST_XEMBED_HOST="${PROJECT_SOURCE_DIR}/tests/support/xembed_host.py"
  VONTEL_TEST_WEB_TERMINAL="${PROJECT_SOURCE_DIR}/tests/support/web_terminal.py"
  VONTEL_TEST_QT6_DESIGNER="${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}/designer")
