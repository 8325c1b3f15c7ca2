# The page-translation window. The program keeps only the plugin interface, its loader and the
# host over the application state (in vontel_panel); the window itself is a Qt plugin, the only
# code that links Qt WebEngine, loaded when the window is first created.
include(GNUInstallDirs)
find_package(Qt6 6.4 REQUIRED COMPONENTS WebEngineWidgets)

target_sources(vontel_panel PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TranslationWindowPlugin.h
  ${CMAKE_CURRENT_LIST_DIR}/TranslationWindowLoader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppStateTranslationHost.cpp
)

set(VONTEL_PLUGIN_BUILD_DIR ${PROJECT_BINARY_DIR}/plugins)
set(VONTEL_PLUGIN_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/vontel/plugins)
# The program looks for the plugin relative to its own folder, which install puts in the bin dir.
file(RELATIVE_PATH vontel_plugin_dir_from_bindir ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/vontel/plugins)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/TranslationWindowLoader.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  VONTEL_PLUGIN_DIR_FROM_BINDIR="${vontel_plugin_dir_from_bindir}"
  VONTEL_BUILD_TREE="${PROJECT_BINARY_DIR}"
  VONTEL_PLUGIN_BUILD_DIR="${VONTEL_PLUGIN_BUILD_DIR}")

add_library(vontel_translation_window MODULE
  ${CMAKE_CURRENT_LIST_DIR}/TranslationWindowPlugin.h
  ${CMAKE_CURRENT_LIST_DIR}/translation/BottomResizeHandle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/translation/PageScripts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/translation/TranslationPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/translation/TranslationWebView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/translation/TranslationWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/translation/TranslationWindowContent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/translation/TranslationWindowPluginRoot.cpp
)
target_include_directories(vontel_translation_window PRIVATE ${PROJECT_SOURCE_DIR}/src)
# Qt alone: the plugin reaches the program only through the host interface, and --no-undefined
# keeps it from leaning on the program's symbols.
target_link_libraries(vontel_translation_window PRIVATE Qt6::WebEngineWidgets Qt6::Widgets vontel_warnings)
target_link_options(vontel_translation_window PRIVATE LINKER:--no-undefined)
set_target_properties(vontel_translation_window PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${VONTEL_PLUGIN_BUILD_DIR}
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
install(TARGETS vontel_translation_window
  LIBRARY DESTINATION ${VONTEL_PLUGIN_INSTALL_DIR} COMPONENT translation_window)
