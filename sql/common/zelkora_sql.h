/*
 * What the SQLite extension and the PostgreSQL module share: the table of
 * SQL functions over the typed library (numbers.h, sheet.h), and the state of an
 * aggregate over cash flows. Nothing here knows an engine; each engine
 * passes its own allocator and reads its own argument types.
 *
 * A function is a row of a table (zfsql_scalars, zfsql_aggregates): its SQL
 * name, its arguments' names, how many arguments it takes, the defaults of
 * the optional ones and one evaluator. SQLite's extension registers every
 * row, and the build writes PostgreSQL's install script and its module's C
 * symbols from the rows (sql/postgresql/install_script.c), so a new
 * function is one row here.
 */
#ifndef ZELKORA_SQL_H
#define ZELKORA_SQL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The most SQL arguments a scalar takes (ODDFPRICE's nine). */
#define ZFSQL_MAX_ARGS 9

/* A scalar over doubles: `evaluate` gets all max_args arguments (the missing
 * ones set to their defaults) and returns the result, or NaN where the SQL
 * function returns NULL (the spreadsheet's error values, and any result
 * that is not finite). `kinds` says what each argument is in SQL, one letter
 * a position (null: all numbers):
 *   d  a date: an engine passes its Julian day number (2000-01-01 is
 *      2451545, which a double holds exactly), and zfsql_scalar_call hands
 *      evaluate the spreadsheet's serial day number (days since 1899-12-30);
 *   b  a truth value (PostgreSQL boolean, SQLite a number): 1 or 0;
 *   anything else a number.
 * A row with returns_date gives a serial day number from evaluate, and
 * zfsql_scalar_call turns it into a Julian day number for the engine. */
typedef struct zfsql_scalar {
  const char *name;
  const char *args; /* the SQL arguments' names, all max_args of them: "rate, nper, pmt, fv, type" */
  int min_args;
  int max_args;
  double defaults[ZFSQL_MAX_ARGS]; /* by argument position; only those from min_args on are read */
  double (*evaluate)(const double *args);
  const char *kinds;
  int returns_date;
} zfsql_scalar;

/* Whether argument i (from 0) of f is a date, or a truth value. */
int zfsql_scalar_takes_date(const zfsql_scalar *f, int i);
int zfsql_scalar_takes_logical(const zfsql_scalar *f, int i);

/* The Julian day number of 2000-01-01, PostgreSQL's day 0. */
#define ZFSQL_JULIAN_2000 2451545
/* The Julian day number of 1899-12-30, the spreadsheet's serial day 0. */
#define ZFSQL_JULIAN_SERIAL_0 2415019

extern const zfsql_scalar zfsql_scalars[];
extern const size_t zfsql_scalar_count;

/* The row named `name` (ASCII, case-insensitive), or null. */
const zfsql_scalar *zfsql_scalar_find(const char *name);

/* f's result for n arguments (min_args <= n <= max_args), the rest set to
 * their defaults, dates as Julian day numbers: a finite double (a Julian day
 * number for a row that returns a date), or NaN for NULL. */
double zfsql_scalar_call(const zfsql_scalar *f, const double *args, int n);

/* ---- Aggregates over cash flows ----------------------------------------- */

/* What each SQL argument of an aggregate is, one letter a position:
 *   v  the flow's value          d  the flow's day (an integer day number)
 *   p  a parameter of the group (a rate, a guess): the same in every row
 *   o  an optional parameter: the SQL function has one form with it and one
 *      without it */
typedef struct zfsql_aggregate {
  const char *name;
  const char *roles;
  const char *args;       /* the SQL arguments' names, one a role: "rate, value" */
  const char *array_args; /* the same for the form over arrays: "rate, values" */
  int dated;              /* xnpv, xirr: the rows are a set, put in day order before the call */
  int streams;            /* npv, xnpv: a sum, which takes any number of rows */
} zfsql_aggregate;

extern const zfsql_aggregate zfsql_aggregates[];
extern const size_t zfsql_aggregate_count;

const zfsql_aggregate *zfsql_aggregate_find(const char *name);

/* The SQL argument counts of an aggregate's forms: its roles with and
 * without its optional parameter. */
int zfsql_aggregate_min_args(const zfsql_aggregate *a);
int zfsql_aggregate_max_args(const zfsql_aggregate *a);

typedef struct zfsql_flow {
  double value;
  long long day;
} zfsql_flow;

/* A group's rows so far. Zeroed memory is the state of an empty group.
 *
 * Rows are kept in their order of arrival (the aggregate's input order),
 * from flows[start] to flows[start + count - 1], at most ZF_MAX_FLOWS of
 * them (16 MB), and the result is the library's for them. A group with more
 * rows gives NULL, except for npv and xnpv, which are sums: when the rows
 * fill a state, they are folded into `sum` (npv: their value one period
 * before the first; xnpv: their value at day `base`, the earliest so far)
 * and the state goes on with room for as many again. Such a sum is not the
 * library's (it takes at most ZF_MAX_FLOWS flows): each fold adds a
 * rounding or two, and its bits depend on where the folds fell.
 *
 * The parameters are those of the first row; a row with other parameters
 * makes the group's result NULL. */
typedef struct zfsql_state {
  int aggregate; /* 1 + the index of the aggregate's row in zfsql_aggregates; 0 before any row */
  zfsql_flow *flows;
  size_t start;
  size_t count;
  size_t capacity;
  double params[2];
  int params_set; /* how many of params hold the first row's */
  int params_differ;
  int overflow; /* more rows than a state keeps, a day no day number holds, a fold undone */
  int folded;   /* rows were folded into sum */
  double sum;
  long long base;      /* xnpv: the day sum is valued at */
  double folded_count; /* npv: how many rows were folded (a double: it may pass 2^32) */
} zfsql_state;

/* Gives memory of `bytes` bytes holding the first `keep` bytes of `old` (old
 * may be null with keep 0), or null when there is none; frees nothing. */
typedef void *(*zfsql_grow)(void *context, void *old, size_t keep, size_t bytes);

/* Where a state's memory comes from, and where working memory goes back
 * (release may be null where the engine frees it by itself). */
typedef struct zfsql_memory {
  zfsql_grow grow;
  void (*release)(void *context, void *p);
  void *context;
} zfsql_memory;

/* Adds one row of aggregate a: its value and day (0 for an aggregate
 * without dates) and its n_params parameters. Returns 0, or -1 when memory
 * ran out (the state is as it was). */
int zfsql_state_add(zfsql_state *s, const zfsql_aggregate *a, double value, long long day, const double *params,
                    int n_params, const zfsql_memory *m);

/* Drops the oldest row (a window's frame moving on); the parameters stay.
 * A state whose oldest rows were folded gives NULL from then on. */
void zfsql_state_drop_oldest(zfsql_state *s);

/* Appends b's rows to a's, as if they had come after a's. 0, or -1 when
 * memory ran out. */
int zfsql_state_merge(zfsql_state *a, const zfsql_state *b, const zfsql_memory *m);

/* The bytes of a state, for an engine that moves states between processes,
 * and back. zfsql_state_read fills s from bytes (its flows from m) and
 * returns 0, or -1 when the bytes are not a state (or memory ran out). */
size_t zfsql_state_size(const zfsql_state *s);
void zfsql_state_write(const zfsql_state *s, unsigned char *bytes);
int zfsql_state_read(zfsql_state *s, const unsigned char *bytes, size_t size, const zfsql_memory *m);

/* The aggregate's result for the group: a finite double, or NaN for NULL
 * (no rows, an error value, parameters that differ between rows). Working
 * memory comes from m and goes back to it; the state is not changed, so a
 * window can ask again. */
double zfsql_aggregate_result(const zfsql_aggregate *a, const zfsql_state *s, const zfsql_memory *m);

/* A day number from a date written YYYY-MM-DD (a proleptic Gregorian date),
 * counted as Julian day numbers are (2000-01-01 is 2451545), so that text and
 * Julian day numbers can be mixed. Returns 0 and sets *day, or -1 for text
 * that is not such a date. */
int zfsql_day_of_text(const char *text, size_t length, long long *day);

/* A Julian day number from a Julian day (julianday('2008-01-01') is
 * 2454466.5, midnight, and is day 2454467): the day the instant falls on.
 * -1 for a NaN, an infinity or a magnitude beyond 10^15. */
int zfsql_day_of_julian(double julian, long long *day);

/* A Julian day number as YYYY-MM-DD and a terminating zero in text (11
 * bytes): the inverse of zfsql_day_of_text. Returns 0, or -1 for a day
 * outside the years 0000 .. 9999. */
int zfsql_text_of_day(long long day, char *text);

#ifdef __cplusplus
}
#endif

#endif /* ZELKORA_SQL_H */
