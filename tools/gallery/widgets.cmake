# The panel widgets (corrections view and popover, tool selector, provider picker, quick editor,
# scanning reticle).
target_sources(vontel_gallery PRIVATE WidgetScenes.cpp)
target_link_libraries(vontel_gallery PRIVATE vontel_app)
