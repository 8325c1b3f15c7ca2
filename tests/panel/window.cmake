# The panel window: placement and frame transitions as pure logic, the window offscreen with fakes,
# and the real window on the X display.
vontel_add_test(panel_window_logic_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PanelPlacementTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelFrameTransitionsTest.cpp
  LIBS vontel_app)

vontel_add_test(popup_window_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PopupWindowTest.cpp
  LIBS vontel_app)

pkg_check_modules(VONTEL_PANEL_TEST_XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms xcb-xtest xcb-shape)
vontel_add_test(popup_window_x11_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PopupWindowX11Test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerWheelX11Test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupKeyboardX11Test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupDragX11Test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupViewFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/XTestPointer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XWindowStack.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/XTestKeyboard.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TextWindowClient.cpp
  LIBS vontel_app_fakes Qt6::Test PkgConfig::VONTEL_PANEL_TEST_XCB
  LABELS xvfb)
target_include_directories(popup_window_x11_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform
                           ${PROJECT_SOURCE_DIR}/tests)
add_dependencies(popup_window_x11_tests vontel_test_text_window)
target_compile_definitions(popup_window_x11_tests PRIVATE
  VONTEL_TEST_QT_TEXT_WINDOW="$<TARGET_FILE:vontel_test_text_window>"
  VONTEL_TEST_GTK_TEXT_WINDOW="${PROJECT_SOURCE_DIR}/tests/support/gtk_text_window.py"
  VONTEL_TEST_GTK4_TEXT_WINDOW="${PROJECT_SOURCE_DIR}/tests/support/gtk4_text_window.py")

vontel_add_test(popup_window_state_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PopupWindowStateTest.cpp
  LIBS vontel_app_fakes)
