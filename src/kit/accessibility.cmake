# What screen readers need beyond Qt's own accessibles: popup menus found where they were opened.
target_sources(vontel_kit PRIVATE
  accessibility/MenuOwnerAccessible.cpp
)
