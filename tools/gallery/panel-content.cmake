# The panel's content in each of its states.
target_sources(vontel_gallery PRIVATE PanelContentScenes.cpp)
target_link_libraries(vontel_gallery PRIVATE vontel_app)
