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
# Every case in one process, window after window as in a long run, with jemalloc's thread caches on
# whatever the program chose: the web engine frees blocks with wrong sizes, which the caches trust
# unless the program's own sized deletes take the size from the heap (ProcessAllocator.cpp).
# Without those, such a run ends on SIGSEGV within a few windows. The sanitizer builds have no jemalloc.
if(NOT VONTEL_SANITIZED)
  add_test(NAME TranslationWindowTest.EveryCaseInOneProcessWithThreadCaches COMMAND translation_window_tests)
  set_tests_properties(TranslationWindowTest.EveryCaseInOneProcessWithThreadCaches PROPERTIES
    ENVIRONMENT MALLOC_CONF=tcache:true RESOURCE_LOCK vontel_web_engine TIMEOUT 300)
endif()

vontel_add_test(translation_window_plugin_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TranslationWindowPluginTest.cpp
  LIBS vontel_app)
add_dependencies(translation_window_plugin_tests vontel_translation_window)
target_compile_definitions(translation_window_plugin_tests PRIVATE
  VONTEL_CMAKE_COMMAND="${CMAKE_COMMAND}"
  VONTEL_BUILD_DIR="${PROJECT_BINARY_DIR}")
