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

// The header's fixed wide texts as 8-bit text: they are ASCII, the same in
// every code page.
template <std::size_t N>
struct AsciiText {
  char text[N] = {};
  constexpr std::string_view view() const { return {text, N - 1}; }
};

template <std::size_t N>
consteval AsciiText<N> narrowed(const wchar_t (&wide)[N]) {
  AsciiText<N> ascii;
  for (std::size_t i = 0; i < N; ++i) {
    ascii.text[i] = static_cast<char>(wide[i]);
  }
  return ascii;
}

inline constexpr auto kErrorReplyText = narrowed(ZELKORA_FINANCE_ERROR_REPLY);
inline constexpr auto kUsagePrefixText = narrowed(ZELKORA_FINANCE_USAGE_PREFIX);
inline constexpr auto kUnknownPrefixText = narrowed(ZELKORA_FINANCE_UNKNOWN_PREFIX);
inline constexpr std::string_view kErrorReply = kErrorReplyText.view();
inline constexpr std::string_view kUsagePrefix = kUsagePrefixText.view();
inline constexpr std::string_view kUnknownPrefix = kUnknownPrefixText.view();

// Fixed text of a reply, put together when the library is compiled so that a
// call only copies it, as 8-bit text or widened. Only ASCII goes in, which is
// the same in every 8-bit code page, so widening byte by byte is the
// conversion it would get anyway. The zero padding lets a copy move whole
// blocks.
template <typename Char>
struct Piece {
  Char text[kLineSize] = {};
  std::size_t length = 0;
};
using BytePiece = Piece<char>;
using WidePiece = Piece<wchar_t>;

struct CommandRow {
  std::string_view name;                  // matched byte for byte against the command token
  int minimum;                            // token count needed: the name plus the formula's numbers
  std::string_view usage;                 // reply when fewer tokens were given
  WidePiece wide_usage;                   // the same, as CalcFinance returns it
  BytePiece head;                         // "Title: ", before the value
  BytePiece tail;                         // " (description)", after it
  unsigned rate_slots;                    // bit i: the number in slot i is a rate (its usage name says "rate")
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

// The concatenation of parts, as Char.
template <typename Char>
constexpr Piece<Char> join(std::initializer_list<std::string_view> parts) {
  Piece<Char> piece;
  for (const std::string_view part : parts) {
    if (!is_ascii(part) || part.size() > kLineSize - 1 - piece.length) {
      row_is_invalid("a reply's fixed text must be ASCII and fit in a line");
    }
    for (const char c : part) {
      piece.text[piece.length++] = static_cast<Char>(c);
    }
  }
  return piece;
}

// The usage reply names the command, then each of the formula's arguments in
// order: "Usage: pv future_value rate periods". Returns the rate slots (the
// argument names that contain "rate"); a usage reply that names another
// command or another number of arguments stops the compilation.
constexpr unsigned rate_slots_of(std::string_view name, std::string_view usage, std::size_t arity) {
  if (!usage.starts_with(kUsagePrefix) || usage.size() > ZELKORA_FINANCE_LINE_MAX) {
    row_is_invalid("a usage reply starts with the usage prefix and fits in a line");
  }
  std::string_view rest = usage.substr(kUsagePrefix.size());
  unsigned rates = 0;
  std::size_t word = 0;
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    const std::string_view current = rest.substr(0, space);
    if (word == 0 && current != name) {
      row_is_invalid("a usage reply names its own command first");
    }
    if (word > 0 && current.find("rate") != std::string_view::npos) {
      rates |= 1u << (word - 1);
    }
    ++word;
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  if (word != arity + 1) {
    row_is_invalid("a usage reply names each of the formula's numbers");
  }
  return rates;
}

}  // namespace detail

// Builds the row of a formula. The minimum token count follows from the
// formula's number of arguments, and the usage reply must name that many, so
// the two can never disagree.
template <auto F>
consteval CommandRow command_row(std::string_view name, std::string_view usage, std::string_view title,
                                 std::string_view description) {
  constexpr std::size_t arity = detail::FormulaArity<decltype(F)>::value;
  static_assert(arity >= 2 && arity <= kValueSlotCount, "a formula takes two to four numbers");
  const unsigned rates = detail::rate_slots_of(name, usage, arity);
  return CommandRow{name,
                    static_cast<int>(arity) + 1,
                    usage,
                    detail::join<wchar_t>({usage}),
                    detail::join<char>({title, ": "}),
                    detail::join<char>({" (", description, ")"}),
                    rates,
                    &detail::call_formula<F>};
}

}  // namespace zelkora
