# The status item and its menu.
target_sources(vontel_menubar PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MenuBarController.cpp
)
