# The panel's content over a real panel model and a state on fakes, offscreen.
vontel_add_test(popup_view_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PopupLayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupViewResultsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupViewWindowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupViewKeyboardTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupViewFixture.h
    ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp
  LIBS vontel_app_fakes Qt6::Test)
target_include_directories(popup_view_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# Every panel state with text of every length up to 300 characters; CTest runs it again at twice
# the scale.
vontel_add_test(popup_layout_sweep_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PopupLayoutSweepTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupViewFixture.h
    ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp
  LIBS vontel_app_fakes Qt6::Test)
target_include_directories(popup_layout_sweep_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
gtest_discover_tests(popup_layout_sweep_tests
  TEST_SUFFIX .AtScale2
  TEST_LIST popup_layout_sweep_at_scale_2
  DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 300 ENVIRONMENT QT_SCALE_FACTOR=2)
