# The status menu and the settings window with its panes.
target_sources(vontel_gallery PRIVATE MenubarScenes.cpp)
target_link_libraries(vontel_gallery PRIVATE vontel_app)
