#pragma once

namespace vontel::markdown {

// A call operator per case, for std::visit over a variant: Visitor{[](const A&) {...}, [](const B&) {...}}.
template <typename... Cases>
struct Visitor : Cases... {
    using Cases::operator()...;
};
template <typename... Cases>
Visitor(Cases...) -> Visitor<Cases...>;

} // namespace vontel::markdown
