# The code block view: highlighted in several languages and themes, with a long line scrolled.
target_sources(vontel_gallery PRIVATE CodeBlockScenes.cpp)
target_link_libraries(vontel_gallery PRIVATE vontel_markdown_views)
