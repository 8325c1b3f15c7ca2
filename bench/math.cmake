# The math parser: typical formulas from model output through parse, finalize and writing back,
# and hostile input at the nesting limit and in length.
add_executable(math_parser ${CMAKE_CURRENT_LIST_DIR}/math/MathParserBench.cpp)
target_link_libraries(math_parser PRIVATE vontel_math benchmark::benchmark vontel_warnings)
