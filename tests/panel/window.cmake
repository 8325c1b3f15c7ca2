# The panel window: placement and frame transitions as pure logic, the window offscreen with fakes,
# and the real window on the X display.
vontel_add_test(panel_window_logic_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PanelPlacementTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelFrameTransitionsTest.cpp
  LIBS vontel_app)
