# The process-wide light/dark appearance and the reduce-motion preference.
target_sources(vontel_platform PRIVATE Appearance.cpp)
