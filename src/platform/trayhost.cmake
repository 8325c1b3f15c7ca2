# Whether a tray host runs: the XEmbed system tray selection over xcb, the StatusNotifierWatcher
# over the session bus.
find_package(Qt6 REQUIRED COMPONENTS DBus)
pkg_check_modules(VONTEL_TRAY_HOST_XCB REQUIRED IMPORTED_TARGET xcb)

target_sources(vontel_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TrayHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrayHost.h
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11SystemTray.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11SystemTray.h
)
target_link_libraries(vontel_platform PUBLIC Qt6::DBus PRIVATE PkgConfig::VONTEL_TRAY_HOST_XCB)
