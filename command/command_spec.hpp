// One row of the command table, and the helper that builds a row from a formula.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace zelkora {

// The numbers of one command line, from the second to the fifth token; a slot
// no token reached holds 0.0.
inline constexpr std::size_t kValueSlotCount = 4;
using ValueSlots = std::array<double, kValueSlotCount>;

struct CommandSpec {
  std::string_view name;         // matched byte for byte against the command token
  int minimum;                   // token count needed: the name plus the formula's numbers
  const wchar_t *usage;          // reply when fewer tokens were given
  std::string_view title;        // first field of the result line
  std::string_view description;  // last field, shown in parentheses
  double (*formula)(const ValueSlots &);  // calls the formula with slots 1 .. minimum - 1
};

namespace detail {

template <typename F>
struct FormulaArity;
template <typename... Args>
struct FormulaArity<double (*)(Args...)> {
  static constexpr std::size_t value = sizeof...(Args);
};

template <auto F, std::size_t... I>
double call_with_slots(const ValueSlots &slots, std::index_sequence<I...>) {
  return F(slots[I]...);
}

template <auto F>
double call_formula(const ValueSlots &slots) {
  return call_with_slots<F>(slots, std::make_index_sequence<FormulaArity<decltype(F)>::value>{});
}

}  // namespace detail

// Builds the row of a formula; the minimum token count follows from the
// formula's number of arguments, so the two can never disagree.
template <auto F>
constexpr CommandSpec command_row(std::string_view name, const wchar_t *usage, std::string_view title,
                                  std::string_view description) {
  constexpr std::size_t arity = detail::FormulaArity<decltype(F)>::value;
  static_assert(arity >= 2 && arity <= kValueSlotCount, "a formula takes two to four numbers");
  return CommandSpec{name, static_cast<int>(arity) + 1, usage, title, description, &detail::call_formula<F>};
}

}  // namespace zelkora
