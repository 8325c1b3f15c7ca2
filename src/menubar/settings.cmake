# The settings window controller and its four panes, part of vontel_app (included from
# src/app/CMakeLists.txt).
target_sources(vontel_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SettingsServices.h
  ${CMAKE_CURRENT_LIST_DIR}/ThemeColor.h
  ${CMAKE_CURRENT_LIST_DIR}/SettingsWindowController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeneralPane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProviderPane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShortcutRecorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShortcutsPane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AboutPane.cpp
)
target_link_libraries(vontel_app PUBLIC vontel_kit)
