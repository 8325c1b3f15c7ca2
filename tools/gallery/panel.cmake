# The panel window.
target_sources(vontel_gallery PRIVATE PanelWindowScenes.cpp)
target_link_libraries(vontel_gallery PRIVATE vontel_app)
