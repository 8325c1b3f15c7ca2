# What screen readers need beyond Qt's own accessibles: popup menus found where they were opened
# or, owned by no view, under the application; decoration left out of the tree.
target_sources(vontel_kit PRIVATE
  accessibility/AccessibleTree.cpp
  accessibility/MenuOwnerAccessible.cpp
)
