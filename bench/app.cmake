# The built program measured from outside: start-up, shortcut to panel, memory and streaming.
# Run it under scripts/test-session (display, window manager, keyring, accessibility bus).
if(NOT TARGET vontel_test_text_window)
  return()
endif()
pkg_check_modules(VONTEL_APP_BENCH_XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms xcb-xtest)
add_executable(app_bench
  ${CMAKE_CURRENT_LIST_DIR}/app/AppBench.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/VontelProcess.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/XTestKeyboard.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/DesktopClients.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/TextWindowClient.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/LoopbackHttpServer.cpp)
target_include_directories(app_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_SOURCE_DIR}/tests/e2e
  ${PROJECT_SOURCE_DIR}/tests/platform)
target_link_libraries(app_bench PRIVATE vontel_app benchmark::benchmark Qt6::Widgets Qt6::Network
  PkgConfig::VONTEL_APP_BENCH_XCB vontel_warnings)
add_dependencies(app_bench vontel vontel_test_text_window)
target_compile_definitions(app_bench PRIVATE
  VONTEL_EXECUTABLE="$<TARGET_FILE:vontel>"
  VONTEL_BENCH_ANSWER_1K="${CMAKE_CURRENT_LIST_DIR}/markdown/corpus/answer_1k.md"
  VONTEL_BENCH_ANSWER_16K="${CMAKE_CURRENT_LIST_DIR}/markdown/corpus/answer_16k.md"
  VONTEL_BENCH_ANSWER_64K="${CMAKE_CURRENT_LIST_DIR}/markdown/corpus/answer_64k.md"
  VONTEL_TEST_ACCESSIBLE_TREE="${PROJECT_SOURCE_DIR}/tests/e2e/accessible_tree.py"
  VONTEL_TEST_QT_TEXT_WINDOW="$<TARGET_FILE:vontel_test_text_window>"
  VONTEL_TEST_GTK_TEXT_WINDOW="${PROJECT_SOURCE_DIR}/tests/support/gtk_text_window.py"
  VONTEL_TEST_GTK4_TEXT_WINDOW="${PROJECT_SOURCE_DIR}/tests/support/gtk4_text_window.py"
  VONTEL_TEST_TERMINAL_PROGRAM="${PROJECT_SOURCE_DIR}/tests/support/terminal_program.py"
  VONTEL_TEST_XEMBED_HOST="${PROJECT_SOURCE_DIR}/tests/support/xembed_host.py"
  VONTEL_TEST_WEB_TERMINAL="${PROJECT_SOURCE_DIR}/tests/support/web_terminal.py"
  VONTEL_TEST_QT6_DESIGNER="${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}/designer")
