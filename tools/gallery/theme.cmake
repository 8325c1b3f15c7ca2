# The panel theme (palette, tokens, icons, ghost button, card shadow).
target_sources(vontel_gallery PRIVATE ThemeScenes.cpp)
target_link_libraries(vontel_gallery PRIVATE vontel_app vontel_icons)
