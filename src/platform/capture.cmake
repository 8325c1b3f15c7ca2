# Selection capture: accessibility over AT-SPI 2, synthetic keys over XTest, the active window over
# EWMH, the primary selection over xcb, the clipboard and screens over Qt; fakes for tests.
find_package(Qt6 REQUIRED COMPONENTS DBus Concurrent)
pkg_check_modules(VONTEL_CAPTURE_DEPS REQUIRED IMPORTED_TARGET atspi-2 gio-2.0 gobject-2.0 glib-2.0 xcb xcb-xtest xcb-keysyms xcb-res)

target_sources(vontel_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ScreenGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MimeDataCopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CapturePlatform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/atspi/AtspiAccessibility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/atspi/AtspiElement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/atspi/AtspiThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/CaptureDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11ClientProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/XTestKeyInjector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11WindowManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11PrimarySelection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11SelectionReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/QtClipboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/QtScreenInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeAccessibility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeClipboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeKeyInjector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeWindowManager.cpp
)
target_link_libraries(vontel_platform PUBLIC Qt6::DBus PRIVATE Qt6::Concurrent PkgConfig::VONTEL_CAPTURE_DEPS)
