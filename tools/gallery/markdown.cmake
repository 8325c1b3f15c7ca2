# The Markdown views (a rendered answer, each block kind, a paragraph fading in and selected).
target_sources(vontel_gallery PRIVATE MarkdownScenes.cpp)
target_link_libraries(vontel_gallery PRIVATE vontel_markdown_views)
