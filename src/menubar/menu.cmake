# The status item and its menu, part of vontel_app (included from src/app/CMakeLists.txt).
target_sources(vontel_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MenuBarController.cpp
)
