# The page-translation window: loaded through its plugin over a real application state with a
# scripted provider, translating local pages in Qt WebEngine (which renders on the offscreen
# platform too, so these tests keep off the shared X display); and the plugin's loading and install
# layout without starting the web engine.
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)

vontel_add_test(translation_window_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TranslationWindowTest.cpp
  LIBS vontel_app_fakes Qt6::WebEngineWidgets Qt6::Test
  # Each case starts a whole Chromium; several at once starve the desktop tests running beside them.
  LOCK vontel_web_engine
  WEB_ENGINE)
target_include_directories(translation_window_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
add_dependencies(translation_window_tests vontel_translation_window)

vontel_add_test(translation_window_plugin_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TranslationWindowPluginTest.cpp
  LIBS vontel_app)
add_dependencies(translation_window_plugin_tests vontel_translation_window)
target_compile_definitions(translation_window_plugin_tests PRIVATE
  VONTEL_CMAKE_COMMAND="${CMAKE_COMMAND}"
  VONTEL_BUILD_DIR="${PROJECT_BINARY_DIR}")
