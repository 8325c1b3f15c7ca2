# The outside-click monitor: XInput 2 raw button presses on X11, the activation fallback elsewhere,
# and a fake for tests.
pkg_check_modules(VONTEL_CLICK_MONITOR_X11 REQUIRED IMPORTED_TARGET x11 x11-xcb xi xcb)

target_sources(vontel_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OutsideClickMonitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OutsideClickMonitor.h
  ${CMAKE_CURRENT_LIST_DIR}/x11/XInputClickMonitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/XInputClickMonitor.h
  ${CMAKE_CURRENT_LIST_DIR}/x11/XInputRawPresses.h
  ${CMAKE_CURRENT_LIST_DIR}/qt/ActivationClickMonitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/ActivationClickMonitor.h
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeOutsideClickMonitor.h
)
target_link_libraries(vontel_platform PRIVATE PkgConfig::VONTEL_CLICK_MONITOR_X11)
