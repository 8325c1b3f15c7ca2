# What screen readers need beyond Qt's own accessibles: popup menus found where they were opened
# or, owned by no view, under the application; decoration left out of the tree; messages and
# changes of the focused element said as notifications.
target_sources(vontel_kit PRIVATE
  accessibility/AccessibleTree.cpp
  accessibility/Announcement.cpp
  accessibility/MenuOwnerAccessible.cpp
)
