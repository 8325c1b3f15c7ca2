# Selection capture: pure logic against fakes, and the real X11 and AT-SPI paths against real clients.
if(NOT TARGET vontel_capture)
  include(${PROJECT_SOURCE_DIR}/src/app/capture.cmake)
endif()

vontel_add_test(capture_logic_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ScreenGeometryTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/app/capture/AccessibilityServiceTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/app/capture/SelectionCaptureTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp
  LIBS vontel_capture)
