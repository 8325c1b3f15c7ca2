/*
 * Holds either a value or an error in one variant, whose active index alone tells success from
 * failure.
 */
#pragma once

#include "providers/LLMError.h"

#include <utility>
#include <variant>

namespace vontel::providers {

// The outcome of a provider operation: a value or an LLMError.
template <typename T>
class LLMResult {
public:
    LLMResult(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    LLMResult(LLMError error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // std::get throws std::bad_variant_access for the alternative not held, so test ok() before
    // value() or error().
    const T& value() const { return std::get<0>(m_state); }
    T& value() { return std::get<0>(m_state); }
    const LLMError& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, LLMError> m_state;
};

} // namespace vontel::providers
