# The desktop's appearance and motion settings: the settings portal over D-Bus, then XSETTINGS.
find_package(Qt6 REQUIRED COMPONENTS DBus)
pkg_check_modules(VONTEL_DESKTOP_SETTINGS_DEPS REQUIRED IMPORTED_TARGET xcb)

target_sources(vontel_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DesktopSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dbus/PortalDesktopSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dbus/AccessibilityBusProbe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/XSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/XSettingsDesktopSettings.cpp
)
target_link_libraries(vontel_platform PUBLIC Qt6::DBus PRIVATE PkgConfig::VONTEL_DESKTOP_SETTINGS_DEPS)
