/* The SQL functions' table and the aggregates' state (see zelkora_sql.h). */
#include "zelkora_sql.h"

#include <ZelkoraCalculatorFinance/numbers.h>
#include <ZelkoraCalculatorFinance/sheet.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* ---- Scalars -------------------------------------------------------------- */

/* The spreadsheet's functions (sheet.h): its error value, or a result that
 * is not finite, is NULL. A truth value (ACCRINT's calc_method, VDB's
 * no_switch) arrives as 1 or 0. */
#define SHEET(fn, ...)                                              \
  static double sql_##fn(const double *a) {                         \
    double r = NAN;                                                 \
    return zf_sheet_##fn(__VA_ARGS__, &r) == ZF_SHEET_OK ? r : NAN; \
  }
#define A2 a[0], a[1]
#define A3 A2, a[2]
#define A4 A3, a[3]
#define A5 A4, a[4]
#define A6 A5, a[5]
#define A7 A6, a[6]
#define A8 A7, a[7]
#define A9 A8, a[8]
SHEET(pv, A5)
SHEET(fv, A5)
SHEET(pmt, A5)
SHEET(nper, A5)
SHEET(ipmt, A6)
SHEET(ppmt, A6)
SHEET(rate, A6)
SHEET(yearfrac, A3)
SHEET(coupdaybs, A4)
SHEET(coupdays, A4)
SHEET(coupdaysnc, A4)
SHEET(coupncd, A4)
SHEET(coupnum, A4)
SHEET(couppcd, A4)
SHEET(price, A7)
SHEET(yield, A7)
SHEET(duration, A6)
SHEET(mduration, A6)
SHEET(accrint, A7, a[7] != 0)
SHEET(accrintm, A5)
SHEET(oddfprice, A9)
SHEET(oddfyield, A9)
SHEET(oddlprice, A8)
SHEET(oddlyield, A8)
SHEET(disc, A5)
SHEET(intrate, A5)
SHEET(received, A5)
SHEET(pricedisc, A5)
SHEET(yielddisc, A5)
SHEET(pricemat, A6)
SHEET(yieldmat, A6)
SHEET(tbilleq, A3)
SHEET(tbillprice, A3)
SHEET(tbillyield, A3)
SHEET(sln, A3)
SHEET(syd, A4)
SHEET(db, A5)
SHEET(ddb, A5)
SHEET(vdb, A6, a[6] != 0)
SHEET(amorlinc, A7)
SHEET(amordegrc, A7)
SHEET(cumipmt, A6)
SHEET(cumprinc, A6)
SHEET(ispmt, A4)
SHEET(pduration, A3)
SHEET(rri, A3)
SHEET(effect, A2)
SHEET(nominal, A2)
SHEET(dollarde, A2)
SHEET(dollarfr, A2)

/* A row: name, SQL argument names, argument counts, kinds, defaults, evaluator,
 * whether it gives a date. */
#define ROW(name, args, min, max, kinds, ...) \
  { #name, args, min, max, {__VA_ARGS__ }, sql_##name, kinds, 0 }
#define DATE_ROW(name, args, min, max, kinds, ...) \
  { #name, args, min, max, {__VA_ARGS__ }, sql_##name, kinds, 1 }

/* The spreadsheet's names, argument orders and defaults: fv and type 0, the
 * rate's guess 0.1, basis 0, DB's month 12, DDB's and VDB's factor 2,
 * VDB's no_switch false, ACCRINT's calc_method true. */
const zfsql_scalar zfsql_scalars[] = {
    ROW(pv, "rate, nper, pmt, fv, type", 3, 5, NULL, 0),
    ROW(fv, "rate, nper, pmt, pv, type", 3, 5, NULL, 0),
    ROW(pmt, "rate, nper, pv, fv, type", 3, 5, NULL, 0),
    ROW(nper, "rate, pmt, pv, fv, type", 3, 5, NULL, 0),
    ROW(ipmt, "rate, per, nper, pv, fv, type", 4, 6, NULL, 0),
    ROW(ppmt, "rate, per, nper, pv, fv, type", 4, 6, NULL, 0),
    ROW(rate, "nper, pmt, pv, fv, type, guess", 3, 6, NULL, 0, 0, 0, 0, 0, 0.1),
    /* Day counts and coupon dates */
    ROW(yearfrac, "start_date, end_date, basis", 2, 3, "dd", 0),
    ROW(coupdaybs, "settlement, maturity, frequency, basis", 3, 4, "dd", 0),
    ROW(coupdays, "settlement, maturity, frequency, basis", 3, 4, "dd", 0),
    ROW(coupdaysnc, "settlement, maturity, frequency, basis", 3, 4, "dd", 0),
    DATE_ROW(coupncd, "settlement, maturity, frequency, basis", 3, 4, "dd", 0),
    ROW(coupnum, "settlement, maturity, frequency, basis", 3, 4, "dd", 0),
    DATE_ROW(couppcd, "settlement, maturity, frequency, basis", 3, 4, "dd", 0),
    /* Coupon bonds */
    ROW(price, "settlement, maturity, rate, yld, redemption, frequency, basis", 6, 7, "dd", 0),
    ROW(yield, "settlement, maturity, rate, pr, redemption, frequency, basis", 6, 7, "dd", 0),
    ROW(duration, "settlement, maturity, coupon, yld, frequency, basis", 5, 6, "dd", 0),
    ROW(mduration, "settlement, maturity, coupon, yld, frequency, basis", 5, 6, "dd", 0),
    ROW(accrint, "issue, first_interest, settlement, rate, par, frequency, basis, calc_method", 6, 8, "dddnnnnb", 0, 0,
        0, 0, 0, 0, 0, 1),
    ROW(accrintm, "issue, settlement, rate, par, basis", 4, 5, "dd", 0),
    ROW(oddfprice, "settlement, maturity, issue, first_coupon, rate, yld, redemption, frequency, basis", 8, 9, "dddd",
        0),
    ROW(oddfyield, "settlement, maturity, issue, first_coupon, rate, pr, redemption, frequency, basis", 8, 9, "dddd",
        0),
    ROW(oddlprice, "settlement, maturity, last_interest, rate, yld, redemption, frequency, basis", 7, 8, "ddd", 0),
    ROW(oddlyield, "settlement, maturity, last_interest, rate, pr, redemption, frequency, basis", 7, 8, "ddd", 0),
    /* Discount securities and Treasury bills */
    ROW(disc, "settlement, maturity, pr, redemption, basis", 4, 5, "dd", 0),
    ROW(intrate, "settlement, maturity, investment, redemption, basis", 4, 5, "dd", 0),
    ROW(received, "settlement, maturity, investment, discount, basis", 4, 5, "dd", 0),
    ROW(pricedisc, "settlement, maturity, discount, redemption, basis", 4, 5, "dd", 0),
    ROW(yielddisc, "settlement, maturity, pr, redemption, basis", 4, 5, "dd", 0),
    ROW(pricemat, "settlement, maturity, issue, rate, yld, basis", 5, 6, "ddd", 0),
    ROW(yieldmat, "settlement, maturity, issue, rate, pr, basis", 5, 6, "ddd", 0),
    ROW(tbilleq, "settlement, maturity, discount", 3, 3, "dd", 0),
    ROW(tbillprice, "settlement, maturity, discount", 3, 3, "dd", 0),
    ROW(tbillyield, "settlement, maturity, pr", 3, 3, "dd", 0),
    /* Depreciation */
    ROW(sln, "cost, salvage, life", 3, 3, NULL, 0),
    ROW(syd, "cost, salvage, life, per", 4, 4, NULL, 0),
    ROW(db, "cost, salvage, life, period, month", 4, 5, NULL, 0, 0, 0, 0, 12),
    ROW(ddb, "cost, salvage, life, period, factor", 4, 5, NULL, 0, 0, 0, 0, 2),
    ROW(vdb, "cost, salvage, life, start_period, end_period, factor, no_switch", 5, 7, "nnnnnnb", 0, 0, 0, 0, 0, 2, 0),
    ROW(amorlinc, "cost, date_purchased, first_period, salvage, period, rate, basis", 6, 7, "ndd", 0),
    ROW(amordegrc, "cost, date_purchased, first_period, salvage, period, rate, basis", 6, 7, "ndd", 0),
    /* Time value */
    ROW(cumipmt, "rate, nper, pv, start_period, end_period, type", 6, 6, NULL, 0),
    ROW(cumprinc, "rate, nper, pv, start_period, end_period, type", 6, 6, NULL, 0),
    ROW(ispmt, "rate, per, nper, pv", 4, 4, NULL, 0),
    ROW(pduration, "rate, pv, fv", 3, 3, NULL, 0),
    ROW(rri, "nper, pv, fv", 3, 3, NULL, 0),
    ROW(effect, "nominal_rate, npery", 2, 2, NULL, 0),
    ROW(nominal, "effect_rate, npery", 2, 2, NULL, 0),
    ROW(dollarde, "fractional_dollar, fraction", 2, 2, NULL, 0),
    ROW(dollarfr, "decimal_dollar, fraction", 2, 2, NULL, 0),
};
const size_t zfsql_scalar_count = sizeof zfsql_scalars / sizeof zfsql_scalars[0];

static int same_name(const char *a, const char *b) {
  for (; *a != '\0' && *b != '\0'; a++, b++) {
    char x = *a >= 'A' && *a <= 'Z' ? (char)(*a - 'A' + 'a') : *a;
    char y = *b >= 'A' && *b <= 'Z' ? (char)(*b - 'A' + 'a') : *b;
    if (x != y) return 0;
  }
  return *a == *b;
}

const zfsql_scalar *zfsql_scalar_find(const char *name) {
  for (size_t i = 0; i < zfsql_scalar_count; i++) {
    if (same_name(zfsql_scalars[i].name, name)) return &zfsql_scalars[i];
  }
  return NULL;
}

static int kind_of(const zfsql_scalar *f, int i) {
  if (f->kinds == NULL || i < 0) return 'n';
  for (int k = 0; k < i; k++) {
    if (f->kinds[k] == '\0') return 'n';
  }
  return f->kinds[i] == '\0' ? 'n' : f->kinds[i];
}

int zfsql_scalar_takes_date(const zfsql_scalar *f, int i) { return kind_of(f, i) == 'd'; }
int zfsql_scalar_takes_logical(const zfsql_scalar *f, int i) { return kind_of(f, i) == 'b'; }

double zfsql_scalar_call(const zfsql_scalar *f, const double *args, int n) {
  double all[ZFSQL_MAX_ARGS];
  if (n < f->min_args || n > f->max_args) return NAN;
  for (int i = 0; i < f->max_args; i++) {
    all[i] = i < n ? args[i] : f->defaults[i];
    /* Exact: a Julian day number an engine passes is below 2^53. */
    if (i < n && zfsql_scalar_takes_date(f, i)) all[i] -= ZFSQL_JULIAN_SERIAL_0;
    if (zfsql_scalar_takes_logical(f, i)) {
      if (isnan(all[i])) return NAN;
      all[i] = all[i] != 0;
    }
  }
  double r = f->evaluate(all);
  if (!isfinite(r)) return NAN;
  return f->returns_date ? r + ZFSQL_JULIAN_SERIAL_0 : r;
}

/* ---- Aggregates ------------------------------------------------------------ */

enum { AGG_NPV, AGG_IRR, AGG_MIRR, AGG_XNPV, AGG_XIRR, AGG_FVSCHEDULE };

/* In the order of the enumeration above. The array forms (PostgreSQL's)
 * take the rows' columns as arrays: values float8[], dates date[]. */
const zfsql_aggregate zfsql_aggregates[] = {
    {"npv", "pv", "rate, value", "rate, values", 0, 1},
    {"irr", "vo", "value, guess", "values, guess", 0, 0},
    {"mirr", "vpp", "value, finance_rate, reinvest_rate", "values, finance_rate, reinvest_rate", 0, 0},
    {"xnpv", "pvd", "rate, value, day", "rate, values, dates", 1, 1},
    {"xirr", "vdo", "value, day, guess", "values, dates, guess", 1, 0},
    /* The rows' rates in the aggregate's input order. */
    {"fvschedule", "pv", "principal, rate", "principal, schedule", 0, 0},
};
const size_t zfsql_aggregate_count = sizeof zfsql_aggregates / sizeof zfsql_aggregates[0];

const zfsql_aggregate *zfsql_aggregate_find(const char *name) {
  for (size_t i = 0; i < zfsql_aggregate_count; i++) {
    if (same_name(zfsql_aggregates[i].name, name)) return &zfsql_aggregates[i];
  }
  return NULL;
}

int zfsql_aggregate_max_args(const zfsql_aggregate *a) { return (int)strlen(a->roles); }

int zfsql_aggregate_min_args(const zfsql_aggregate *a) {
  int n = 0;
  for (const char *r = a->roles; *r != '\0'; r++) n += *r != 'o';
  return n;
}

/* The most rows a state keeps: the library's limit, less npv's leading 0. */
static size_t limit_of(const zfsql_aggregate *a) {
  return (int)(a - zfsql_aggregates) == AGG_NPV ? ZF_MAX_FLOWS - 1 : ZF_MAX_FLOWS;
}

/* Room for one more row at the end, moving the rows to the front first when
 * dropped rows left room there. */
static int make_room(zfsql_state *s, const zfsql_memory *m) {
  if (s->start + s->count < s->capacity) return 0;
  if (s->start > 0) {
    memmove(s->flows, s->flows + s->start, s->count * sizeof(zfsql_flow));
    s->start = 0;
    if (s->count < s->capacity) return 0;
  }
  size_t capacity = s->capacity < 16 ? 16 : s->capacity * 2;
  if (capacity > ZF_MAX_FLOWS) capacity = ZF_MAX_FLOWS;
  zfsql_flow *flows = m->grow(m->context, s->flows, s->count * sizeof(zfsql_flow), capacity * sizeof(zfsql_flow));
  if (flows == NULL) return -1;
  s->flows = flows;
  s->capacity = capacity;
  return 0;
}

/* Parameters are compared as bits: a group gives the same result however
 * its rows were split, and -0.0 is not 0.0 to a rate's sign. */
static void note_params(zfsql_state *s, const double *params, int n) {
  if (s->params_set == 0 && n > 0) {
    for (int i = 0; i < n && i < 2; i++) s->params[i] = params[i];
    s->params_set = n < 2 ? n : 2;
  } else if (n != s->params_set || memcmp(s->params, params, (size_t)s->params_set * sizeof(double)) != 0) {
    s->params_differ = 1;
  }
}

/* ---- Sums past a state's rows (npv, xnpv) ---- */

/* 1 / (1 + rate) ^ k: the library's present value of 1 due in k periods. */
static double discount(double rate, double k) { return k == 0 ? 1 : zf_pv(rate, k, 0, -1, ZF_WHEN_END); }

/* The spreadsheet's npv of rows (the first one period out), in pieces of at
 * most ZF_MAX_FLOWS - 1 rows: one piece is the library's npv after a 0. */
static double npv_of(double rate, const zfsql_flow *rows, size_t n, double *values) {
  double total = 0;
  for (size_t done = 0; done < n;) {
    size_t k = n - done < ZF_MAX_FLOWS - 1 ? n - done : ZF_MAX_FLOWS - 1;
    values[0] = 0;
    for (size_t i = 0; i < k; i++) values[i + 1] = rows[done + i].value;
    double part = zf_npv(rate, values, k + 1);
    total = done == 0 ? part : total + part * discount(rate, (double)done);
    done += k;
  }
  return total;
}

/* The value at day `base` (on or before every row's) of rows, in pieces:
 * each the library's xnpv after a 0 on day base. */
static double xnpv_at(double rate, const zfsql_flow *rows, size_t n, long long base, double *values, long long *days) {
  double total = 0;
  for (size_t done = 0; done < n;) {
    size_t k = n - done < ZF_MAX_FLOWS - 1 ? n - done : ZF_MAX_FLOWS - 1;
    values[0] = 0;
    days[0] = base;
    for (size_t i = 0; i < k; i++) {
      values[i + 1] = rows[done + i].value;
      days[i + 1] = rows[done + i].day;
    }
    total += zf_xnpv(rate, values, days, k + 1);
    done += k;
  }
  return total;
}

/* A value at day `from` as a value at the earlier day `to`. */
static double rebase(double rate, double sum, long long from, long long to) {
  if (from == to) return sum;
  const double values[2] = {0, sum};
  const long long days[2] = {to, from};
  return zf_xnpv(rate, values, days, 2);
}

static long long earliest(const zfsql_flow *rows, size_t n, long long day) {
  for (size_t i = 0; i < n; i++) day = rows[i].day < day ? rows[i].day : day;
  return day;
}

/* Folds the state's rows into its sum, leaving room for as many again. */
static int fold(zfsql_state *s, const zfsql_aggregate *a, const zfsql_memory *m) {
  size_t n = s->count;
  const zfsql_flow *rows = s->flows + s->start;
  size_t room = (n + 1) * (sizeof(double) + sizeof(long long));
  unsigned char *memory = m->grow(m->context, NULL, 0, room);
  if (memory == NULL) return -1;
  double *values = (double *)memory;
  long long *days = (long long *)(values + n + 1);
  double rate = s->params[0];
  if ((int)(a - zfsql_aggregates) == AGG_NPV) {
    double part = npv_of(rate, rows, n, values);
    s->sum = s->folded ? s->sum + part * discount(rate, s->folded_count) : part;
    s->folded_count += (double)n;
  } else {
    long long base = earliest(rows, n, s->folded ? s->base : rows[0].day);
    double before = s->folded ? rebase(rate, s->sum, s->base, base) : 0;
    s->sum = before + xnpv_at(rate, rows, n, base, values, days);
    s->base = base;
  }
  s->folded = 1;
  s->start = 0;
  s->count = 0;
  if (m->release != NULL) m->release(m->context, memory);
  return 0;
}

int zfsql_state_add(zfsql_state *s, const zfsql_aggregate *a, double value, long long day, const double *params,
                    int n_params, const zfsql_memory *m) {
  if (s->overflow) return 0;
  if (s->count >= limit_of(a)) {
    if (!a->streams) {
      s->overflow = 1;
      return 0;
    }
    if (fold(s, a, m) != 0) return -1;
  }
  if (make_room(s, m) != 0) return -1;
  s->aggregate = (int)(a - zfsql_aggregates) + 1;
  note_params(s, params, n_params);
  zfsql_flow *f = &s->flows[s->start + s->count];
  f->value = value;
  f->day = day;
  s->count++;
  return 0;
}

void zfsql_state_drop_oldest(zfsql_state *s) {
  if (s->folded) s->overflow = 1;
  if (s->count == 0) return;
  s->start++;
  s->count--;
  if (s->count == 0) s->start = 0;
}

static int append(zfsql_state *a, const zfsql_state *b, const zfsql_memory *m) {
  if (a->start > 0) {
    memmove(a->flows, a->flows + a->start, a->count * sizeof(zfsql_flow));
    a->start = 0;
  }
  size_t need = a->count + b->count;
  if (need > a->capacity) {
    zfsql_flow *flows = m->grow(m->context, a->flows, a->count * sizeof(zfsql_flow), need * sizeof(zfsql_flow));
    if (flows == NULL) return -1;
    a->flows = flows;
    a->capacity = need;
  }
  if (b->count > 0) memcpy(a->flows + a->count, b->flows + b->start, b->count * sizeof(zfsql_flow));
  a->count = need;
  return 0;
}

int zfsql_state_merge(zfsql_state *a, const zfsql_state *b, const zfsql_memory *m) {
  if (b->aggregate == 0) return 0; /* no row */
  if (a->aggregate == 0) a->aggregate = b->aggregate;
  if (a->aggregate != b->aggregate) return -1;
  const zfsql_aggregate *agg = &zfsql_aggregates[a->aggregate - 1];
  if (b->params_set > 0 || b->params_differ) {
    if (a->params_set == 0 && a->count == 0 && !a->folded && !a->params_differ) {
      memcpy(a->params, b->params, sizeof a->params);
      a->params_set = b->params_set;
    } else {
      note_params(a, b->params, b->params_set);
    }
    a->params_differ |= b->params_differ;
  }
  a->overflow |= b->overflow;
  if (a->overflow) return 0;
  if (!b->folded && a->count + b->count <= limit_of(agg)) return append(a, b, m);
  if (!agg->streams) {
    a->overflow = 1;
    return 0;
  }
  /* a's rows, then b's folded ones, then b's kept ones. */
  if (a->count > 0 && fold(a, agg, m) != 0) return -1;
  if (b->folded) {
    double rate = a->params[0];
    if ((int)(agg - zfsql_aggregates) == AGG_NPV) {
      a->sum = a->folded ? a->sum + b->sum * discount(rate, a->folded_count) : b->sum;
      a->folded_count += b->folded_count;
    } else if (!a->folded) {
      a->sum = b->sum;
      a->base = b->base;
    } else {
      long long base = a->base < b->base ? a->base : b->base;
      a->sum = rebase(rate, a->sum, a->base, base) + rebase(rate, b->sum, b->base, base);
      a->base = base;
    }
    a->folded = 1;
  }
  return append(a, b, m);
}

/* The serialized state: a header of fixed fields, then the rows, in the
 * machine's own byte order (a state only moves between processes of one
 * server). */
enum { HEADER_SIZE = 4 + 8 + 2 * 8 + 5 * 4 + 3 * 8 };
static const unsigned char kMagic[4] = {'Z', 'F', 'S', '2'};

size_t zfsql_state_size(const zfsql_state *s) { return HEADER_SIZE + s->count * sizeof(zfsql_flow); }

void zfsql_state_write(const zfsql_state *s, unsigned char *bytes) {
  uint64_t count = s->count;
  int32_t flags[5] = {s->params_set, s->params_differ, s->overflow, s->folded, s->aggregate};
  int64_t base = s->base;
  memcpy(bytes, kMagic, 4);
  memcpy(bytes + 4, &count, 8);
  memcpy(bytes + 12, s->params, 16);
  memcpy(bytes + 28, flags, 20);
  memcpy(bytes + 48, &s->sum, 8);
  memcpy(bytes + 56, &base, 8);
  memcpy(bytes + 64, &s->folded_count, 8);
  if (s->count > 0) memcpy(bytes + HEADER_SIZE, s->flows + s->start, s->count * sizeof(zfsql_flow));
}

int zfsql_state_read(zfsql_state *s, const unsigned char *bytes, size_t size, const zfsql_memory *m) {
  uint64_t count;
  int32_t flags[5];
  int64_t base;
  memset(s, 0, sizeof *s);
  if (size < HEADER_SIZE || memcmp(bytes, kMagic, 4) != 0) return -1;
  memcpy(&count, bytes + 4, 8);
  if (count > ZF_MAX_FLOWS || size != HEADER_SIZE + count * sizeof(zfsql_flow)) return -1;
  memcpy(s->params, bytes + 12, 16);
  memcpy(flags, bytes + 28, 20);
  if (flags[0] < 0 || flags[0] > 2 || flags[4] < 0 || flags[4] > (int32_t)zfsql_aggregate_count) return -1;
  s->params_set = flags[0];
  s->params_differ = flags[1] != 0;
  s->overflow = flags[2] != 0;
  s->folded = flags[3] != 0;
  s->aggregate = flags[4];
  memcpy(&s->sum, bytes + 48, 8);
  memcpy(&base, bytes + 56, 8);
  s->base = base;
  memcpy(&s->folded_count, bytes + 64, 8);
  if (count > 0) {
    s->flows = m->grow(m->context, NULL, 0, (size_t)count * sizeof(zfsql_flow));
    if (s->flows == NULL) return -1;
    memcpy(s->flows, bytes + HEADER_SIZE, (size_t)count * sizeof(zfsql_flow));
    s->capacity = (size_t)count;
  }
  s->count = (size_t)count;
  return 0;
}

/* Dated rows in one order whatever order they came in: by day, then by
 * value (as bits mapped to a total order), so that the library sees the
 * same arrays however the rows were split between workers. */
static uint64_t order_key(double x) {
  uint64_t b;
  memcpy(&b, &x, sizeof b);
  return (b >> 63) != 0 ? ~b : b | (UINT64_C(1) << 63);
}

static int compare_flows(const void *pa, const void *pb) {
  const zfsql_flow *a = pa;
  const zfsql_flow *b = pb;
  if (a->day != b->day) return a->day < b->day ? -1 : 1;
  uint64_t ka = order_key(a->value);
  uint64_t kb = order_key(b->value);
  return ka < kb ? -1 : ka > kb;
}

/* irr with a guess: of every root, the one nearest the guess (of two as
 * near, the lower), as a spreadsheet's search from the guess means it. */
static double irr_near(const double *values, size_t n, double guess, double *roots) {
  size_t count = 0;
  if (!isfinite(guess)) return NAN;
  if (zf_irr_all(values, n, roots, n, &count) != ZF_OK || count == 0) return NAN;
  double best = roots[0];
  for (size_t i = 1; i < count; i++) {
    if (fabs(roots[i] - guess) < fabs(best - guess)) best = roots[i];
  }
  return best;
}

/* The sum of a state with folded rows. */
static double folded_result(const zfsql_aggregate *a, const zfsql_state *s, double *values, long long *days) {
  const zfsql_flow *rows = s->flows + s->start;
  size_t n = s->count;
  double rate = s->params[0];
  if ((int)(a - zfsql_aggregates) == AGG_NPV) {
    return n == 0 ? s->sum : s->sum + npv_of(rate, rows, n, values) * discount(rate, s->folded_count);
  }
  long long base = earliest(rows, n, s->base);
  return rebase(rate, s->sum, s->base, base) + (n == 0 ? 0 : xnpv_at(rate, rows, n, base, values, days));
}

double zfsql_aggregate_result(const zfsql_aggregate *a, const zfsql_state *s, const zfsql_memory *m) {
  size_t n = s->count;
  if ((n == 0 && !s->folded) || s->overflow || s->params_differ) return NAN;
  int kind = (int)(a - zfsql_aggregates);
  const zfsql_flow *rows = s->flows + s->start;
  /* The dated rows sorted; npv's leading 0 (the flows start one period
   * out), xnpv's day for it, and irr's roots. */
  size_t room = n * sizeof(zfsql_flow) + (n + 1) * (2 * sizeof(double) + sizeof(long long));
  unsigned char *memory = m->grow(m->context, NULL, 0, room);
  if (memory == NULL) return NAN;
  zfsql_flow *sorted = (zfsql_flow *)memory;
  double *values = (double *)(memory + n * sizeof(zfsql_flow));
  long long *days = (long long *)(values + n + 1);
  double *extra = (double *)(days + n + 1);
  double r = NAN;
  if (s->folded) {
    r = folded_result(a, s, values, days);
    if (m->release != NULL) m->release(m->context, memory);
    return isfinite(r) ? r : NAN;
  }
  if (a->dated) {
    memcpy(sorted, rows, n * sizeof(zfsql_flow));
    qsort(sorted, n, sizeof(zfsql_flow), compare_flows);
    rows = sorted;
  }
  for (size_t i = 0; i < n; i++) {
    values[i] = rows[i].value;
    days[i] = rows[i].day;
  }
  switch (kind) {
    case AGG_NPV:
      /* The spreadsheet's npv discounts its first flow once: the library's
       * npv of the flows after a flow of 0 now. */
      r = npv_of(s->params[0], rows, n, values);
      break;
    case AGG_IRR:
      if (s->params_set > 0) {
        r = irr_near(values, n, s->params[0], extra);
      } else if (zf_irr(values, n, &r) != ZF_OK) {
        r = NAN;
      }
      break;
    case AGG_MIRR:
      /* The spreadsheet's MIRR (sheet.h), its powers in double-double. */
      if (zf_sheet_mirr(values, n, s->params[0], s->params[1], &r) != ZF_SHEET_OK) r = NAN;
      break;
    case AGG_XNPV:
      r = zf_xnpv(s->params[0], values, days, n);
      break;
    case AGG_XIRR:
      /* The spreadsheet's guess when none is given. */
      if (zf_xirr(values, days, n, s->params_set > 0 ? s->params[0] : 0.1, &r) != ZF_OK) r = NAN;
      break;
    case AGG_FVSCHEDULE:
      if (zf_sheet_fvschedule(s->params[0], values, n, &r) != ZF_SHEET_OK) r = NAN;
      break;
    default:
      break;
  }
  if (m->release != NULL) m->release(m->context, memory);
  return isfinite(r) ? r : NAN;
}

/* ---- Days ------------------------------------------------------------------- */

/* The Julian day numbers of 1970-01-01, 0000-01-01 and 9999-12-31. */
#define JULIAN_1970 2440588
#define JULIAN_0000 1721060
#define JULIAN_9999 5373484

/* Days from 1970-01-01 to a proleptic Gregorian date (the era arithmetic of
 * the civil calendar: 400-year cycles of 146097 days). */
static long long days_from_civil(long long y, long long m, long long d) {
  y -= m <= 2;
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int zfsql_day_of_text(const char *text, size_t length, long long *day) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (length != 10 || text[4] != '-' || text[7] != '-') return -1;
  int digits[8];
  int k = 0;
  for (size_t i = 0; i < 10; i++) {
    if (i == 4 || i == 7) continue;
    if (text[i] < '0' || text[i] > '9') return -1;
    digits[k++] = text[i] - '0';
  }
  int y = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
  int m = digits[4] * 10 + digits[5];
  int d = digits[6] * 10 + digits[7];
  if (m < 1 || m > 12 || d < 1) return -1;
  int leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kDays[m - 1] + (m == 2 && leap)) return -1;
  *day = days_from_civil(y, m, d) + JULIAN_1970;
  return 0;
}

int zfsql_text_of_day(long long day, char *text) {
  /* The civil date of a day count from 1970-01-01 (the inverse of
   * days_from_civil). */
  if (day < JULIAN_0000 || day > JULIAN_9999) return -1;
  long long z = day - JULIAN_1970 + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  long long d = doy - (153 * mp + 2) / 5 + 1;
  long long m = mp < 10 ? mp + 3 : mp - 9;
  long long y = yoe + era * 400 + (m <= 2);
  const long long parts[3] = {y, m, d};
  const int widths[3] = {4, 2, 2};
  char *out = text;
  for (int p = 0; p < 3; p++) {
    long long v = parts[p];
    for (int k = widths[p] - 1; k >= 0; k--) {
      out[k] = (char)('0' + v % 10);
      v /= 10;
    }
    out += widths[p];
    if (p < 2) *out++ = '-';
  }
  *out = '\0';
  return 0;
}

int zfsql_day_of_julian(double julian, long long *day) {
  if (!(fabs(julian) <= 1e15)) return -1;
  *day = (long long)floor(julian + 0.5);
  return 0;
}
