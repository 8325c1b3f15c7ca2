# Panel widgets and theme, part of vontel_app (included from src/app/CMakeLists.txt).
target_sources(vontel_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/theme/Color.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme/GhostButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme/LayeredShadowModifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme/PhIcon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme/RadixColor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme/Theme.cpp
)
set_property(TARGET vontel_app APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${CMAKE_CURRENT_LIST_FILE})
