# Opening web addresses in the default browser (absolute http and https only).
target_sources(vontel_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UrlOpener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/QtUrlOpener.cpp
)
