/*
 * The finance functions as the PostgreSQL extension zelkora_finance (the
 * install script, which the build writes from the tables, declares them):
 *
 *   CREATE EXTENSION zelkora_finance;
 *   SELECT pmt(0.05 / 12, 360, 200000);          -- -1073.643246024278
 *   SELECT portfolio, xirr(amount, day) FROM flows GROUP BY portfolio;
 *
 * Each SQL function is a row of the tables in sql/common/zelkora_sql.c;
 * the build writes the install script and the list of C symbols
 * (zelkora_finance_symbols.h) from them (install_script.c). The scalars
 * are STRICT: PostgreSQL answers NULL for a NULL argument without calling
 * them. The aggregates keep
 * a group's rows in a zfsql_state in the aggregate's memory context; their
 * combine, serialize and deserialize functions let a parallel plan build
 * partial states in workers and merge them in the leader, and the result
 * does not depend on how the rows were split (see zfsql_aggregate_result).
 * Each aggregate also takes its list as arrays (call_over_arrays).
 */
/* The server's headers need postgres.h first. */
// clang-format off
#include "postgres.h"
#include "fmgr.h"
#include "catalog/pg_type_d.h"
#include "utils/array.h"
#include "utils/date.h"
// clang-format on

#include <math.h>
#include <string.h>

#include "zelkora_sql.h"

PG_MODULE_MAGIC;

/* The table row named `name`, looked up once per call site. */
static const zfsql_scalar *scalar_of(FunctionCallInfo fcinfo, const char *name) {
  const zfsql_scalar *f = fcinfo->flinfo->fn_extra;
  if (f == NULL) {
    f = zfsql_scalar_find(name);
    if (f == NULL) elog(ERROR, "zelkora_finance: no function %s", name);
    fcinfo->flinfo->fn_extra = (void *)f;
  }
  return f;
}

static Datum call_scalar(FunctionCallInfo fcinfo, const char *name) {
  const zfsql_scalar *f = scalar_of(fcinfo, name);
  double args[ZFSQL_MAX_ARGS];
  int n = PG_NARGS();
  if (n > ZFSQL_MAX_ARGS) elog(ERROR, "zelkora_finance: %s takes at most %d arguments", name, ZFSQL_MAX_ARGS);
  for (int i = 0; i < n; i++) {
    if (zfsql_scalar_takes_date(f, i)) {
      DateADT date = PG_GETARG_DATEADT(i);
      if (DATE_NOT_FINITE(date)) PG_RETURN_NULL();
      args[i] = (double)date + ZFSQL_JULIAN_2000;
    } else if (zfsql_scalar_takes_logical(f, i)) {
      args[i] = PG_GETARG_BOOL(i) ? 1 : 0;
    } else {
      args[i] = PG_GETARG_FLOAT8(i);
    }
  }
  double r = zfsql_scalar_call(f, args, n);
  if (isnan(r)) PG_RETURN_NULL();
  /* A date's Julian day number is a serial of 0 .. 2958465 moved: it fits. */
  if (f->returns_date) PG_RETURN_DATEADT((DateADT)(r - ZFSQL_JULIAN_2000));
  PG_RETURN_FLOAT8(r);
}

#define ZFSQL_SCALAR(name)             \
  PG_FUNCTION_INFO_V1(zelkora_##name); \
  Datum zelkora_##name(PG_FUNCTION_ARGS) { return call_scalar(fcinfo, #name); }

/* ---- Aggregates ------------------------------------------------------------ */

/* Memory from `context` (a MemoryContext); repalloc keeps a chunk in the
 * context it came from. */
static void *grow(void *context, void *old, size_t keep, size_t bytes) {
  (void)keep;
  if (old == NULL) return MemoryContextAlloc((MemoryContext)context, bytes);
  return repalloc(old, bytes);
}

static void release(void *context, void *p) {
  (void)context;
  pfree(p);
}

static const zfsql_aggregate *aggregate_of(FunctionCallInfo fcinfo, const char *name) {
  const zfsql_aggregate *a = fcinfo->flinfo->fn_extra;
  if (a == NULL) {
    a = zfsql_aggregate_find(name);
    if (a == NULL) elog(ERROR, "zelkora_finance: no aggregate %s", name);
    fcinfo->flinfo->fn_extra = (void *)a;
  }
  return a;
}

static MemoryContext aggregate_context(FunctionCallInfo fcinfo, const char *name) {
  MemoryContext context;
  if (!AggCheckCallContext(fcinfo, &context)) elog(ERROR, "zelkora_finance: %s called outside an aggregate", name);
  return context;
}

/* One row into the state (argument 0; NULL before the group's first row).
 * A row with a NULL argument is skipped, as sum() skips it. */
static Datum step(FunctionCallInfo fcinfo, const char *name) {
  const zfsql_aggregate *a = aggregate_of(fcinfo, name);
  MemoryContext context = aggregate_context(fcinfo, name);
  zfsql_state *s = PG_ARGISNULL(0) ? NULL : (zfsql_state *)PG_GETARG_POINTER(0);
  int argc = PG_NARGS() - 1;
  double value = 0;
  long long day = 0;
  double params[2];
  int n_params = 0;
  int bad_day = 0;
  for (int i = 1; i <= argc; i++) {
    if (PG_ARGISNULL(i)) {
      if (s == NULL) PG_RETURN_NULL();
      PG_RETURN_POINTER(s);
    }
  }
  for (int i = 0; i < argc && a->roles[i] != '\0'; i++) {
    switch (a->roles[i]) {
      case 'v':
        value = PG_GETARG_FLOAT8(i + 1);
        break;
      case 'd': {
        DateADT date = PG_GETARG_DATEADT(i + 1);
        /* -infinity and infinity are no day: the group's result is NULL. */
        bad_day |= DATE_NOT_FINITE(date);
        day = (long long)date + ZFSQL_JULIAN_2000;
        break;
      }
      default:
        if (n_params < 2) params[n_params++] = PG_GETARG_FLOAT8(i + 1);
        break;
    }
  }
  if (s == NULL) s = MemoryContextAllocZero(context, sizeof(zfsql_state));
  if (bad_day) s->overflow = 1;
  const zfsql_memory memory = {grow, release, context};
  if (zfsql_state_add(s, a, value, day, params, n_params, &memory) != 0)
    ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory")));
  PG_RETURN_POINTER(s);
}

/* STRICT: a group without rows gives NULL before this is called. */
static Datum finish(FunctionCallInfo fcinfo, const char *name) {
  const zfsql_aggregate *a = aggregate_of(fcinfo, name);
  const zfsql_state *s = (const zfsql_state *)PG_GETARG_POINTER(0);
  const zfsql_memory memory = {grow, release, CurrentMemoryContext};
  double r = zfsql_aggregate_result(a, s, &memory);
  if (isnan(r)) PG_RETURN_NULL();
  PG_RETURN_FLOAT8(r);
}

#define ZFSQL_AGGREGATE(name)                                                   \
  PG_FUNCTION_INFO_V1(zelkora_##name##_step);                                   \
  Datum zelkora_##name##_step(PG_FUNCTION_ARGS) { return step(fcinfo, #name); } \
  PG_FUNCTION_INFO_V1(zelkora_##name##_final);                                  \
  Datum zelkora_##name##_final(PG_FUNCTION_ARGS) { return finish(fcinfo, #name); }

/* The aggregates over arrays: npv(rate, values float8[]), xirr(values,
 * dates date[]), fvschedule(principal, schedule float8[]) ...: the arrays'
 * elements, in their order, as the aggregate's rows, through the same state
 * and result, so an array gives what the same rows give. A NULL element is a
 * row skipped; arrays of different lengths are an error. STRICT. */
static Datum call_over_arrays(FunctionCallInfo fcinfo, const char *name) {
  const zfsql_aggregate *a = aggregate_of(fcinfo, name);
  int argc = PG_NARGS();
  Datum *values = NULL, *days = NULL;
  bool *value_nulls = NULL, *day_nulls = NULL;
  int n_values = 0, n_days = -1;
  double params[2];
  int n_params = 0;
  for (int i = 0; i < argc && a->roles[i] != '\0'; i++) {
    switch (a->roles[i]) {
      case 'v':
        deconstruct_array(PG_GETARG_ARRAYTYPE_P(i), FLOAT8OID, sizeof(float8), FLOAT8PASSBYVAL, TYPALIGN_DOUBLE,
                          &values, &value_nulls, &n_values);
        break;
      case 'd':
        deconstruct_array(PG_GETARG_ARRAYTYPE_P(i), DATEOID, sizeof(DateADT), true, TYPALIGN_INT, &days, &day_nulls,
                          &n_days);
        break;
      default:
        if (n_params < 2) params[n_params++] = PG_GETARG_FLOAT8(i);
        break;
    }
  }
  if (n_days >= 0 && n_days != n_values)
    ereport(ERROR, (errcode(ERRCODE_ARRAY_SUBSCRIPT_ERROR),
                    errmsg("zelkora_finance: %s: %d values and %d dates", name, n_values, n_days)));
  zfsql_state s;
  memset(&s, 0, sizeof s);
  const zfsql_memory memory = {grow, release, CurrentMemoryContext};
  for (int k = 0; k < n_values; k++) {
    if (value_nulls[k] || (days != NULL && day_nulls[k])) continue;
    long long day = 0;
    if (days != NULL) {
      DateADT date = DatumGetDateADT(days[k]);
      if (DATE_NOT_FINITE(date)) s.overflow = 1;
      day = (long long)date + ZFSQL_JULIAN_2000;
    }
    if (zfsql_state_add(&s, a, DatumGetFloat8(values[k]), day, params, n_params, &memory) != 0)
      ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory")));
  }
  double r = zfsql_aggregate_result(a, &s, &memory);
  if (isnan(r)) PG_RETURN_NULL();
  PG_RETURN_FLOAT8(r);
}

#define ZFSQL_OVER_ARRAYS(name)                 \
  PG_FUNCTION_INFO_V1(zelkora_##name##_arrays); \
  Datum zelkora_##name##_arrays(PG_FUNCTION_ARGS) { return call_over_arrays(fcinfo, #name); }

/* A C function for each row of the tables, as the install script names it:
 * ZFSQL_SCALAR(pv), ZFSQL_AGGREGATE(npv), ZFSQL_OVER_ARRAYS(npv), ... */
#include "zelkora_finance_symbols.h"

/* Two partial states into the first (in the aggregate's context), the
 * second's rows after the first's. Not STRICT: either may be NULL. */
PG_FUNCTION_INFO_V1(zelkora_combine);
Datum zelkora_combine(PG_FUNCTION_ARGS) {
  MemoryContext context = aggregate_context(fcinfo, "zelkora_combine");
  zfsql_state *a = PG_ARGISNULL(0) ? NULL : (zfsql_state *)PG_GETARG_POINTER(0);
  const zfsql_state *b = PG_ARGISNULL(1) ? NULL : (const zfsql_state *)PG_GETARG_POINTER(1);
  if (b == NULL) {
    if (a == NULL) PG_RETURN_NULL();
    PG_RETURN_POINTER(a);
  }
  if (a == NULL) a = MemoryContextAllocZero(context, sizeof(zfsql_state));
  const zfsql_memory memory = {grow, release, context};
  if (zfsql_state_merge(a, b, &memory) != 0)
    ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory or states of two aggregates")));
  PG_RETURN_POINTER(a);
}

PG_FUNCTION_INFO_V1(zelkora_serialize);
Datum zelkora_serialize(PG_FUNCTION_ARGS) {
  (void)aggregate_context(fcinfo, "zelkora_serialize");
  const zfsql_state *s = (const zfsql_state *)PG_GETARG_POINTER(0);
  size_t size = zfsql_state_size(s);
  bytea *out = palloc(VARHDRSZ + size);
  SET_VARSIZE(out, VARHDRSZ + size);
  zfsql_state_write(s, (unsigned char *)VARDATA(out));
  PG_RETURN_BYTEA_P(out);
}

/* The state in the current (per-row) memory context: the combine function
 * copies what it keeps into the aggregate's. */
PG_FUNCTION_INFO_V1(zelkora_deserialize);
Datum zelkora_deserialize(PG_FUNCTION_ARGS) {
  (void)aggregate_context(fcinfo, "zelkora_deserialize");
  bytea *in = PG_GETARG_BYTEA_PP(0);
  zfsql_state *s = palloc0(sizeof(zfsql_state));
  const zfsql_memory memory = {grow, release, CurrentMemoryContext};
  if (zfsql_state_read(s, (const unsigned char *)VARDATA_ANY(in), VARSIZE_ANY_EXHDR(in), &memory) != 0)
    ereport(ERROR, (errcode(ERRCODE_DATA_CORRUPTED), errmsg("zelkora_finance: not an aggregate state")));
  PG_RETURN_POINTER(s);
}
