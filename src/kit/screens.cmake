# Where the kit's windows go on the screens, and when the screens change under them.
target_sources(vontel_kit PRIVATE
  screens/ScreenChanges.cpp
  screens/ScreenPlacement.cpp
)
