// The spreadsheet functions' WebAssembly module (zelkora-finance-sheet.wasm),
// apart from the main one so that each stays small: sheet.h exported as it
// is, every zf_sheet_* function under its own name, and the two addresses
// its loader (package/zelkora-calculator-finance-sheet.js) needs: where a
// result is written, and the first free address, where the lists go.
#include <ZelkoraCalculatorFinance/sheet.h>

#include <cstdint>

#define ZELKORA_WASM_EXPORT(name) extern "C" __attribute__((export_name(name)))

extern "C" unsigned char __heap_base;

namespace {
double result;
}  // namespace

ZELKORA_WASM_EXPORT("zelkora_sheet_result") double *zelkora_sheet_result() noexcept { return &result; }

ZELKORA_WASM_EXPORT("zelkora_sheet_scratch") std::uintptr_t zelkora_sheet_scratch() noexcept {
  return (reinterpret_cast<std::uintptr_t>(&__heap_base) + 15u) & ~std::uintptr_t{15};
}
