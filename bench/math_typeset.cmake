# The math typesetter: parse + typeset per formula over formulas typical of model answers.
add_executable(math_typeset ${CMAKE_CURRENT_LIST_DIR}/math/MathTypesetBench.cpp)
target_link_libraries(math_typeset PRIVATE vontel_math benchmark::benchmark vontel_warnings)
