# The tool panel model, part of vontel_app (included from src/app/CMakeLists.txt).
target_sources(vontel_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ToolPanelModel.cpp
)
set_property(TARGET vontel_app APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${CMAKE_CURRENT_LIST_FILE})
