# The settings window controller and its four panes.
target_sources(vontel_menubar PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SettingsServices.h
  ${CMAKE_CURRENT_LIST_DIR}/ThemeColor.h
  ${CMAKE_CURRENT_LIST_DIR}/SettingsWindowController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeneralPane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProviderPane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShortcutRecorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShortcutsPane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AboutPane.cpp
)
target_link_libraries(vontel_menubar PUBLIC vontel_kit)

# The About pane's web addresses (https); a row whose address is empty is left out.
set(about_definitions)
foreach(page HOMEPAGE PROFILE PERVIX LUMBRA SNAPVEL TARMO BRISKO)
  vontel_web_address(VONTEL_${page}_URL "About pane: address of the ${page} page (https)" definition)
  list(APPEND about_definitions "${definition}")
endforeach()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/AboutPane.cpp PROPERTIES COMPILE_DEFINITIONS "${about_definitions}")
