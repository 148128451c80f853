// What a spreadsheet function gives: a number, or one of the spreadsheet's
// error values. Shared by every file of finance/sheet/.
#pragma once

namespace zelkora::finance::sheet {

// The error values, in the C header's order (zf_sheet_error).
enum class Error { kNone, kNum, kValue, kDivZero };

struct Result {
  double value;
  Error error;
};

inline constexpr Result ok(double value) { return {value, Error::kNone}; }
inline constexpr Result fail(Error e) { return {0.0, e}; }
inline constexpr Result num_error() { return {0.0, Error::kNum}; }

}  // namespace zelkora::finance::sheet
