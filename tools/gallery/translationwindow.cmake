# The page-translation window, loaded through its plugin, in a program of its own: Qt WebEngine's
# Chromium needs a sanitizer exemption that the rest of the gallery must not share. vontel_gallery
# runs it with its own arguments after its own scenes, so one command still renders every view.
add_executable(vontel_gallery_web GalleryMain.cpp Gallery.cpp TranslationWindowScenes.cpp)
target_include_directories(vontel_gallery_web PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tools/leakgate)
target_link_libraries(vontel_gallery_web PRIVATE vontel_core vontel_platform vontel_app Qt6::Widgets vontel_warnings)
target_compile_options(vontel_gallery_web PRIVATE -Wno-missing-field-initializers)
add_dependencies(vontel_gallery_web vontel_translation_window)
target_compile_definitions(vontel_gallery PRIVATE
  VONTEL_GALLERY_WEB="$<TARGET_FILE_NAME:vontel_gallery_web>"
  VONTEL_SOURCE_ROOT="${PROJECT_SOURCE_DIR}/"
  VONTEL_BUILD_ROOT="${PROJECT_BINARY_DIR}"
  VONTEL_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp")
target_link_libraries(vontel_gallery PRIVATE vontel_leak_gate_lib)
add_dependencies(vontel_gallery vontel_gallery_web)
