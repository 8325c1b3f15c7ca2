# The panel's content over a real panel model and a state on fakes, offscreen.
vontel_add_test(popup_view_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PopupLayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupViewResultsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupViewWindowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupViewFixture.h
  LIBS vontel_app_fakes Qt6::Test)
target_include_directories(popup_view_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/app)
