// The WebAssembly module's edge. The typed library (numbers.h, line.h) is
// exported as it is, every zf_* function under its own name; this file adds
// the few buffers the loader (package/zelkora-calculator-finance.js) needs
// around them: the input line, one reply, the layout of a reply, and the
// first address past the static data, where the loader puts arrays.
// A line goes to zf_calc_line as UTF-8, straight from JavaScript's encoder;
// nothing is allocated and nothing is kept beyond the last reply.
#include <ZelkoraCalculatorFinance/line.h>

#include <cstddef>
#include <cstdint>

#include "power.hpp"

#define ZELKORA_WASM_EXPORT(name) extern "C" __attribute__((export_name(name)))

// Defined by the linker: the end of the static data and the stack.
extern "C" unsigned char __heap_base;

namespace {

// Larger than the longest line the library takes (ZELKORA_FINANCE_LINE_MAX
// bytes) by more than one character's bytes: the loader writes whole
// characters while they fit, so a longer line arrives with more than that
// many bytes before its end and the library refuses it, exactly as it refuses
// the whole line. A zero character ends the line where it stands, as it does
// for a C caller.
constexpr std::size_t kInputCapacity = 256;

char input[kInputCapacity];
zf_line_reply reply;

// Where the loader finds each field of the reply, in bytes, so that it holds
// no offsets of its own, then the sizes it needs (the numbers of a line, the
// bytes of a note's message, the most flows or periods): read once when the
// module starts.
const std::uint32_t reply_layout[] = {
    offsetof(zf_line_reply, kind),
    offsetof(zf_line_reply, value),
    offsetof(zf_line_reply, length),
    offsetof(zf_line_reply, text),
    offsetof(zf_line_reply, note_count),
    offsetof(zf_line_reply, notes),
    sizeof(zf_token_note),
    offsetof(zf_token_note, offset),
    offsetof(zf_token_note, length),
    offsetof(zf_token_note, value),
    offsetof(zf_token_note, flags),
    ZF_LINE_NUMBERS,
    ZF_NOTE_BYTES,
    ZF_MAX_FLOWS,
};

}  // namespace

ZELKORA_WASM_EXPORT("zelkora_input") char *zelkora_input() noexcept { return input; }

ZELKORA_WASM_EXPORT("zelkora_input_capacity") std::size_t zelkora_input_capacity() noexcept { return kInputCapacity; }

ZELKORA_WASM_EXPORT("zelkora_reply") const zf_line_reply *zelkora_reply() noexcept { return &reply; }

ZELKORA_WASM_EXPORT("zelkora_reply_layout") const std::uint32_t *zelkora_reply_layout() noexcept {
  return reply_layout;
}

// Answers the first n bytes of the input buffer into the reply; returns the
// reply text's length in bytes.
ZELKORA_WASM_EXPORT("zelkora_calc") std::size_t zelkora_calc(std::size_t n) noexcept {
  return zf_calc_line(input, n < kInputCapacity ? n : kInputCapacity, &reply);
}

// The first free address, 16-byte aligned: the loader keeps the arrays it
// hands to the array functions from here on, growing the memory as needed.
ZELKORA_WASM_EXPORT("zelkora_scratch") std::uintptr_t zelkora_scratch() noexcept {
  return (reinterpret_cast<std::uintptr_t>(&__heap_base) + 15u) & ~std::uintptr_t{15};
}

// The library's power alone, for the benchmark's share of a call; the
// package does not expose it.
ZELKORA_WASM_EXPORT("zelkora_power") double zelkora_power(double base, double exponent) noexcept {
  return zelkora::power(base, exponent);
}
