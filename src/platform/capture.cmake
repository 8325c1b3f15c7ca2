# Selection capture: accessibility asked of the accessibility reader (a process of ours, see
# atspi.cmake), synthetic keys over XTest, the active window over EWMH, the primary selection over xcb,
# the clipboard and screens over Qt; fakes for tests.
find_package(Qt6 REQUIRED COMPONENTS DBus Concurrent Network)
pkg_check_modules(VONTEL_CAPTURE_DEPS REQUIRED IMPORTED_TARGET xcb xcb-xfixes xcb-xtest xcb-keysyms xcb-res x11 xfixes xi)

target_sources(vontel_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MimeDataCopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CapturePlatform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reader/AccessibilityReaderProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/CaptureDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11ClientProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/XTestKeyInjector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11WindowManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11PrimarySelection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11SelectionReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11SelectionOwners.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/QtClipboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/QtScreenInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeAccessibility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeClipboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeKeyInjector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeWindowManager.cpp
)
target_link_libraries(vontel_platform PUBLIC Qt6::DBus PRIVATE Qt6::Concurrent Qt6::Network PkgConfig::VONTEL_CAPTURE_DEPS)
# Where an installation puts the reader, from the program's folder.
include(GNUInstallDirs)
file(RELATIVE_PATH vontel_reader_from_program /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBEXECDIR}/vontel)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/reader/AccessibilityReaderProcess.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS VONTEL_READER_FROM_PROGRAM="${vontel_reader_from_program}")
