# Whether a compositing manager runs: the X screen's _NET_WM_CM selection, followed through XFixes;
# where a window takes pointer input, through the Shape extension; and the end of a move the window
# manager was asked for.
pkg_check_modules(VONTEL_COMPOSITING_DEPS REQUIRED IMPORTED_TARGET xcb xcb-xfixes xcb-shape)

target_sources(vontel_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Compositing.h
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11CompositingWatch.h
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11CompositingWatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputShape.h
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11InputShape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemMove.h
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11SystemMove.cpp
)
target_link_libraries(vontel_platform PRIVATE PkgConfig::VONTEL_COMPOSITING_DEPS)
