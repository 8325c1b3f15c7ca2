# The rendering half of vontel_math. The math table is extracted from the font at build time by
# vontel_mathtablegen (tools/mathtablegen); font and table are compiled in as :/fonts/….
pkg_check_modules(VONTEL_HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)

add_executable(vontel_mathtablegen ${PROJECT_SOURCE_DIR}/tools/mathtablegen/MathTableGen.cpp)
target_link_libraries(vontel_mathtablegen PRIVATE PkgConfig::VONTEL_HARFBUZZ vontel_warnings)

set(VONTEL_MATH_FONT /usr/share/texmf/fonts/opentype/public/lm-math/latinmodern-math.otf
    CACHE FILEPATH "latinmodern-math.otf (Debian package fonts-lmodern)")
if(NOT EXISTS ${VONTEL_MATH_FONT})
  message(FATAL_ERROR "Math font not found at ${VONTEL_MATH_FONT}: run scripts/setup (fonts-lmodern)")
endif()

set(vontel_math_fonts ${CMAKE_CURRENT_BINARY_DIR}/fonts)
add_custom_command(
  OUTPUT ${vontel_math_fonts}/latinmodern-math.plist ${vontel_math_fonts}/latinmodern-math.otf
  COMMAND ${CMAKE_COMMAND} -E make_directory ${vontel_math_fonts}
  COMMAND ${CMAKE_COMMAND} -E copy ${VONTEL_MATH_FONT} ${vontel_math_fonts}/latinmodern-math.otf
  COMMAND vontel_mathtablegen ${VONTEL_MATH_FONT} ${vontel_math_fonts}/latinmodern-math.plist
  DEPENDS vontel_mathtablegen ${VONTEL_MATH_FONT}
  COMMENT "Extracting the math table of latinmodern-math"
  VERBATIM)

target_sources(vontel_math PRIVATE
  render/MTConstructionDisplays.cpp
  render/MTDisplay.cpp
  render/MTFont.cpp
  render/MTFormula.cpp
  render/MTMathUILabel.cpp
  render/MTFontMathTable.cpp
  render/MTGlyphDisplays.cpp
  render/MTPlatformExtensions.cpp
  render/internal/MTFontData.cpp
  render/internal/MTPlistReader.cpp
  render/internal/MTStyleConversion.cpp
  render/internal/MTTypesetter.cpp
  render/internal/MTTypesetterHorizontal.cpp
  render/internal/MTTypesetterVertical.cpp
)
target_link_libraries(vontel_math PUBLIC Qt6::Gui Qt6::Widgets vontel_core PRIVATE PkgConfig::VONTEL_HARFBUZZ)

# The font is compressed already; the table compresses well.
qt_add_resources(vontel_math "vontel_math_fonts" PREFIX "/fonts" BASE ${vontel_math_fonts}
  BIG_RESOURCES
  FILES ${vontel_math_fonts}/latinmodern-math.otf ${vontel_math_fonts}/latinmodern-math.plist)
