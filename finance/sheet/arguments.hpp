// How every spreadsheet function reads its arguments, written once: the
// first argument in order that is wrong decides the error value.
//   - NaN is not a number: #VALUE!; an infinity is a number outside every
//     function's domain: #NUM!.
//   - A date is truncated to a whole serial (as spreadsheets drop the time of
//     day); serials outside 0 .. 2958465 (1899-12-30 .. 9999-12-31): #NUM!.
//   - basis, frequency and other counts are truncated toward zero; a basis
//     outside 0 .. 4 or a frequency other than 1, 2, 4: #NUM!.
#pragma once

#include <cmath>

#include "day_count.hpp"
#include "result.hpp"

namespace zelkora::finance::sheet {

class Arguments {
 public:
  double number(double x) {
    if (std::isnan(x)) note(Error::kValue);
    if (std::isinf(x)) note(Error::kNum);
    return x;
  }
  double whole(double x) { return std::trunc(number(x)); }
  long date(double x) {
    x = whole(x);
    if (!(x >= 0.0 && x <= static_cast<double>(kLastSerial))) {
      note(Error::kNum);
      return 0;
    }
    return static_cast<long>(x);
  }
  int basis(double x) {
    x = whole(x);
    if (!(x >= 0.0 && x <= 4.0)) {
      note(Error::kNum);
      return 0;
    }
    return static_cast<int>(x);
  }
  int frequency(double x) {
    x = whole(x);
    if (x != 1.0 && x != 2.0 && x != 4.0) {
      note(Error::kNum);
      return 1;
    }
    return static_cast<int>(x);
  }
  // A condition the function's domain requires; #NUM! (or the error given)
  // when it does not hold.
  void require(bool holds, Error e = Error::kNum) {
    if (!holds) note(e);
  }
  bool failed() const { return error_ != Error::kNone; }
  Error error() const { return error_; }

 private:
  void note(Error e) {
    if (error_ == Error::kNone) error_ = e;
  }
  Error error_ = Error::kNone;
};

// A result that overflowed or is otherwise no number: #NUM!.
inline Result finite_or_num(double value) { return std::isfinite(value) ? ok(value) : num_error(); }

}  // namespace zelkora::finance::sheet
