// One row of the command table, and the helper that builds a row from a
// formula and its texts.
#pragma once

#include <ZelkoraCalculatorFinance/command_entry.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace zelkora {

// The numbers of one command line, from the second to the fifth token; a slot
// no token reached holds 0.0.
inline constexpr std::size_t kValueSlotCount = 4;
using ValueSlots = std::array<double, kValueSlotCount>;

// Characters of a reply, or bytes of a command line, with the terminator.
inline constexpr std::size_t kLineSize = ZELKORA_FINANCE_LINE_MAX + 1;

// Fixed text of a result line, widened when the library is compiled so that a
// call only copies it. Only ASCII goes in, which is the same in every 8-bit
// code page, so widening byte by byte is the conversion it would get anyway.
struct WidePiece {
  wchar_t text[kLineSize] = {};
  std::size_t length = 0;
};

struct CommandRow {
  std::string_view name;                  // matched byte for byte against the command token
  int minimum;                            // token count needed: the name plus the formula's numbers
  std::wstring_view usage;                // reply when fewer tokens were given
  WidePiece head;                         // "Title: ", before the value
  WidePiece tail;                         // " (description)", after it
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

// Not constexpr: reaching a call of it while a row is built at compile time
// stops the compilation with the reason in the message.
void row_is_invalid(const char *reason);

constexpr bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return false;
    }
  }
  return true;
}

// Widens the concatenation of parts.
constexpr WidePiece widen(std::initializer_list<std::string_view> parts) {
  WidePiece piece;
  for (const std::string_view part : parts) {
    if (!is_ascii(part) || part.size() > kLineSize - 1 - piece.length) {
      row_is_invalid("a title or description must be ASCII and fit in a line");
    }
    for (const char c : part) {
      piece.text[piece.length++] = static_cast<wchar_t>(c);
    }
  }
  return piece;
}

}  // namespace detail

// Builds the row of a formula. The minimum token count follows from the
// formula's number of arguments, so the two can never disagree; the usage
// reply must start with the prefix every usage reply has.
template <auto F>
consteval CommandRow command_row(std::string_view name, std::wstring_view usage, std::string_view title,
                                 std::string_view description) {
  constexpr std::size_t arity = detail::FormulaArity<decltype(F)>::value;
  static_assert(arity >= 2 && arity <= kValueSlotCount, "a formula takes two to four numbers");
  if (!usage.starts_with(ZELKORA_FINANCE_USAGE_PREFIX) || usage.size() > ZELKORA_FINANCE_LINE_MAX) {
    detail::row_is_invalid("a usage reply starts with the usage prefix and fits in a line");
  }
  return CommandRow{name,
                    static_cast<int>(arity) + 1,
                    usage,
                    detail::widen({title, ": "}),
                    detail::widen({" (", description, ")"}),
                    &detail::call_formula<F>};
}

}  // namespace zelkora
