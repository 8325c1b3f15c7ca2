# The page-translation window, loaded through its plugin.
target_sources(vontel_gallery PRIVATE TranslationWindowScenes.cpp)
target_link_libraries(vontel_gallery PRIVATE vontel_app)
add_dependencies(vontel_gallery vontel_translation_window)
