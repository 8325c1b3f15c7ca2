# The look of Qt's own widgets and menus: the application palette of each appearance and the menu style.
target_sources(vontel_kit PRIVATE
  style/ApplicationLook.cpp
  style/FocusRing.cpp
  style/MenuStyle.cpp
)
