# Global keyboard shortcuts: the named registry kept in the settings, the X11 key-grab backend,
# the null backend for sessions without X11 and a fake for tests.
pkg_check_modules(VONTEL_SHORTCUTS_XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms xcb-xkb xkbcommon)

target_sources(vontel_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Shortcut.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Shortcut.h
  ${CMAKE_CURRENT_LIST_DIR}/ShortcutName.h
  ${CMAKE_CURRENT_LIST_DIR}/ShortcutBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShortcutBackend.h
  ${CMAKE_CURRENT_LIST_DIR}/ShortcutRegistry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShortcutRegistry.h
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11ShortcutBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11ShortcutBackend.h
  ${CMAKE_CURRENT_LIST_DIR}/fake/NullShortcutBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake/NullShortcutBackend.h
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeShortcutBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeShortcutBackend.h
)
target_link_libraries(vontel_platform PRIVATE PkgConfig::VONTEL_SHORTCUTS_XCB)
