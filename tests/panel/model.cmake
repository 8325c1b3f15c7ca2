# The tool panel model over a real application state with scripted providers.
vontel_add_test(tool_panel_model_tests
  SOURCES ToolPanelModelTest.cpp ToolPanelModelTranslationTest.cpp ToolPanelModelFixture.h
  LIBS vontel_app_fakes Qt6::Test)
target_include_directories(tool_panel_model_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
