# The program's named global shortcuts and their defaults; folded into vontel_app once it exists.
add_library(vontel_shortcut_names STATIC
  ${CMAKE_CURRENT_LIST_DIR}/shortcuts/ShortcutNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shortcuts/ShortcutNames.h
)
target_include_directories(vontel_shortcut_names PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vontel_shortcut_names PUBLIC vontel_platform PRIVATE vontel_warnings)
