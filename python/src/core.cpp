// zelkora_finance._core: the loops of the Python package over the typed
// library (numbers.h, line.h).
//
// The element-wise functions are NumPy ufuncs (one float64 loop each), so
// broadcasting, out=, where=, casting and 0-d arrays are NumPy's own. Beside
// them: `fast`, the path of a call on plain Python numbers, which builds no
// array; `threaded`, which runs a ufunc's loop over ranges of one NpyIter on
// several threads; and the functions over rows of flows, each a C++ loop with
// the GIL released.
#include <ZelkoraCalculatorFinance/line.h>
#include <ZelkoraCalculatorFinance/numbers.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <datetime.h>
#include <numpy/arrayobject.h>
#include <numpy/arrayscalars.h>
#include <numpy/ufuncobject.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cfenv>
#include <cmath>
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
// Below this many elements per thread, starting a thread costs more than it saves.
constexpr std::size_t kMinPerThread = 1 << 14;
// More threads than this are taken as this many (threads=2**31 is no error).
constexpr std::size_t kMaxThreads = 256;

// ---- The ufuncs' loops ----------------------------------------------------
//
// NumPy calls a loop with n = dimensions[0] elements, operand k at args[k]
// stepping steps[k] bytes (0 where it repeats), inputs first, then outputs.

double load(const char *p) {
  double x;
  std::memcpy(&x, p, sizeof x);
  return x;
}
void store(char *p, double x) { std::memcpy(p, &x, sizeof x); }

// A when operand holds 0.0 or 1.0; anything else is passed on as 2, which the
// library answers with NaN or ZF_BAD_ARGUMENT.
int when_of(double w) { return w == 0.0 ? ZF_WHEN_END : w == 1.0 ? ZF_WHEN_BEGIN : 2; }

// The library's arithmetic leaves floating-point flags (an infinity minus
// an infinity inside a NaN case) that NumPy would turn into warnings after
// the loop; a result is a number, not a warning.
void forget_flags() { std::feclearexcept(FE_ALL_EXCEPT); }

template <std::size_t N, typename F>
void each(char **args, npy_intp n, const npy_intp *steps, F f) {
  std::array<char *, N + 1> p;
  std::copy_n(args, N + 1, p.begin());
  for (npy_intp i = 0; i < n; ++i) {
    std::array<double, N> x;
    for (std::size_t k = 0; k < N; ++k) {
      x[k] = load(p[k]);
    }
    store(p[N], f(x));
    for (std::size_t k = 0; k <= N; ++k) {
      p[k] += steps[k];
    }
  }
  forget_flags();
}

bool whole_elements(npy_intp step) { return step % static_cast<npy_intp>(sizeof(double)) == 0; }
std::ptrdiff_t elements(npy_intp step) { return step / static_cast<npy_intp>(sizeof(double)); }

// fv, pv and pmt: the library's array form (SIMD lanes for the power) where
// `when` is one value for the run, as it nearly always is; element by
// element otherwise. The array form writes a contiguous output: a strided
// one (out= a view) is filled from a buffer.
template <decltype(&zf_fv_array) Array, decltype(&zf_fv) Scalar>
void closed_form_loop(char **args, const npy_intp *dimensions, const npy_intp *steps, void *) {
  const npy_intp n = dimensions[0];
  const bool arrays = n >= 4 && steps[4] == 0 && std::all_of(steps, steps + 4, whole_elements);
  if (!arrays) {
    each<5>(args, n, steps, [](const auto &x) { return Scalar(x[0], x[1], x[2], x[3], when_of(x[4])); });
    return;
  }
  const int when = when_of(load(args[4]));
  const auto *a = reinterpret_cast<const double *>(args[0]);
  const auto *b = reinterpret_cast<const double *>(args[1]);
  const auto *c = reinterpret_cast<const double *>(args[2]);
  const auto *d = reinterpret_cast<const double *>(args[3]);
  if (steps[5] == static_cast<npy_intp>(sizeof(double))) {
    Array(static_cast<std::size_t>(n), a, elements(steps[0]), b, elements(steps[1]), c, elements(steps[2]), d,
          elements(steps[3]), when, reinterpret_cast<double *>(args[5]));
    forget_flags();
    return;
  }
  constexpr npy_intp kBuffer = 512;
  std::array<double, kBuffer> buffer;
  for (npy_intp i = 0; i < n; i += kBuffer) {
    const npy_intp m = std::min(kBuffer, n - i);
    Array(static_cast<std::size_t>(m), a + i * elements(steps[0]), elements(steps[0]), b + i * elements(steps[1]),
          elements(steps[1]), c + i * elements(steps[2]), elements(steps[2]), d + i * elements(steps[3]),
          elements(steps[3]), when, buffer.data());
    for (npy_intp j = 0; j < m; ++j) {
      store(args[5] + (i + j) * steps[5], buffer[static_cast<std::size_t>(j)]);
    }
  }
  forget_flags();
}

void nper_loop(char **args, const npy_intp *dimensions, const npy_intp *steps, void *) {
  each<5>(args, dimensions[0], steps, [](const auto &x) { return zf_nper(x[0], x[1], x[2], x[3], when_of(x[4])); });
}

template <decltype(&zf_ipmt) F>
void part_loop(char **args, const npy_intp *dimensions, const npy_intp *steps, void *) {
  each<6>(args, dimensions[0], steps, [](const auto &x) { return F(x[0], x[1], x[2], x[3], x[4], when_of(x[5])); });
}

// rate: (nper, pmt, pv, fv, when, guess) -> (rate, status as uint8).
void rate_loop(char **args, const npy_intp *dimensions, const npy_intp *steps, void *) {
  std::array<char *, 8> p;
  std::copy_n(args, 8, p.begin());
  for (npy_intp i = 0; i < dimensions[0]; ++i) {
    double r = kNaN;
    const zf_status status =
        zf_rate(load(p[0]), load(p[1]), load(p[2]), load(p[3]), when_of(load(p[4])), load(p[5]), &r);
    store(p[6], r);
    *reinterpret_cast<std::uint8_t *>(p[7]) = static_cast<std::uint8_t>(status);
    for (std::size_t k = 0; k < 8; ++k) {
      p[k] += steps[k];
    }
  }
  forget_flags();
}

template <double (*F)(double, double)>
void command2(char **args, const npy_intp *dimensions, const npy_intp *steps, void *) {
  each<2>(args, dimensions[0], steps, [](const auto &x) { return F(x[0], x[1]); });
}
template <double (*F)(double, double, double)>
void command3(char **args, const npy_intp *dimensions, const npy_intp *steps, void *) {
  each<3>(args, dimensions[0], steps, [](const auto &x) { return F(x[0], x[1], x[2]); });
}
template <double (*F)(double, double, double, double)>
void command4(char **args, const npy_intp *dimensions, const npy_intp *steps, void *) {
  each<4>(args, dimensions[0], steps, [](const auto &x) { return F(x[0], x[1], x[2], x[3]); });
}

constexpr int kMaxOperands = 8;

struct Elementwise {
  const char *name;
  int inputs;
  int outputs;
  PyUFuncGenericFunction loop;
  int when;  // which input is `when` (0.0 or 1.0), -1 if none
  const char *doc;
};

// The ufuncs, in the package's functions' argument order (when as 0.0 or 1.0).
const Elementwise kElementwise[] = {
    {"fv", 5, 1, closed_form_loop<zf_fv_array, zf_fv>, 4, "fv(rate, nper, pmt, pv, when)"},
    {"pv", 5, 1, closed_form_loop<zf_pv_array, zf_pv>, 4, "pv(rate, nper, pmt, fv, when)"},
    {"pmt", 5, 1, closed_form_loop<zf_pmt_array, zf_pmt>, 4, "pmt(rate, nper, pv, fv, when)"},
    {"nper", 5, 1, nper_loop, 4, "nper(rate, pmt, pv, fv, when)"},
    {"ipmt", 6, 1, part_loop<zf_ipmt>, 5, "ipmt(rate, per, nper, pv, fv, when)"},
    {"ppmt", 6, 1, part_loop<zf_ppmt>, 5, "ppmt(rate, per, nper, pv, fv, when)"},
    {"rate", 6, 2, rate_loop, 4, "rate(nper, pmt, pv, fv, when, guess) -> (rate, status)"},
    {"command_pv", 3, 1, command3<zf_command_pv>, -1, "command_pv(future_value, rate, periods)"},
    {"command_fv", 3, 1, command3<zf_command_fv>, -1, "command_fv(present_value, rate, periods)"},
    {"command_pmt", 3, 1, command3<zf_command_pmt>, -1, "command_pmt(principal, rate, periods)"},
    {"command_ci", 4, 1, command4<zf_command_ci>, -1, "command_ci(principal, rate, time, compounding_periods)"},
    {"command_si", 3, 1, command3<zf_command_si>, -1, "command_si(principal, rate, time)"},
    {"command_mortgage", 3, 1, command3<zf_command_mortgage>, -1, "command_mortgage(principal, annual_rate, years)"},
    {"command_eff_rate", 2, 1, command2<zf_command_eff_rate>, -1,
     "command_eff_rate(nominal_rate, compounding_periods)"},
    {"command_annuity_pv", 3, 1, command3<zf_command_annuity_pv>, -1, "command_annuity_pv(payment, rate, periods)"},
    {"command_annuity_fv", 3, 1, command3<zf_command_annuity_fv>, -1, "command_annuity_fv(payment, rate, periods)"},
    {"command_loan_balance", 4, 1, command4<zf_command_loan_balance>, -1,
     "command_loan_balance(principal, rate, periods, payments_made)"},
    {"command_depreciation_sl", 3, 1, command3<zf_command_depreciation_sl>, -1,
     "command_depreciation_sl(cost, salvage_value, life_years)"},
    {"command_depreciation_db", 3, 1, command3<zf_command_depreciation_db>, -1,
     "command_depreciation_db(cost, rate, year)"},
    {"command_break_even", 3, 1, command3<zf_command_break_even>, -1,
     "command_break_even(fixed_costs, price_per_unit, variable_cost_per_unit)"},
    {"command_roe", 2, 1, command2<zf_command_roe>, -1, "command_roe(net_income, shareholders_equity)"},
    {"command_roi", 2, 1, command2<zf_command_roi>, -1, "command_roi(gain, cost)"},
    {"command_debt_equity", 2, 1, command2<zf_command_debt_equity>, -1,
     "command_debt_equity(total_debt, total_equity)"},
    {"command_bond_price", 4, 1, command4<zf_command_bond_price>, -1,
     "command_bond_price(face_value, coupon_rate, market_rate, periods)"},
};
constexpr std::size_t kElementwiseCount = std::size(kElementwise);

// What PyUFunc_FromFuncAndData keeps pointers to, for the module's lifetime.
struct UfuncStorage {
  std::array<PyUFuncGenericFunction, kElementwiseCount> loops{};
  std::array<void *, kElementwiseCount> data{};
  std::array<std::array<char, kMaxOperands>, kElementwiseCount> types{};
  std::array<PyObject *, kElementwiseCount> ufuncs{};
};
UfuncStorage *storage = nullptr;  // made once at import, never freed (as the ufuncs live on)

const Elementwise *find_ufunc(PyObject *ufunc) {
  for (std::size_t i = 0; i < kElementwiseCount; ++i) {
    if (storage->ufuncs[i] == ufunc) {
      return &kElementwise[i];
    }
  }
  return nullptr;
}

// A plain Python number as a double: float (np.float64 is one), int or bool
// within the doubles. False for anything else (the caller takes the general
// path, which also gives the errors).
bool plain_number(PyObject *o, double *x) {
  if (PyFloat_Check(o)) {
    *x = PyFloat_AS_DOUBLE(o);
    return true;
  }
  if (PyLong_Check(o)) {
    *x = PyLong_AsDouble(o);
    if (*x == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      return false;
    }
    return true;
  }
  return false;
}

// `when` as the fast path takes it: 'end', 'begin', 0 or 1 (the rest, the
// aliases and the errors, through the general path).
bool plain_when(PyObject *o, double *x) {
  if (PyUnicode_Check(o)) {
    if (PyUnicode_CompareWithASCIIString(o, "end") == 0) {
      *x = 0.0;
      return true;
    }
    if (PyUnicode_CompareWithASCIIString(o, "begin") == 0) {
      *x = 1.0;
      return true;
    }
    return false;
  }
  return plain_number(o, x) && (*x == 0.0 || *x == 1.0);
}

// threads as the package takes it: an int of at least 1 (not a bool).
bool plain_threads(PyObject *o) {
  if (!PyLong_CheckExact(o)) {
    return false;
  }
  int overflow = 0;
  const long long t = PyLong_AsLongLongAndOverflow(o, &overflow);
  return overflow > 0 || (overflow == 0 && t >= 1);
}

PyObject *float64(double x) {
  PyObject *out = PyArrayScalar_New(Double);
  if (out != nullptr) {
    PyArrayScalar_ASSIGN(out, Double, x);
  }
  return out;
}

// fast(ufunc, threads, out, where, *operands): the ufunc's result for plain
// Python numbers, as a NumPy float64 ((float64, status) for rate), computed
// without an array; None where the call needs the general path (an array, a
// NumPy integer, out= or where= given, a when alias, anything to refuse).
PyObject *fast(PyObject *, PyObject *const *args, Py_ssize_t nargs) {
  const Elementwise *e = nargs >= 4 ? find_ufunc(args[0]) : nullptr;
  if (e == nullptr || nargs != 4 + e->inputs) {
    PyErr_SetString(PyExc_TypeError, "fast(ufunc, threads, out, where, *operands)");
    return nullptr;
  }
  if (!plain_threads(args[1]) || args[2] != Py_None || args[3] != Py_True) {
    Py_RETURN_NONE;
  }
  std::array<double, kMaxOperands> x{};
  for (int k = 0; k < e->inputs; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (!(k == e->when ? plain_when(args[4 + k], &x[i]) : plain_number(args[4 + k], &x[i]))) {
      Py_RETURN_NONE;
    }
  }
  double result = kNaN;
  std::uint8_t status = 0;
  std::array<char *, kMaxOperands> p{};
  for (int k = 0; k < e->inputs; ++k) {
    p[static_cast<std::size_t>(k)] = reinterpret_cast<char *>(&x[static_cast<std::size_t>(k)]);
  }
  p[static_cast<std::size_t>(e->inputs)] = reinterpret_cast<char *>(&result);
  if (e->outputs == 2) {
    p[static_cast<std::size_t>(e->inputs) + 1] = reinterpret_cast<char *>(&status);
  }
  const npy_intp one = 1;
  const std::array<npy_intp, kMaxOperands> steps{};
  e->loop(p.data(), &one, steps.data(), nullptr);
  if (e->outputs == 1) {
    return float64(result);
  }
  PyObject *value = float64(result);
  return value == nullptr ? nullptr : Py_BuildValue("(Ni)", value, static_cast<int>(status));
}

std::size_t thread_count(std::size_t threads, std::size_t work) {
  const std::size_t most = std::max<std::size_t>(1, work / kMinPerThread);
  return std::min({threads, most, kMaxThreads});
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

// An operand the threaded path reads itself: an exact ndarray or a Python
// number or sequence. Anything else (a masked array, a pandas or Dask
// object) is left to the ufunc, which lets it take part as NumPy defines.
bool plain_operand(PyObject *o) {
  return PyArray_CheckExact(o) || PyFloat_Check(o) || PyLong_Check(o) || PyList_Check(o) || PyTuple_Check(o);
}

PyObject *call_ufunc(PyObject *ufunc, PyObject *operands, PyObject *out) {
  if (out == Py_None) {
    return PyObject_Call(ufunc, operands, nullptr);
  }
  py::dict keywords;
  keywords["out"] = py::reinterpret_borrow<py::object>(out);
  return PyObject_Call(ufunc, operands, keywords.ptr());
}

// One NpyIter over the operands (inputs converted to aligned float64, the
// outputs allocated or given), its index range split over the threads, each
// with its own copy of the iterator, running the ufunc's loop on each run.
PyObject *run_threaded(const Elementwise &e, PyObject *operands, PyObject *out, std::size_t threads) {
  const int count = e.inputs + e.outputs;
  std::array<PyArrayObject *, kMaxOperands> ops{};
  std::array<npy_uint32, kMaxOperands> flags{};
  std::array<PyArray_Descr *, kMaxOperands> dtypes{};
  const auto release = [&] {
    for (int k = 0; k < count; ++k) {
      Py_XDECREF(ops[static_cast<std::size_t>(k)]);
      Py_XDECREF(dtypes[static_cast<std::size_t>(k)]);
    }
  };
  for (int k = 0; k < count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const bool status = k == e.inputs + 1;
    dtypes[i] = PyArray_DescrFromType(status ? NPY_UBYTE : NPY_DOUBLE);
    if (k < e.inputs) {
      // Safe casting only, as the ufunc's own choice of loop allows.
      ops[i] = reinterpret_cast<PyArrayObject *>(PyArray_FromAny(PyTuple_GET_ITEM(operands, k),
                                                                 PyArray_DescrFromType(NPY_DOUBLE), 0, 0,
                                                                 NPY_ARRAY_ALIGNED | NPY_ARRAY_NOTSWAPPED, nullptr));
      if (ops[i] == nullptr) {
        release();
        return nullptr;
      }
      flags[i] = NPY_ITER_READONLY | NPY_ITER_ALIGNED | NPY_ITER_NBO;
    } else {
      if (k == e.inputs && out != Py_None) {
        Py_INCREF(out);
        ops[i] = reinterpret_cast<PyArrayObject *>(out);
      }
      flags[i] = NPY_ITER_WRITEONLY | NPY_ITER_ALLOCATE | NPY_ITER_NO_BROADCAST | NPY_ITER_ALIGNED | NPY_ITER_NBO;
    }
  }
  NpyIter *iter = NpyIter_MultiNew(count, ops.data(),
                                   NPY_ITER_EXTERNAL_LOOP | NPY_ITER_BUFFERED | NPY_ITER_GROWINNER | NPY_ITER_RANGED |
                                       NPY_ITER_DELAY_BUFALLOC | NPY_ITER_ZEROSIZE_OK | NPY_ITER_COPY_IF_OVERLAP,
                                   NPY_KEEPORDER, NPY_SAME_KIND_CASTING, flags.data(), dtypes.data());
  release();
  if (iter == nullptr) {
    return nullptr;
  }
  const auto size = static_cast<std::size_t>(NpyIter_GetIterSize(iter));
  const std::size_t workers = NpyIter_IterationNeedsAPI(iter) ? 1 : thread_count(threads, size);
  std::vector<NpyIter *> copies(workers, nullptr);
  copies[0] = iter;
  bool made = true;
  for (std::size_t t = 1; t < workers && made; ++t) {
    copies[t] = NpyIter_Copy(iter);
    made = copies[t] != nullptr;
  }
  std::vector<const char *> errors(workers, nullptr);
  if (made && size > 0) {
    const PyUFuncGenericFunction loop = e.loop;
    // Ranges several times fewer than the elements a thread gets, taken in
    // turn: a thread slowed by the machine's other work takes fewer of them.
    const std::size_t chunk = std::max(kMinPerThread / 2, size / (workers * 8));
    const std::size_t chunks = (size + chunk - 1) / chunk;
    std::atomic<std::size_t> taken{0};
    const auto body = [&](std::size_t t, std::size_t, std::size_t) {
      NpyIter *it = copies[t];
      for (std::size_t c; errors[t] == nullptr && (c = taken.fetch_add(1)) < chunks;) {
        char *message = nullptr;
        const auto begin = static_cast<npy_intp>(c * chunk);
        const auto end = static_cast<npy_intp>(std::min(size, (c + 1) * chunk));
        NpyIter_IterNextFunc *next = nullptr;
        if (NpyIter_ResetToIterIndexRange(it, begin, end, &message) != NPY_SUCCEED ||
            (next = NpyIter_GetIterNext(it, &message)) == nullptr) {
          errors[t] = message;
          return;
        }
        char **data = NpyIter_GetDataPtrArray(it);
        const npy_intp *strides = NpyIter_GetInnerStrideArray(it);
        const npy_intp *length = NpyIter_GetInnerLoopSizePtr(it);
        do {
          loop(data, length, strides, nullptr);
        } while (next(it));
      }
    };
    {
      const py::gil_scoped_release unlocked;
      split(workers, workers, body);
    }
  }
  PyObject *result = nullptr;
  const char *error = nullptr;
  for (const char *m : errors) {
    error = error != nullptr ? error : m;
  }
  if (made && error == nullptr) {
    PyArrayObject **arrays = NpyIter_GetOperandArray(iter);
    if (e.outputs == 1) {
      result = reinterpret_cast<PyObject *>(arrays[e.inputs]);
      Py_INCREF(result);
    } else {
      result = PyTuple_Pack(2, arrays[e.inputs], arrays[e.inputs + 1]);
    }
  }
  bool deallocated = true;
  for (std::size_t t = workers; t-- > 0;) {
    if (copies[t] != nullptr) {
      deallocated = NpyIter_Deallocate(copies[t]) == NPY_SUCCEED && deallocated;
    }
  }
  if (error != nullptr && !PyErr_Occurred()) {
    PyErr_SetString(PyExc_RuntimeError, error);
  }
  if (!deallocated || PyErr_Occurred()) {
    Py_XDECREF(result);
    return nullptr;
  }
  return result;
}

// threaded(ufunc, operands, out, threads): ufunc(*operands, out=out), its
// elements split over up to `threads` threads (never more than one per
// kMinPerThread elements). What the threads cannot take as they are (a
// small array, a subclass of ndarray, an object with NumPy's protocols)
// goes to the ufunc itself.
PyObject *threaded(PyObject *, PyObject *const *args, Py_ssize_t nargs) {
  const Elementwise *e = nargs == 4 ? find_ufunc(args[0]) : nullptr;
  if (e == nullptr || !PyTuple_Check(args[1]) || PyTuple_GET_SIZE(args[1]) != e->inputs) {
    PyErr_SetString(PyExc_TypeError, "threaded(ufunc, operands, out, threads)");
    return nullptr;
  }
  const std::size_t threads = std::min<std::size_t>(PyLong_AsSize_t(args[3]), kMaxThreads);
  if (PyErr_Occurred()) {
    return nullptr;
  }
  bool plain = args[2] == Py_None || (PyArray_CheckExact(args[2]) && e->outputs == 1);
  for (Py_ssize_t k = 0; k < e->inputs && plain; ++k) {
    plain = plain_operand(PyTuple_GET_ITEM(args[1], k));
  }
  if (!plain || threads <= 1) {
    return call_ufunc(args[0], args[1], args[2]);
  }
  return run_threaded(*e, args[1], args[2], threads);
}

// Makes the ufuncs and adds them to the module under their names.
void add_ufuncs(py::module_ &m) {
  storage = new UfuncStorage();
  for (std::size_t i = 0; i < kElementwiseCount; ++i) {
    const Elementwise &e = kElementwise[i];
    storage->loops[i] = e.loop;
    for (int k = 0; k < e.inputs + e.outputs; ++k) {
      storage->types[i][static_cast<std::size_t>(k)] = k == e.inputs + 1 ? NPY_UBYTE : NPY_DOUBLE;
    }
    PyObject *ufunc = PyUFunc_FromFuncAndData(&storage->loops[i], &storage->data[i], storage->types[i].data(), 1,
                                              e.inputs, e.outputs, PyUFunc_None, e.name, e.doc, 0);
    if (ufunc == nullptr) {
      throw py::error_already_set();
    }
    storage->ufuncs[i] = ufunc;
    m.add_object(e.name, py::reinterpret_borrow<py::object>(ufunc));
  }
}

// ---- Flows given as a Python list ---------------------------------------

// The flows of a list or tuple of plain numbers into `out`; false (no
// error set) for anything else, which takes the general path.
bool plain_flows(PyObject *values, std::vector<double> &out) {
  if (!PyList_CheckExact(values) && !PyTuple_CheckExact(values)) {
    return false;
  }
  PyObject **items = PySequence_Fast_ITEMS(values);
  const auto n = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(values));
  if (n == 0 || n > ZF_MAX_FLOWS) {
    return false;
  }
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!plain_number(items[i], &out[i])) {
      return false;
    }
  }
  return true;
}

// Days since 1970-01-01 of a proleptic Gregorian date (as NumPy's datetime64[D]).
long long days_from_civil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The days of a list or tuple of datetime.date objects or ints, as day
// numbers counted from the first (xirr and xnpv need only that). False (no
// error set) for anything else.
bool plain_days(PyObject *dates, std::size_t n, std::vector<long long> &out) {
  if ((!PyList_CheckExact(dates) && !PyTuple_CheckExact(dates)) ||
      static_cast<std::size_t>(PySequence_Fast_GET_SIZE(dates)) != n) {
    return false;
  }
  PyObject **items = PySequence_Fast_ITEMS(dates);
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    PyObject *d = items[i];
    if (PyDate_CheckExact(d)) {
      out[i] = days_from_civil(PyDateTime_GET_YEAR(d), static_cast<unsigned>(PyDateTime_GET_MONTH(d)),
                               static_cast<unsigned>(PyDateTime_GET_DAY(d)));
    } else if (PyLong_CheckExact(d)) {
      int overflow = 0;
      out[i] = PyLong_AsLongLongAndOverflow(d, &overflow);
      // Beyond +-2^62 the general path rebases without overflow.
      if (overflow != 0 || out[i] > (1LL << 62) || out[i] < -(1LL << 62)) {
        return false;
      }
    } else {
      return false;
    }
  }
  const long long first = out[0];
  for (long long &day : out) {
    day -= first;
  }
  return true;
}

PyObject *solved(double result, zf_status status) {
  PyObject *value = float64(result);
  return value == nullptr ? nullptr : Py_BuildValue("(Ni)", value, static_cast<int>(status));
}

// The irr of flows[0 .. n - 1] that numpy-financial 2.0 chooses among
// several roots (guess NaN): the smallest non-negative root, else the
// negative one nearest zero; or, with a guess, the root nearest it (the
// smaller of two as near). The library's root, the one nearest zero, is that
// choice unless it is negative or a guess is given; only then are the roots
// listed.
zf_status irr_choice(const double *flows, std::size_t n, double guess, double *r) {
  const zf_status status = zf_irr(flows, n, r);
  if (status != ZF_OK || (guess != guess && !(*r < 0))) {
    return status;
  }
  thread_local std::vector<double> roots;
  roots.resize(n);  // at most n - 1 roots
  std::size_t count = 0;
  if (zf_irr_all(flows, n, roots.data(), roots.size(), &count) != ZF_OK || count == 0) {
    return status;
  }
  const auto end = roots.begin() + static_cast<std::ptrdiff_t>(count);
  if (guess != guess) {
    const auto first = std::find_if(roots.begin(), end, [](double x) { return x >= 0; });
    *r = first != end ? *first : *r;
    return status;
  }
  *r = roots[0];
  for (auto root = roots.begin() + 1; root != end; ++root) {
    *r = std::abs(*root - guess) < std::abs(*r - guess) ? *root : *r;
  }
  return status;
}

// irr_flows(values, guess, threads): (irr, status) of one list or tuple of
// plain numbers, chosen as irr_choice chooses (guess None: the default), or
// None where the general path is needed.
PyObject *irr_flows(PyObject *, PyObject *const *args, Py_ssize_t nargs) {
  if (nargs != 3) {
    PyErr_SetString(PyExc_TypeError, "irr_flows(values, guess, threads)");
    return nullptr;
  }
  thread_local std::vector<double> flows;
  double guess = kNaN;
  if (!plain_threads(args[2]) || !(args[1] == Py_None || plain_number(args[1], &guess)) ||
      !plain_flows(args[0], flows)) {
    Py_RETURN_NONE;
  }
  double r = kNaN;
  const zf_status status = irr_choice(flows.data(), flows.size(), guess, &r);
  return solved(r, status);
}

// npv_flows(rate, values, threads): npv of one list or tuple of plain numbers
// at a plain number, as a NumPy float64, or None.
PyObject *npv_flows(PyObject *, PyObject *const *args, Py_ssize_t nargs) {
  if (nargs != 3) {
    PyErr_SetString(PyExc_TypeError, "npv_flows(rate, values, threads)");
    return nullptr;
  }
  thread_local std::vector<double> flows;
  double rate = 0.0;
  if (!plain_threads(args[2]) || !plain_number(args[0], &rate) || !plain_flows(args[1], flows)) {
    Py_RETURN_NONE;
  }
  return float64(zf_npv(rate, flows.data(), flows.size()));
}

// xirr_flows(values, dates, guess, threads): (xirr, status) of a list of
// plain numbers on a list of datetime.date or day numbers, or None.
PyObject *xirr_flows(PyObject *, PyObject *const *args, Py_ssize_t nargs) {
  if (nargs != 4) {
    PyErr_SetString(PyExc_TypeError, "xirr_flows(values, dates, guess, threads)");
    return nullptr;
  }
  thread_local std::vector<double> flows;
  thread_local std::vector<long long> days;
  double guess = 0.0;
  if (!plain_threads(args[3]) || !plain_number(args[2], &guess) || !plain_flows(args[0], flows) ||
      !plain_days(args[1], flows.size(), days)) {
    Py_RETURN_NONE;
  }
  double r = kNaN;
  zf_status status;
  {
    const py::gil_scoped_release unlocked;
    status = zf_xirr(flows.data(), days.data(), flows.size(), guess, &r);
  }
  return solved(r, status);
}

PyMethodDef kFastMethods[] = {
    {"fast", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fast)), METH_FASTCALL,
     "fast(ufunc, threads, out, where, *operands): the result on plain numbers, or None"},
    {"threaded", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(threaded)), METH_FASTCALL,
     "threaded(ufunc, operands, out, threads): ufunc(*operands, out=out) on several threads"},
    {"irr_flows", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(irr_flows)), METH_FASTCALL,
     "irr_flows(values, guess, threads): (irr, status) of a list of plain numbers, or None"},
    {"npv_flows", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(npv_flows)), METH_FASTCALL,
     "npv_flows(rate, values, threads): npv of a list of plain numbers, or None"},
    {"xirr_flows", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(xirr_flows)), METH_FASTCALL,
     "xirr_flows(values, dates, guess, threads): (xirr, status) of lists, or None"},
    {nullptr, nullptr, 0, nullptr},
};

// ---- Rows of flows -------------------------------------------------------

using DoubleArray = py::array_t<double, py::array::forcecast>;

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
py::array_t<double> npv(const DoubleArray &rate, const DoubleArray &values, std::size_t threads) {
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

py::array_t<double> xnpv(const DoubleArray &rate, const DoubleArray &values, const DayArray &days,
                         std::size_t threads) {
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
py::tuple per_row(const Rows &v, std::size_t threads, const Solve &solve) {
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

py::tuple irr(const DoubleArray &values, std::size_t threads) {
  const Rows v = rows_of(values);
  return per_row(v, threads, [&](std::size_t m, double *r) { return zf_irr(v.data + m * v.n, v.n, r); });
}

// irr with numpy-financial 2.0's choice among several roots (guess NaN), or
// the root nearest a guess: irr_choice on every row.
py::tuple irr_chosen(const DoubleArray &values, std::size_t threads, double guess) {
  const Rows v = rows_of(values);
  return per_row(v, threads, [&](std::size_t m, double *r) { return irr_choice(v.data + m * v.n, v.n, guess, r); });
}

py::tuple mirr(const DoubleArray &values, double finance_rate, double reinvest_rate, std::size_t threads) {
  const Rows v = rows_of(values);
  return per_row(v, threads, [&](std::size_t m, double *r) {
    const double *flows = v.data + m * v.n;
    *r = zf_mirr(flows, v.n, finance_rate, reinvest_rate);
    // zf_mirr answers only NaN: the status says which input made it so.
    if (*r == *r) {
      return ZF_OK;
    }
    const auto finite = [](double x) { return x - x == 0.0; };
    if (!finite(finance_rate) || !finite(reinvest_rate) || !std::all_of(flows, flows + v.n, finite)) {
      return ZF_NOT_FINITE;
    }
    return v.n < 2 ? ZF_TOO_FEW_FLOWS : ZF_ONE_SIGN;
  });
}

py::tuple xirr(const DoubleArray &values, const DayArray &days, double guess, std::size_t threads) {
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

// A str's UTF-8; a lone surrogate (which UTF-8 cannot hold) reads as '?',
// as the program and the npm package read one. The bytes made for such a
// str go into `keep`, which holds them alive; otherwise item does.
LineBytes bytes_of(PyObject *item, std::size_t index, py::object &keep) {
  if (PyUnicode_Check(item)) {
    Py_ssize_t size = 0;
    const char *data = PyUnicode_AsUTF8AndSize(item, &size);
    if (data != nullptr) {
      return {data, static_cast<std::size_t>(size)};
    }
    if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) {
      throw py::error_already_set();
    }
    PyErr_Clear();
    PyObject *encoded = PyUnicode_AsEncodedString(item, "utf-8", "replace");
    if (encoded == nullptr) {
      throw py::error_already_set();
    }
    keep = py::reinterpret_steal<py::object>(encoded);
    item = encoded;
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
py::list calc_lines(const py::list &lines, std::size_t threads) {
  const auto n = static_cast<std::size_t>(lines.size());
  std::vector<LineBytes> input(n);
  for (std::size_t i = 0; i < n; ++i) {
    py::object keep;
    input[i] = trim_line_end(bytes_of(PyList_GET_ITEM(lines.ptr(), static_cast<Py_ssize_t>(i)), i, keep));
    if (keep) {
      // The list is the package's own copy: the bytes take the str's place, which keeps them alive.
      PyList_SetItem(lines.ptr(), static_cast<Py_ssize_t>(i), keep.release().ptr());
    }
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
  py::object keep;
  const LineBytes bytes = bytes_of(line.ptr(), 0, keep);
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
  if (_import_array() < 0 || _import_umath() < 0) {
    throw py::error_already_set();
  }
  PyDateTime_IMPORT;
  if (PyDateTimeAPI == nullptr) {
    throw py::error_already_set();
  }
  add_ufuncs(m);
  if (PyModule_AddFunctions(m.ptr(), kFastMethods) < 0) {
    throw py::error_already_set();
  }
  m.attr("MAX_FLOWS") = ZF_MAX_FLOWS;
  m.attr("MAX_THREADS") = kMaxThreads;
  m.def("npv", &npv, py::arg("rate"), py::arg("values"), py::arg("threads"));
  m.def("xnpv", &xnpv, py::arg("rate"), py::arg("values"), py::arg("days"), py::arg("threads"));
  m.def("irr", &irr, py::arg("values"), py::arg("threads"));
  m.def("irr_chosen", &irr_chosen, py::arg("values"), py::arg("threads"), py::arg("guess"));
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
      "status_text",
      [](const py::int_ &status) {
        int overflow = 0;
        const long long s = PyLong_AsLongLongAndOverflow(status.ptr(), &overflow);
        if (overflow != 0 || s < ZF_OK || s > ZF_TOO_SMALL) {
          throw py::value_error("status_text: " + py::str(static_cast<const py::handle &>(status)).cast<std::string>() +
                                " is no status (0 .. " + std::to_string(ZF_TOO_SMALL) + ")");
        }
        return std::string(zf_status_text(static_cast<zf_status>(s)));
      },
      py::arg("status"));
}
