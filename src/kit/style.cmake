# The look of Qt's own widgets and menus: the application palette of each appearance and the menu
# style; the focus ring drawn over a view for controls that paint none of their own.
target_sources(vontel_kit PRIVATE
  style/ApplicationLook.cpp
  style/FocusRing.cpp
  style/FocusRingOverlay.cpp
  style/MenuStyle.cpp
)
