// zelkora_finance._core: the loops of the Python package over the typed
// library (numbers.h, line.h). The Python layer checks types, converts to
// float64 and broadcasts; this file walks the arrays by their strides, with
// the GIL released, on one thread or several.
#include <ZelkoraCalculatorFinance/line.h>
#include <ZelkoraCalculatorFinance/numbers.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kMaxOperands = 6;
// Below this many elements per thread, starting a thread costs more than it saves.
constexpr std::size_t kMinPerThread = 1 << 14;

using DoubleArray = py::array_t<double, py::array::forcecast>;

// One run of n elements along the last axis: operand k starts at p[k] and
// steps s[k] elements; out is contiguous. status (may be null) gets each
// element's zf_status.
struct Segment {
  std::size_t n;
  std::array<const double *, kMaxOperands> p;
  std::array<std::ptrdiff_t, kMaxOperands> s;
  double *out;
  std::uint8_t *status;
};
using Kernel = void (*)(const Segment &);

// A when operand holds 0.0 or 1.0; anything else is passed on as 2, which the
// library answers with NaN or ZF_BAD_ARGUMENT.
int when_of(double w) { return w == 0.0 ? ZF_WHEN_END : w == 1.0 ? ZF_WHEN_BEGIN : 2; }

template <typename F>
void each(const Segment &g, F f) {
  for (std::size_t i = 0; i < g.n; ++i) {
    const auto at = [&](std::size_t k) { return g.p[k][static_cast<std::ptrdiff_t>(i) * g.s[k]]; };
    f(i, at);
  }
}

// fv, pv and pmt: the array form when `when` is one value for the run (the
// common case), element by element otherwise.
template <decltype(&zf_fv_array) Array, decltype(&zf_fv) Scalar>
void closed_form_kernel(const Segment &g) {
  if (g.s[4] == 0) {
    Array(g.n, g.p[0], g.s[0], g.p[1], g.s[1], g.p[2], g.s[2], g.p[3], g.s[3], when_of(g.p[4][0]), g.out);
    return;
  }
  each(g, [&](std::size_t i, auto at) { g.out[i] = Scalar(at(0), at(1), at(2), at(3), when_of(at(4))); });
}

void nper_kernel(const Segment &g) {
  each(g, [&](std::size_t i, auto at) { g.out[i] = zf_nper(at(0), at(1), at(2), at(3), when_of(at(4))); });
}

template <decltype(&zf_ipmt) F>
void part_kernel(const Segment &g) {
  each(g, [&](std::size_t i, auto at) { g.out[i] = F(at(0), at(1), at(2), at(3), at(4), when_of(at(5))); });
}

void rate_kernel(const Segment &g) {
  each(g, [&](std::size_t i, auto at) {
    g.status[i] = static_cast<std::uint8_t>(zf_rate(at(0), at(1), at(2), at(3), when_of(at(4)), at(5), &g.out[i]));
  });
}

template <double (*F)(double, double)>
void command2(const Segment &g) {
  each(g, [&](std::size_t i, auto at) { g.out[i] = F(at(0), at(1)); });
}
template <double (*F)(double, double, double)>
void command3(const Segment &g) {
  each(g, [&](std::size_t i, auto at) { g.out[i] = F(at(0), at(1), at(2)); });
}
template <double (*F)(double, double, double, double)>
void command4(const Segment &g) {
  each(g, [&](std::size_t i, auto at) { g.out[i] = F(at(0), at(1), at(2), at(3)); });
}

struct Elementwise {
  const char *name;
  std::size_t operands;
  Kernel kernel;
  bool has_status;
};

// The names the Python layer asks for; operands in the functions' order.
const Elementwise kElementwise[] = {
    {"fv", 5, closed_form_kernel<zf_fv_array, zf_fv>, false},
    {"pv", 5, closed_form_kernel<zf_pv_array, zf_pv>, false},
    {"pmt", 5, closed_form_kernel<zf_pmt_array, zf_pmt>, false},
    {"nper", 5, nper_kernel, false},
    {"ipmt", 6, part_kernel<zf_ipmt>, false},
    {"ppmt", 6, part_kernel<zf_ppmt>, false},
    {"rate", 6, rate_kernel, true},
    {"command_pv", 3, command3<zf_command_pv>, false},
    {"command_fv", 3, command3<zf_command_fv>, false},
    {"command_pmt", 3, command3<zf_command_pmt>, false},
    {"command_ci", 4, command4<zf_command_ci>, false},
    {"command_si", 3, command3<zf_command_si>, false},
    {"command_mortgage", 3, command3<zf_command_mortgage>, false},
    {"command_eff_rate", 2, command2<zf_command_eff_rate>, false},
    {"command_annuity_pv", 3, command3<zf_command_annuity_pv>, false},
    {"command_annuity_fv", 3, command3<zf_command_annuity_fv>, false},
    {"command_loan_balance", 4, command4<zf_command_loan_balance>, false},
    {"command_depreciation_sl", 3, command3<zf_command_depreciation_sl>, false},
    {"command_depreciation_db", 3, command3<zf_command_depreciation_db>, false},
    {"command_break_even", 3, command3<zf_command_break_even>, false},
    {"command_roe", 2, command2<zf_command_roe>, false},
    {"command_roi", 2, command2<zf_command_roi>, false},
    {"command_debt_equity", 2, command2<zf_command_debt_equity>, false},
    {"command_bond_price", 4, command4<zf_command_bond_price>, false},
};

const Elementwise &find_elementwise(const std::string &name) {
  for (const Elementwise &e : kElementwise) {
    if (name == e.name) {
      return e;
    }
  }
  throw py::value_error("no elementwise function " + name);
}

std::size_t thread_count(int threads, std::size_t work) {
  if (threads < 1) {
    throw py::value_error("threads must be at least 1");
  }
  const std::size_t most = std::max<std::size_t>(1, work / kMinPerThread);
  return std::min<std::size_t>(static_cast<std::size_t>(threads), most);
}

// Runs body(t, begin, end) for the parts t of [0, total) split into
// `threads`, the calling thread taking the first. If a thread cannot be
// started, its part is run here.
template <typename Body>
void split(std::size_t total, std::size_t threads, const Body &body) {
  if (threads <= 1 || total == 0) {
    body(std::size_t{0}, std::size_t{0}, total);
    return;
  }
  std::vector<std::thread> started;
  started.reserve(threads - 1);
  const auto bound = [&](std::size_t t) { return total / threads * t + std::min(t, total % threads); };
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      started.emplace_back([&body, t, b = bound(t), e = bound(t + 1)] { body(t, b, e); });
    } catch (...) {
      body(t, bound(t), bound(t + 1));
    }
  }
  body(std::size_t{0}, bound(0), bound(1));
  for (std::thread &thread : started) {
    thread.join();
  }
}

// out[...] = f(operands[...]): every operand already broadcast to out's shape
// (strides of 0 where it repeats), aligned float64; out C-contiguous.
void elementwise(const std::string &name, const std::vector<py::array> &operands, py::array out,
                 const py::object &status_object, int threads) {
  const Elementwise &e = find_elementwise(name);
  if (operands.size() != e.operands) {
    throw py::value_error(name + " takes " + std::to_string(e.operands) + " operands");
  }
  auto nd = static_cast<std::size_t>(out.ndim());
  std::vector<std::size_t> shape(nd);
  std::size_t total = 1;
  for (std::size_t a = 0; a < nd; ++a) {
    shape[a] = static_cast<std::size_t>(out.shape(static_cast<py::ssize_t>(a)));
    total *= shape[a];
  }
  std::array<const double *, kMaxOperands> base{};
  std::vector<std::array<std::ptrdiff_t, kMaxOperands>> strides(std::max<std::size_t>(nd, 1));
  for (std::size_t k = 0; k < e.operands; ++k) {
    const py::array &a = operands[k];
    if (!a.dtype().is(py::dtype::of<double>()) || static_cast<std::size_t>(a.ndim()) != nd) {
      throw py::value_error("operands must be float64 arrays of the result's shape");
    }
    base[k] = static_cast<const double *>(a.data());
    for (std::size_t d = 0; d < nd; ++d) {
      if (static_cast<std::size_t>(a.shape(static_cast<py::ssize_t>(d))) != shape[d] ||
          a.strides(static_cast<py::ssize_t>(d)) % static_cast<py::ssize_t>(sizeof(double)) != 0) {
        throw py::value_error("operands must be aligned float64 arrays of the result's shape");
      }
      strides[d][k] = a.strides(static_cast<py::ssize_t>(d)) / static_cast<py::ssize_t>(sizeof(double));
    }
  }
  if (!out.dtype().is(py::dtype::of<double>()) || !(out.flags() & py::array::c_style) || !out.writeable()) {
    throw py::value_error("out must be a writeable C-contiguous float64 array");
  }
  auto *result = static_cast<double *>(out.mutable_data());
  std::uint8_t *status = nullptr;
  if (e.has_status) {
    auto s = status_object.cast<py::array>();
    if (!s.dtype().is(py::dtype::of<std::uint8_t>()) || !(s.flags() & py::array::c_style) || s.size() != out.size()) {
      throw py::value_error("status must be a C-contiguous uint8 array of the result's size");
    }
    status = static_cast<std::uint8_t *>(s.mutable_data());
  }
  if (nd == 0) {
    strides[0].fill(0);
  }
  // Axes that every operand steps through evenly are one axis (a contiguous
  // or broadcast array is then one long run), so the kernels get long runs.
  std::size_t axes = nd;
  for (std::size_t d = nd; d-- > 1;) {
    bool even = true;
    for (std::size_t k = 0; k < e.operands; ++k) {
      even = even && strides[d - 1][k] == strides[d][k] * static_cast<std::ptrdiff_t>(shape[d]);
    }
    if (even) {
      shape[d - 1] *= shape[d];
      strides[d - 1] = strides[d];
      shape.erase(shape.begin() + static_cast<std::ptrdiff_t>(d));
      strides.erase(strides.begin() + static_cast<std::ptrdiff_t>(d));
      --axes;
    }
  }
  nd = axes;
  const std::size_t inner = nd == 0 ? 1 : shape[nd - 1];
  const std::size_t workers = thread_count(threads, total);
  const Kernel kernel = e.kernel;
  const std::size_t count = e.operands;
  py::gil_scoped_release release;
  split(total, workers, [&](std::size_t, std::size_t begin, std::size_t end) {
    std::size_t i = begin;
    while (i < end) {
      // The multi-index of element i, then the run to the end of its row.
      const std::size_t row = i / inner;
      const std::size_t column = i % inner;
      Segment g{};
      g.n = std::min(inner - column, end - i);
      g.out = result + i;
      g.status = status == nullptr ? nullptr : status + i;
      for (std::size_t k = 0; k < count; ++k) {
        std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(column) * strides[nd == 0 ? 0 : nd - 1][k];
        std::size_t rest = row;
        for (std::size_t d = nd == 0 ? 0 : nd - 1; d-- > 0;) {
          offset += static_cast<std::ptrdiff_t>(rest % shape[d]) * strides[d][k];
          rest /= shape[d];
        }
        g.p[k] = base[k] + offset;
        g.s[k] = strides[nd == 0 ? 0 : nd - 1][k];
      }
      kernel(g);
      i += g.n;
    }
  });
}

// One element from plain numbers, without arrays: (result, status).
py::tuple scalar(const std::string &name, const std::vector<double> &operands) {
  const Elementwise &e = find_elementwise(name);
  if (operands.size() != e.operands) {
    throw py::value_error(name + " takes " + std::to_string(e.operands) + " operands");
  }
  Segment g{};
  g.n = 1;
  for (std::size_t k = 0; k < e.operands; ++k) {
    g.p[k] = &operands[k];
  }
  double result = kNaN;
  std::uint8_t status = 0;
  g.out = &result;
  g.status = e.has_status ? &status : nullptr;
  e.kernel(g);
  return py::make_tuple(result, static_cast<int>(status));
}

// Rows of flows: a C-contiguous (rows, n) float64 array.
struct Rows {
  const double *data;
  std::size_t rows;
  std::size_t n;
};
Rows rows_of(const DoubleArray &values) {
  if (values.ndim() != 2 || !(values.flags() & py::array::c_style)) {
    throw py::value_error("values must be a C-contiguous 2-d float64 array");
  }
  return {values.data(), static_cast<std::size_t>(values.shape(0)), static_cast<std::size_t>(values.shape(1))};
}
using DayArray = py::array_t<long long, py::array::c_style | py::array::forcecast>;

// npv of every row at every rate: out[k, m] = npv(rate[k], values[m]).
py::array_t<double> npv(const DoubleArray &rate, const DoubleArray &values, int threads) {
  const Rows v = rows_of(values);
  const auto rates = static_cast<std::size_t>(rate.size());
  py::array_t<double> out({static_cast<py::ssize_t>(rates), static_cast<py::ssize_t>(v.rows)});
  double *o = out.mutable_data();
  const double *r = rate.data();
  const std::size_t workers = thread_count(threads, rates * v.rows * std::max<std::size_t>(v.n, 1));
  py::gil_scoped_release release;
  split(rates * v.rows, workers, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      o[i] = zf_npv(r[i / std::max<std::size_t>(v.rows, 1)], v.data + i % v.rows * v.n, v.n);
    }
  });
  return out;
}

py::array_t<double> xnpv(const DoubleArray &rate, const DoubleArray &values, const DayArray &days, int threads) {
  const Rows v = rows_of(values);
  if (days.ndim() != 2 || static_cast<std::size_t>(days.shape(0)) != v.rows ||
      static_cast<std::size_t>(days.shape(1)) != v.n) {
    throw py::value_error("days must have the shape of values");
  }
  const auto rates = static_cast<std::size_t>(rate.size());
  py::array_t<double> out({static_cast<py::ssize_t>(rates), static_cast<py::ssize_t>(v.rows)});
  double *o = out.mutable_data();
  const double *r = rate.data();
  const long long *d = days.data();
  const std::size_t workers = thread_count(threads, rates * v.rows * std::max<std::size_t>(v.n, 1));
  py::gil_scoped_release release;
  split(rates * v.rows, workers, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const std::size_t m = i % v.rows;
      o[i] = zf_xnpv(r[i / std::max<std::size_t>(v.rows, 1)], v.data + m * v.n, d + m * v.n, v.n);
    }
  });
  return out;
}

// One solver answer per row: (results, statuses).
template <typename Solve>
py::tuple per_row(const Rows &v, int threads, const Solve &solve) {
  py::array_t<double> out(static_cast<py::ssize_t>(v.rows));
  py::array_t<std::uint8_t> status(static_cast<py::ssize_t>(v.rows));
  double *o = out.mutable_data();
  std::uint8_t *s = status.mutable_data();
  const std::size_t workers = thread_count(threads, v.rows * std::max<std::size_t>(v.n, 1) / 4);
  {
    py::gil_scoped_release release;
    split(v.rows, workers, [&](std::size_t, std::size_t begin, std::size_t end) {
      for (std::size_t m = begin; m < end; ++m) {
        s[m] = static_cast<std::uint8_t>(solve(m, &o[m]));
      }
    });
  }
  return py::make_tuple(out, status);
}

py::tuple irr(const DoubleArray &values, int threads) {
  const Rows v = rows_of(values);
  return per_row(v, threads, [&](std::size_t m, double *r) { return zf_irr(v.data + m * v.n, v.n, r); });
}

py::tuple mirr(const DoubleArray &values, double finance_rate, double reinvest_rate, int threads) {
  const Rows v = rows_of(values);
  return per_row(v, threads, [&](std::size_t m, double *r) {
    *r = zf_mirr(v.data + m * v.n, v.n, finance_rate, reinvest_rate);
    return *r == *r ? ZF_OK : ZF_ONE_SIGN;
  });
}

py::tuple xirr(const DoubleArray &values, const DayArray &days, double guess, int threads) {
  const Rows v = rows_of(values);
  if (days.ndim() != 2 || static_cast<std::size_t>(days.shape(0)) != v.rows ||
      static_cast<std::size_t>(days.shape(1)) != v.n) {
    throw py::value_error("days must have the shape of values");
  }
  const long long *d = days.data();
  return per_row(v, threads,
                 [&](std::size_t m, double *r) { return zf_xirr(v.data + m * v.n, d + m * v.n, v.n, guess, r); });
}

// Every root of one row of flows: (roots, status).
py::tuple irr_all(const DoubleArray &values) {
  if (values.ndim() != 1) {
    throw py::value_error("values must be 1-d");
  }
  const auto n = static_cast<std::size_t>(values.shape(0));
  // npv is a polynomial of degree n - 1 in 1 / (1 + rate): no more roots than that.
  std::vector<double> roots(std::max<std::size_t>(n, 2) - 1);
  std::size_t count = 0;
  zf_status status;
  {
    py::gil_scoped_release release;
    status = zf_irr_all(values.data(), n, roots.data(), roots.size(), &count);
  }
  count = std::min(count, roots.size());
  py::array_t<double> out(static_cast<py::ssize_t>(count));
  std::copy_n(roots.data(), count, out.mutable_data());
  return py::make_tuple(out, static_cast<int>(status));
}

py::tuple amortization_schedule(double rate, std::size_t nper, double pv, int when, bool cents) {
  py::array_t<double> payment(static_cast<py::ssize_t>(nper));
  py::array_t<double> interest(static_cast<py::ssize_t>(nper));
  py::array_t<double> principal(static_cast<py::ssize_t>(nper));
  py::array_t<double> balance(static_cast<py::ssize_t>(nper));
  double *a = payment.mutable_data();
  double *b = interest.mutable_data();
  double *c = principal.mutable_data();
  double *d = balance.mutable_data();
  for (double *column : {a, b, c, d}) {
    std::fill_n(column, nper, kNaN);
  }
  zf_status status;
  {
    py::gil_scoped_release release;
    status = zf_amortization_schedule(rate, nper, pv, when, cents ? 1 : 0, a, b, c, d);
  }
  return py::make_tuple(payment, interest, principal, balance, static_cast<int>(status));
}

// A line handed to the library: its bytes inside a Python object that the
// caller's list keeps alive while the GIL is released.
struct LineBytes {
  const char *data;
  std::size_t size;
};

// The line as batch mode reads it from a file: without its line feed, and
// without a carriage return before that.
LineBytes trim_line_end(LineBytes line) {
  if (line.size > 0 && line.data[line.size - 1] == '\n') {
    --line.size;
  }
  if (line.size > 0 && line.data[line.size - 1] == '\r') {
    --line.size;
  }
  return line;
}

LineBytes bytes_of(PyObject *item, std::size_t index) {
  if (PyUnicode_Check(item)) {
    Py_ssize_t size = 0;
    const char *data = PyUnicode_AsUTF8AndSize(item, &size);
    if (data == nullptr) {
      throw py::error_already_set();
    }
    return {data, static_cast<std::size_t>(size)};
  }
  if (PyBytes_Check(item)) {
    return {PyBytes_AS_STRING(item), static_cast<std::size_t>(PyBytes_GET_SIZE(item))};
  }
  throw py::type_error("calc_lines: line " + std::to_string(index) + " is a " + Py_TYPE(item)->tp_name +
                       ", not a str or bytes");
}

// Lines are answered in blocks: `threads` worker threads answer them while
// the calling thread, which holds the GIL, turns each finished block into str
// objects, in order, so that the two overlap. A single block is answered and
// turned into str objects on the calling thread.
constexpr std::size_t kBlockLines = 8192;

// The replies to one block of lines: their UTF-8 text back to back and where
// each ends.
struct Block {
  std::string text;
  std::vector<std::size_t> ends;
  bool done = false;
  bool failed = false;
};

void answer_block(const std::vector<LineBytes> &input, std::size_t begin, std::size_t end, Block &block) noexcept {
  try {
    block.text.reserve((end - begin) * 64);
    block.ends.reserve(end - begin);
    zf_line_reply reply;
    for (std::size_t i = begin; i < end; ++i) {
      zf_calc_line(input[i].data, input[i].size, &reply);
      block.text.append(reply.text, reply.length);
      block.ends.push_back(block.text.size());
    }
  } catch (...) {  // no memory for the replies
    block.failed = true;
  }
}

// A reply as a str: ASCII (nearly every reply) copied straight into a new
// one-byte str, anything else decoded.
PyObject *reply_text(const char *text, std::size_t n) {
  unsigned char high = 0;
  for (std::size_t i = 0; i < n; ++i) {
    high |= static_cast<unsigned char>(text[i]);
  }
  if (high < 0x80) {
    PyObject *out = PyUnicode_New(static_cast<Py_ssize_t>(n), 127);
    if (out != nullptr) {
      std::memcpy(PyUnicode_1BYTE_DATA(out), text, n);
    }
    return out;
  }
  return PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(n), "replace");
}

// Puts block's replies into out from index first on; false if Python has no memory.
bool add_replies(Block &block, py::list &out, std::size_t first) {
  std::size_t from = 0;
  std::size_t i = first;
  for (const std::size_t to : block.ends) {
    PyObject *text = reply_text(block.text.data() + from, to - from);
    if (text == nullptr) {
      return false;
    }
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i++), text);
    from = to;
  }
  std::string().swap(block.text);
  std::vector<std::size_t>().swap(block.ends);
  return true;
}

// lines: a list no other code holds (the package passes a copy), whose str
// and bytes objects stay alive while their bytes are read without the GIL.
py::list calc_lines(const py::list &lines, int threads) {
  const auto n = static_cast<std::size_t>(lines.size());
  std::vector<LineBytes> input(n);
  for (std::size_t i = 0; i < n; ++i) {
    input[i] = trim_line_end(bytes_of(PyList_GET_ITEM(lines.ptr(), static_cast<Py_ssize_t>(i)), i));
  }
  py::list out(static_cast<py::ssize_t>(n));
  const std::size_t block_count = (n + kBlockLines - 1) / kBlockLines;
  // A line costs about as much as eight elements of a closed form.
  const std::size_t workers = std::min(thread_count(threads, n * 8), block_count);
  std::vector<Block> blocks(block_count);
  const auto bounds = [n](std::size_t k) { return std::pair(k * kBlockLines, std::min(n, (k + 1) * kBlockLines)); };

  if (block_count <= 1) {
    {
      py::gil_scoped_release release;
      for (std::size_t k = 0; k < block_count; ++k) {
        answer_block(input, bounds(k).first, bounds(k).second, blocks[k]);
      }
    }
    for (std::size_t k = 0; k < block_count; ++k) {
      if (blocks[k].failed) {
        throw std::bad_alloc();
      }
      if (!add_replies(blocks[k], out, bounds(k).first)) {
        throw py::error_already_set();
      }
    }
    return out;
  }

  std::mutex mutex;
  std::condition_variable finished;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  const auto work = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < block_count && !stop.load();) {
      answer_block(input, bounds(k).first, bounds(k).second, blocks[k]);
      {
        const std::lock_guard<std::mutex> lock(mutex);
        blocks[k].done = true;
      }
      finished.notify_all();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(workers);
  for (std::size_t t = 0; t < workers; ++t) {
    try {
      pool.emplace_back(work);
    } catch (...) {
      break;
    }
  }
  if (pool.empty()) {
    py::gil_scoped_release release;
    work();
  }
  const auto join = [&] {
    stop = true;
    py::gil_scoped_release release;
    for (std::thread &thread : pool) {
      thread.join();
    }
  };
  for (std::size_t k = 0; k < block_count; ++k) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (!blocks[k].done) {
        // The workers never take the GIL: waiting without it cannot deadlock.
        py::gil_scoped_release release;
        finished.wait(lock, [&] { return blocks[k].done; });
      }
    }
    if (blocks[k].failed) {
      join();
      throw std::bad_alloc();
    }
    if (!add_replies(blocks[k], out, bounds(k).first)) {
      join();
      throw py::error_already_set();
    }
  }
  join();
  return out;
}

// One line: (kind, value, text, notes), notes as (offset, length, value, flags).
py::tuple calc_line(const py::object &line) {
  const LineBytes bytes = bytes_of(line.ptr(), 0);
  zf_line_reply reply;
  zf_calc_line(bytes.data, bytes.size, &reply);
  py::object text = py::reinterpret_steal<py::object>(
      PyUnicode_DecodeUTF8(reply.text, static_cast<Py_ssize_t>(reply.length), "replace"));
  if (!text) {
    throw py::error_already_set();
  }
  py::list notes;
  for (std::size_t i = 0; i < reply.note_count; ++i) {
    const zf_token_note &note = reply.notes[i];
    notes.append(py::make_tuple(note.offset, note.length, note.value, note.flags));
  }
  return py::make_tuple(static_cast<int>(reply.kind), reply.value, text, notes);
}

py::str help_banner() {
  std::size_t length = 0;
  const char *text = zf_help_banner(&length);
  return py::str(text, length);
}

py::list command_names() {
  py::list names;
  for (std::size_t i = 0; i < zf_command_count(); ++i) {
    names.append(py::str(zf_command_name(i)));
  }
  return names;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The loops of zelkora_finance over the typed library; use the package, not this module.";
  m.def("elementwise", &elementwise, py::arg("name"), py::arg("operands"), py::arg("out"), py::arg("status"),
        py::arg("threads"));
  m.def("scalar", &scalar, py::arg("name"), py::arg("operands"));
  m.def("npv", &npv, py::arg("rate"), py::arg("values"), py::arg("threads"));
  m.def("xnpv", &xnpv, py::arg("rate"), py::arg("values"), py::arg("days"), py::arg("threads"));
  m.def("irr", &irr, py::arg("values"), py::arg("threads"));
  m.def("mirr", &mirr, py::arg("values"), py::arg("finance_rate"), py::arg("reinvest_rate"), py::arg("threads"));
  m.def("xirr", &xirr, py::arg("values"), py::arg("days"), py::arg("guess"), py::arg("threads"));
  m.def("irr_all", &irr_all, py::arg("values"));
  m.def("amortization_schedule", &amortization_schedule, py::arg("rate"), py::arg("nper"), py::arg("pv"),
        py::arg("when"), py::arg("cents"));
  m.def("calc_lines", &calc_lines, py::arg("lines"), py::arg("threads"));
  m.def("calc_line", &calc_line, py::arg("line"));
  m.def("help_banner", &help_banner);
  m.def("command_names", &command_names);
  m.def(
      "status_text", [](int status) { return std::string(zf_status_text(static_cast<zf_status>(status))); },
      py::arg("status"));
}
