# Formulas and tables of the Markdown views.
target_sources(vontel_gallery PRIVATE MarkdownBlockScenes.cpp)
target_link_libraries(vontel_gallery PRIVATE vontel_markdown_views)
