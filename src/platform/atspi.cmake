# Accessibility over AT-SPI 2 through libatspi, for the accessibility reader (src/app/reader), a process
# of its own, and for tests that look at other applications as it does. The program never links it: its
# process leaves GLib's default context to the desktop.
pkg_check_modules(VONTEL_ATSPI_DEPS REQUIRED IMPORTED_TARGET atspi-2 gio-2.0 gobject-2.0 glib-2.0)
add_library(vontel_atspi STATIC
  ${CMAKE_CURRENT_LIST_DIR}/atspi/AtspiAccessibility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/atspi/AtspiElement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/atspi/AtspiTree.cpp
)
target_link_libraries(vontel_atspi PUBLIC vontel_platform_values PRIVATE PkgConfig::VONTEL_ATSPI_DEPS vontel_warnings)
