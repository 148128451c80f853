// zelkora_finance._sheet: the spreadsheet functions (sheet.h) for the
// Python layer (zelkora_finance/sheet.py), which converts dates, checks
// types and broadcasts. Scalar functions run over equally long contiguous
// float64 arrays, one per argument, giving each element's value and error
// value; the functions of lists take one list at a time.
#include <ZelkoraCalculatorFinance/sheet.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;
using DateArray = py::array_t<long long, py::array::c_style | py::array::forcecast>;

// One row of the table that lets call() reach functions of different parameter counts through a
// single signature. Adding a function means adding a row; the lookup and the loop stay as they
// are.
struct Scalar {
  // Matched exactly by find(), case included: "PV" is found, "pv" is not.
  const char *name;
  // Must equal the number of elements the row's lambda reads. ACCRINT reads a[0] to a[7], so its
  // arity is 8; a smaller number would leave the lambda reading slots of the row buffer that were
  // never filled.
  std::size_t arity;
  // A lambda without captures converts to this plain function pointer. Every argument travels as a
  // double, so the ACCRINT and VDB lambdas turn their last one into a flag, 1 for anything other
  // than 0.0.
  zf_sheet_error (*call)(const double *args, double *result);
};

// clang-format off
const Scalar kScalars[] = {
    {"YEARFRAC", 3, [](const double *a, double *r) { return zf_sheet_yearfrac(a[0], a[1], a[2], r); }},
    {"COUPDAYBS", 4, [](const double *a, double *r) { return zf_sheet_coupdaybs(a[0], a[1], a[2], a[3], r); }},
    {"COUPDAYS", 4, [](const double *a, double *r) { return zf_sheet_coupdays(a[0], a[1], a[2], a[3], r); }},
    {"COUPDAYSNC", 4, [](const double *a, double *r) { return zf_sheet_coupdaysnc(a[0], a[1], a[2], a[3], r); }},
    {"COUPNCD", 4, [](const double *a, double *r) { return zf_sheet_coupncd(a[0], a[1], a[2], a[3], r); }},
    {"COUPNUM", 4, [](const double *a, double *r) { return zf_sheet_coupnum(a[0], a[1], a[2], a[3], r); }},
    {"COUPPCD", 4, [](const double *a, double *r) { return zf_sheet_couppcd(a[0], a[1], a[2], a[3], r); }},
    {"PRICE", 7, [](const double *a, double *r) { return zf_sheet_price(a[0], a[1], a[2], a[3], a[4], a[5], a[6], r); }},
    {"YIELD", 7, [](const double *a, double *r) { return zf_sheet_yield(a[0], a[1], a[2], a[3], a[4], a[5], a[6], r); }},
    {"DURATION", 6, [](const double *a, double *r) { return zf_sheet_duration(a[0], a[1], a[2], a[3], a[4], a[5], r); }},
    {"MDURATION", 6, [](const double *a, double *r) { return zf_sheet_mduration(a[0], a[1], a[2], a[3], a[4], a[5], r); }},
    {"ACCRINT", 8, [](const double *a, double *r) { return zf_sheet_accrint(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7] != 0.0 ? 1 : 0, r); }},
    {"ACCRINTM", 5, [](const double *a, double *r) { return zf_sheet_accrintm(a[0], a[1], a[2], a[3], a[4], r); }},
    {"ODDFPRICE", 9, [](const double *a, double *r) { return zf_sheet_oddfprice(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], r); }},
    {"ODDFYIELD", 9, [](const double *a, double *r) { return zf_sheet_oddfyield(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], r); }},
    {"ODDLPRICE", 8, [](const double *a, double *r) { return zf_sheet_oddlprice(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], r); }},
    {"ODDLYIELD", 8, [](const double *a, double *r) { return zf_sheet_oddlyield(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], r); }},
    {"DISC", 5, [](const double *a, double *r) { return zf_sheet_disc(a[0], a[1], a[2], a[3], a[4], r); }},
    {"INTRATE", 5, [](const double *a, double *r) { return zf_sheet_intrate(a[0], a[1], a[2], a[3], a[4], r); }},
    {"RECEIVED", 5, [](const double *a, double *r) { return zf_sheet_received(a[0], a[1], a[2], a[3], a[4], r); }},
    {"PRICEDISC", 5, [](const double *a, double *r) { return zf_sheet_pricedisc(a[0], a[1], a[2], a[3], a[4], r); }},
    {"YIELDDISC", 5, [](const double *a, double *r) { return zf_sheet_yielddisc(a[0], a[1], a[2], a[3], a[4], r); }},
    {"PRICEMAT", 6, [](const double *a, double *r) { return zf_sheet_pricemat(a[0], a[1], a[2], a[3], a[4], a[5], r); }},
    {"YIELDMAT", 6, [](const double *a, double *r) { return zf_sheet_yieldmat(a[0], a[1], a[2], a[3], a[4], a[5], r); }},
    {"TBILLEQ", 3, [](const double *a, double *r) { return zf_sheet_tbilleq(a[0], a[1], a[2], r); }},
    {"TBILLPRICE", 3, [](const double *a, double *r) { return zf_sheet_tbillprice(a[0], a[1], a[2], r); }},
    {"TBILLYIELD", 3, [](const double *a, double *r) { return zf_sheet_tbillyield(a[0], a[1], a[2], r); }},
    {"SLN", 3, [](const double *a, double *r) { return zf_sheet_sln(a[0], a[1], a[2], r); }},
    {"SYD", 4, [](const double *a, double *r) { return zf_sheet_syd(a[0], a[1], a[2], a[3], r); }},
    {"DB", 5, [](const double *a, double *r) { return zf_sheet_db(a[0], a[1], a[2], a[3], a[4], r); }},
    {"DDB", 5, [](const double *a, double *r) { return zf_sheet_ddb(a[0], a[1], a[2], a[3], a[4], r); }},
    {"VDB", 7, [](const double *a, double *r) { return zf_sheet_vdb(a[0], a[1], a[2], a[3], a[4], a[5], a[6] != 0.0 ? 1 : 0, r); }},
    {"AMORLINC", 7, [](const double *a, double *r) { return zf_sheet_amorlinc(a[0], a[1], a[2], a[3], a[4], a[5], a[6], r); }},
    {"AMORDEGRC", 7, [](const double *a, double *r) { return zf_sheet_amordegrc(a[0], a[1], a[2], a[3], a[4], a[5], a[6], r); }},
    {"FV", 5, [](const double *a, double *r) { return zf_sheet_fv(a[0], a[1], a[2], a[3], a[4], r); }},
    {"PV", 5, [](const double *a, double *r) { return zf_sheet_pv(a[0], a[1], a[2], a[3], a[4], r); }},
    {"PMT", 5, [](const double *a, double *r) { return zf_sheet_pmt(a[0], a[1], a[2], a[3], a[4], r); }},
    {"NPER", 5, [](const double *a, double *r) { return zf_sheet_nper(a[0], a[1], a[2], a[3], a[4], r); }},
    {"IPMT", 6, [](const double *a, double *r) { return zf_sheet_ipmt(a[0], a[1], a[2], a[3], a[4], a[5], r); }},
    {"PPMT", 6, [](const double *a, double *r) { return zf_sheet_ppmt(a[0], a[1], a[2], a[3], a[4], a[5], r); }},
    {"RATE", 6, [](const double *a, double *r) { return zf_sheet_rate(a[0], a[1], a[2], a[3], a[4], a[5], r); }},
    {"CUMIPMT", 6, [](const double *a, double *r) { return zf_sheet_cumipmt(a[0], a[1], a[2], a[3], a[4], a[5], r); }},
    {"CUMPRINC", 6, [](const double *a, double *r) { return zf_sheet_cumprinc(a[0], a[1], a[2], a[3], a[4], a[5], r); }},
    {"ISPMT", 4, [](const double *a, double *r) { return zf_sheet_ispmt(a[0], a[1], a[2], a[3], r); }},
    {"PDURATION", 3, [](const double *a, double *r) { return zf_sheet_pduration(a[0], a[1], a[2], r); }},
    {"RRI", 3, [](const double *a, double *r) { return zf_sheet_rri(a[0], a[1], a[2], r); }},
    {"EFFECT", 2, [](const double *a, double *r) { return zf_sheet_effect(a[0], a[1], r); }},
    {"NOMINAL", 2, [](const double *a, double *r) { return zf_sheet_nominal(a[0], a[1], r); }},
    {"DOLLARDE", 2, [](const double *a, double *r) { return zf_sheet_dollarde(a[0], a[1], r); }},
    {"DOLLARFR", 2, [](const double *a, double *r) { return zf_sheet_dollarfr(a[0], a[1], r); }},
};
// clang-format on

const Scalar &find(const std::string &name) {
  // A linear search, made once per call() and not once per element. The reference returned points
  // into the static table, so it stays valid after the function returns.
  for (const Scalar &s : kScalars) {
    if (name == s.name) return s;
  }
  // pybind11 turns this into a Python ValueError.
  throw py::value_error("no spreadsheet function " + name);
}

// name's function element by element over args (arrays of one length):
// the values (NaN where an error) and the error values (0 where none).
std::pair<DoubleArray, py::array_t<std::uint8_t>> call(const std::string &name, const std::vector<DoubleArray> &args) {
  const Scalar &f = find(name);
  // The loop below indexes the inputs by arity, so the count has to agree before any element is
  // read.
  if (args.size() != f.arity) throw py::value_error(name + ": wrong number of arguments");
  // size() counts the elements over all dimensions. Empty arrays give n = 0: the loop does not run
  // and both results come back empty.
  const py::ssize_t n = args.empty() ? 1 : args[0].size();
  std::vector<const double *> in;
  for (const DoubleArray &a : args) {
    // Only total sizes are compared, not shapes: a 2 by 3 array passes beside one of 6 elements,
    // and the results are flat arrays of 6.
    if (a.size() != n) throw py::value_error(name + ": arguments of different sizes");
    // Borrowed pointers: args owns the arrays and outlives the loop. The c_style and forcecast
    // flags of DoubleArray make the data contiguous doubles, which is what lets in[k][i] step
    // through it.
    in.push_back(a.data());
  }
  // Both result arrays start uninitialized; the loop writes every element of each.
  DoubleArray values(n);
  py::array_t<std::uint8_t> errors(n);
  // The raw pointers are taken while the GIL is still held, because mutable_data() checks that the
  // array is writeable and can throw.
  double *v = values.mutable_data();
  std::uint8_t *e = errors.mutable_data();
  {
    // From here to the closing brace only raw memory may be touched, no Python object. The block
    // ends before the return, so the GIL is held again when the arrays' reference counts change.
    py::gil_scoped_release release;
    // Room for the widest row, which is now 9 (ODDFPRICE and ODDFYIELD). A row with an arity above
    // 16 would need a larger buffer.
    double row[16];
    for (py::ssize_t i = 0; i < n; ++i) {
      // Gathers one element from each column into a row. For SLN with columns {100, 200}, {10, 20}
      // and {5, 4}, i = 1 gives row = {200, 20, 4}.
      for (std::size_t k = 0; k < f.arity; ++k) row[k] = in[k][i];
      double r = 0.0;
      const zf_sheet_error status = f.call(row, &r);
      // With an OK status r is passed on as it is, finite or not, so the error array and not a NaN
      // is what tells a failure.
      v[i] = status == ZF_SHEET_OK ? r : std::numeric_limits<double>::quiet_NaN();
      // Only 0 to 255 fits here; an error value outside that range would be changed by the cast.
      e[i] = static_cast<std::uint8_t>(status);
    }
  }
  return {values, errors};
}

using Answer = std::pair<double, int>;

// Pairs a list function's result with its status. Unlike call(), a failure gives 0.0 and not NaN,
// so the caller has to look at the status before using the number.
Answer answer(zf_sheet_error status, double r) { return {status == ZF_SHEET_OK ? r : 0.0, static_cast<int>(status)}; }

}  // namespace

// The name here must match the extension module's file name, or Python's import cannot find its
// init function.
PYBIND11_MODULE(_sheet, m) {
  m.doc() = "The spreadsheet functions of ZelkoraFinanceNumbers (sheet.h), for zelkora_finance.sheet.";
  // pybind11/stl.h converts the Python sequence of arrays to the vector and the returned pair to a
  // tuple of two arrays.
  m.def("call", &call, py::arg("name"), py::arg("args"));
  // Takes a plain int because the enumeration is not registered with pybind11; the numbers given
  // by call() and answer() can be passed straight back.
  m.def("error_text", [](int e) { return std::string(zf_sheet_error_text(static_cast<zf_sheet_error>(e))); });
  // This and the list functions below name no py::arg, so Python can pass their arguments only by
  // position, and none has a default.
  m.def("NPV", [](double rate, const DoubleArray &values) {
    double r = 0.0;
    const zf_sheet_error s = zf_sheet_npv(rate, values.data(), static_cast<std::size_t>(values.size()), &r);
    return answer(s, r);
  });
  m.def("IRR", [](const DoubleArray &values, double guess) {
    double r = 0.0;
    // Declared outside the block so that the status outlives the scope in which the GIL is
    // released.
    zf_sheet_error s;
    {
      // The solver works on the array's memory alone; the values parameter keeps that memory alive
      // meanwhile.
      py::gil_scoped_release release;
      s = zf_sheet_irr(values.data(), static_cast<std::size_t>(values.size()), guess, &r);
    }
    return answer(s, r);
  });
  m.def("MIRR", [](const DoubleArray &values, double finance_rate, double reinvest_rate) {
    double r = 0.0;
    const zf_sheet_error s =
        zf_sheet_mirr(values.data(), static_cast<std::size_t>(values.size()), finance_rate, reinvest_rate, &r);
    return answer(s, r);
  });
  // DateArray casts whatever it is given to whole numbers, so a day of 45000.75 arrives as 45000.
  m.def("XNPV", [](double rate, const DoubleArray &values, const DateArray &dates) {
    double r = 0.0;
    const zf_sheet_error s =
        zf_sheet_xnpv(rate, values.data(), dates.data(), static_cast<std::size_t>(values.size()), &r);
    return answer(s, r);
  });
  m.def("XIRR", [](const DoubleArray &values, const DateArray &dates, double guess) {
    double r = 0.0;
    zf_sheet_error s;
    {
      // As in IRR, other Python threads can run during the search, and the GIL is back before the
      // answer is converted.
      py::gil_scoped_release release;
      s = zf_sheet_xirr(values.data(), dates.data(), static_cast<std::size_t>(values.size()), guess, &r);
    }
    return answer(s, r);
  });
  m.def("FVSCHEDULE", [](double principal, const DoubleArray &schedule) {
    double r = 0.0;
    const zf_sheet_error s =
        zf_sheet_fvschedule(principal, schedule.data(), static_cast<std::size_t>(schedule.size()), &r);
    return answer(s, r);
  });
}
