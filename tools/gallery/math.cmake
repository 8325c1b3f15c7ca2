# The math typesetter's formula sheet.
target_sources(vontel_gallery PRIVATE MathScenes.cpp)
target_link_libraries(vontel_gallery PRIVATE vontel_math)
