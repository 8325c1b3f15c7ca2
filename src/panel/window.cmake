# The panel window: placement and sizing in the bottom-left convention, the frame transitions on
# an injectable clock, and the floating panel with its monitors.
target_sources(vontel_panel PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PanelClock.h
  ${CMAKE_CURRENT_LIST_DIR}/PanelContentContext.h
  ${CMAKE_CURRENT_LIST_DIR}/PanelFrameTransitions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PanelPlacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PopupPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PopupWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtPanelClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimingCurve.cpp
)
