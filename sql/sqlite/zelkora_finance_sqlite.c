/*
 * The finance functions as an SQLite loadable extension:
 *
 *   .load libzelkora_finance_sqlite
 *   SELECT pmt(0.05 / 12, 360, 200000);                -- -1073.64324602428
 *   SELECT portfolio, xirr(amount, day) FROM flows GROUP BY portfolio;
 *
 * Every row of the tables in sql/common/zelkora_sql.c is registered under
 * its name for each argument count it takes, deterministic and innocuous
 * (pure functions of their arguments, safe in views, indexes and triggers).
 * The aggregates are window functions too, so they run over an OVER clause's
 * frame as well as over a GROUP BY group.
 *
 * Arguments: NULL gives NULL (an aggregate skips the row, as sum() does);
 * text or a blob where a number goes is an error; a date is text written
 * YYYY-MM-DD or a Julian day number (julianday()'s, the day it falls on); a
 * truth value (ACCRINT's calc_method, VDB's no_switch) a number, 0 for
 * false (TRUE and FALSE are 1 and 0). A function that gives a date (COUPNCD,
 * COUPPCD) gives it as YYYY-MM-DD text.
 */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <stdio.h>

#include "zelkora_sql.h"

enum { ARG_NULL = 0, ARG_OK = 1, ARG_ERROR = -1 };

/* One argument as a number: ARG_OK with *out set, ARG_NULL, or ARG_ERROR
 * with the error set on ctx. */
static int number_of(sqlite3_context *ctx, sqlite3_value *v, const char *name, int position, double *out) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return ARG_NULL;
    case SQLITE_INTEGER:
      *out = (double)sqlite3_value_int64(v);
      return ARG_OK;
    case SQLITE_FLOAT:
      *out = sqlite3_value_double(v);
      return ARG_OK;
    default: {
      char message[96];
      snprintf(message, sizeof message, "%s(): argument %d is not a number", name, position);
      sqlite3_result_error(ctx, message, -1);
      return ARG_ERROR;
    }
  }
}

/* A date argument as a day number; a Julian day no day number holds (NaN,
 * infinity, beyond 10^15) sets *bad, which makes the group's result NULL. */
static int day_of(sqlite3_context *ctx, sqlite3_value *v, const char *name, int position, long long *day, int *bad) {
  *bad = 0;
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return ARG_NULL;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      if (zfsql_day_of_julian(sqlite3_value_double(v), day) != 0) *bad = 1;
      return ARG_OK;
    case SQLITE_TEXT: {
      const char *text = (const char *)sqlite3_value_text(v);
      if (text != NULL && zfsql_day_of_text(text, (size_t)sqlite3_value_bytes(v), day) == 0) return ARG_OK;
      break;
    }
    default:
      break;
  }
  char message[112];
  snprintf(message, sizeof message, "%s(): argument %d is not a date (YYYY-MM-DD or a Julian day number)", name,
           position);
  sqlite3_result_error(ctx, message, -1);
  return ARG_ERROR;
}

static void scalar(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
  const zfsql_scalar *f = sqlite3_user_data(ctx);
  double args[ZFSQL_MAX_ARGS];
  for (int i = 0; i < argc && i < ZFSQL_MAX_ARGS; i++) {
    int got;
    if (zfsql_scalar_takes_date(f, i)) {
      long long day = 0;
      int bad;
      got = day_of(ctx, argv[i], f->name, i + 1, &day, &bad);
      if (got == ARG_OK && bad) got = ARG_NULL;
      args[i] = (double)day;
    } else {
      got = number_of(ctx, argv[i], f->name, i + 1, &args[i]);
    }
    if (got == ARG_ERROR) return;
    if (got == ARG_NULL) {
      sqlite3_result_null(ctx);
      return;
    }
  }
  double r = zfsql_scalar_call(f, args, argc);
  char text[11];
  if (r != r) {
    sqlite3_result_null(ctx);
  } else if (!f->returns_date) {
    sqlite3_result_double(ctx, r);
  } else if (zfsql_text_of_day((long long)r, text) == 0) {
    /* A date as SQLite's date() writes it. */
    sqlite3_result_text(ctx, text, 10, SQLITE_TRANSIENT);
  } else {
    sqlite3_result_null(ctx);
  }
}

/* ---- Aggregates ------------------------------------------------------------ */

static void *grow(void *context, void *old, size_t keep, size_t bytes) {
  (void)context;
  (void)keep;
  return sqlite3_realloc64(old, bytes);
}

static void release(void *context, void *p) {
  (void)context;
  sqlite3_free(p);
}

static const zfsql_memory kMemory = {grow, release, NULL};

/* A row's arguments by the aggregate's roles: ARG_OK, ARG_NULL (a NULL
 * among them: the row is skipped) or ARG_ERROR. */
static int row_of(sqlite3_context *ctx, const zfsql_aggregate *a, int argc, sqlite3_value **argv, double *value,
                  long long *day, double *params, int *n_params, int *bad) {
  *day = 0;
  *n_params = 0;
  *bad = 0;
  int null = 0;
  for (int i = 0; i < argc; i++) {
    int got;
    int bad_day = 0;
    switch (a->roles[i]) {
      case 'v':
        got = number_of(ctx, argv[i], a->name, i + 1, value);
        break;
      case 'd':
        got = day_of(ctx, argv[i], a->name, i + 1, day, &bad_day);
        *bad |= bad_day;
        break;
      default:
        got = number_of(ctx, argv[i], a->name, i + 1, &params[*n_params]);
        (*n_params)++;
        break;
    }
    if (got == ARG_ERROR) return ARG_ERROR;
    null |= got == ARG_NULL;
  }
  return null ? ARG_NULL : ARG_OK;
}

static void step(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
  const zfsql_aggregate *a = sqlite3_user_data(ctx);
  double value = 0;
  double params[2];
  long long day;
  int n_params;
  int bad;
  if (row_of(ctx, a, argc, argv, &value, &day, params, &n_params, &bad) != ARG_OK) return;
  zfsql_state *s = sqlite3_aggregate_context(ctx, (int)sizeof(zfsql_state));
  if (s == NULL) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  if (bad) s->overflow = 1;
  if (zfsql_state_add(s, a, value, day, params, n_params, &kMemory) != 0) sqlite3_result_error_nomem(ctx);
}

/* SQLite removes the rows in the order it added them; a row that step
 * skipped (a NULL among its arguments) was never added. */
static void inverse(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
  const zfsql_aggregate *a = sqlite3_user_data(ctx);
  double value = 0;
  double params[2];
  long long day;
  int n_params;
  int bad;
  if (row_of(ctx, a, argc, argv, &value, &day, params, &n_params, &bad) != ARG_OK) return;
  zfsql_state *s = sqlite3_aggregate_context(ctx, (int)sizeof(zfsql_state));
  if (s != NULL) zfsql_state_drop_oldest(s);
}

static void answer(sqlite3_context *ctx, int final) {
  const zfsql_aggregate *a = sqlite3_user_data(ctx);
  zfsql_state *s = sqlite3_aggregate_context(ctx, 0);
  if (s == NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  double r = zfsql_aggregate_result(a, s, &kMemory);
  if (final) {
    sqlite3_free(s->flows);
    s->flows = NULL;
  }
  if (r != r) {
    sqlite3_result_null(ctx);
  } else {
    sqlite3_result_double(ctx, r);
  }
}

static void value(sqlite3_context *ctx) { answer(ctx, 0); }
static void final(sqlite3_context *ctx) { answer(ctx, 1); }

#ifdef _WIN32
__declspec(dllexport)
#else
__attribute__((visibility("default")))
#endif
    int sqlite3_zelkorafinancesqlite_init(sqlite3 *db, char **error, const sqlite3_api_routines *api) {
  SQLITE_EXTENSION_INIT2(api);
  (void)error;
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  for (size_t i = 0; i < zfsql_scalar_count; i++) {
    const zfsql_scalar *f = &zfsql_scalars[i];
    for (int n = f->min_args; n <= f->max_args; n++) {
      int rc = sqlite3_create_function_v2(db, f->name, n, flags, (void *)f, scalar, NULL, NULL, NULL);
      if (rc != SQLITE_OK) return rc;
    }
  }
  for (size_t i = 0; i < zfsql_aggregate_count; i++) {
    const zfsql_aggregate *a = &zfsql_aggregates[i];
    for (int n = zfsql_aggregate_min_args(a); n <= zfsql_aggregate_max_args(a); n++) {
      int rc = sqlite3_create_window_function(db, a->name, n, flags, (void *)a, step, final, value, inverse, NULL);
      if (rc != SQLITE_OK) return rc;
    }
  }
  return SQLITE_OK;
}
