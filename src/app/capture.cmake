# vontel_capture: selection capture, anchoring and the synthetic copy and paste, as logic over the
# platform interfaces so that every branch runs against fakes.
add_library(vontel_capture STATIC
  ${CMAKE_CURRENT_LIST_DIR}/capture/AccessibilityService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/SelectionCapture.cpp
)
target_include_directories(vontel_capture PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vontel_capture PUBLIC vontel_platform vontel_core PRIVATE vontel_warnings)
