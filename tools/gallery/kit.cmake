# The UI kit's views.
target_sources(vontel_gallery PRIVATE KitScenes.cpp)
target_link_libraries(vontel_gallery PRIVATE vontel_kit)
