/*
 * Writes the PostgreSQL extension's install script, and the list of C
 * symbols zelkora_finance.c defines for it, from the tables in
 * sql/common/zelkora_sql.c, so that a function's name, arguments, types and
 * defaults are written once, in its row. The build runs it:
 *
 *   zelkora_pg_install_script zelkora_finance--<version>.sql zelkora_finance_symbols.h
 *
 * Every scalar row becomes a function over float8 (date where its kinds say
 * d, boolean where they say b), its optional arguments with their defaults.
 * Every aggregate row has a form with and one without its optional
 * parameter, if it has one; it becomes a step function and an aggregate for
 * each form, one final function, and a function over arrays for each form.
 * The C symbols are zelkora_finance.c's: zelkora_<name> for a scalar,
 * zelkora_<name>_step, _final and _arrays for an aggregate.
 *
 * Exit status 0, or 1 with a message on stderr for a row the script cannot
 * say (argument names that do not match the row's count or are not plain
 * lower-case SQL names, a default that is not finite) or a file that cannot
 * be written.
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zelkora_sql.h"

/* More than any row has: ZFSQL_MAX_ARGS for a scalar, a role each for an aggregate. */
#define MAX_NAMES 16
#define MAX_NAME 64

typedef struct names {
  int count;
  char name[MAX_NAMES][MAX_NAME];
} names;

/* The files being written: a failure removes them, so that no build takes a
 * half-written file for one it has made. */
static const char *outputs[2];

static void fail(const char *function, const char *what) {
  fprintf(stderr, "zelkora_pg_install_script: %s: %s\n", function, what);
  for (int i = 0; i < 2; i++) {
    if (outputs[i] != NULL) remove(outputs[i]);
  }
  exit(1);
}

/* "rate, nper, pmt" as its names; each [a-z_][a-z0-9_]*, so that quoting one
 * keeps its letters (a name such as values is an SQL keyword and must be
 * quoted). */
static names split(const char *function, const char *list) {
  names n;
  n.count = 0;
  const char *p = list;
  while (*p != '\0') {
    while (*p == ' ') p++;
    size_t length = strcspn(p, ",");
    while (length > 0 && p[length - 1] == ' ') length--;
    if (n.count == MAX_NAMES || length == 0 || length >= MAX_NAME) fail(function, "argument names out of bounds");
    for (size_t i = 0; i < length; i++) {
      char c = p[i];
      int letter = (c >= 'a' && c <= 'z') || c == '_';
      if (!letter && !(i > 0 && c >= '0' && c <= '9')) fail(function, "an argument name not a plain SQL name");
    }
    memcpy(n.name[n.count], p, length);
    n.name[n.count][length] = '\0';
    n.count++;
    p += length;
    while (*p == ' ') p++;
    if (*p == ',') p++;
  }
  return n;
}

/* The shortest text that reads back as x: 0.1, not 0.10000000000000001. */
static void write_number(FILE *out, const char *function, double x) {
  if (!isfinite(x)) fail(function, "a default that is not finite");
  char text[32];
  for (int digits = 1; digits <= 17; digits++) {
    snprintf(text, sizeof text, "%.*g", digits, x);
    if (strtod(text, NULL) == x) break;
  }
  fputs(text, out);
}

static const char *const attributes = "LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE";

static void write_scalar(FILE *out, const zfsql_scalar *f) {
  names n = split(f->name, f->args);
  if (n.count != f->max_args || f->min_args > f->max_args) fail(f->name, "argument names do not match the count");
  fprintf(out, "CREATE FUNCTION %s(", f->name);
  for (int i = 0; i < n.count; i++) {
    int date = zfsql_scalar_takes_date(f, i);
    int logical = zfsql_scalar_takes_logical(f, i);
    fprintf(out, "%s\"%s\" %s", i > 0 ? ", " : "", n.name[i], date ? "date" : logical ? "boolean" : "float8");
    if (i < f->min_args) continue;
    fputs(" DEFAULT ", out);
    if (logical) {
      fputs(f->defaults[i] != 0 ? "true" : "false", out);
    } else if (date) {
      fail(f->name, "a date with a default");
    } else {
      write_number(out, f->name, f->defaults[i]);
    }
  }
  fprintf(out, ")\nRETURNS %s AS 'MODULE_PATHNAME', 'zelkora_%s' %s;\n", f->returns_date ? "date" : "float8", f->name,
          attributes);
}

/* The first `count` of an aggregate's arguments: names and types (a row's
 * value and day as arrays where `arrays`), or types alone where names is null. */
static void write_aggregate_arguments(FILE *out, const zfsql_aggregate *a, const names *n, int count, int arrays) {
  for (int i = 0; i < count; i++) {
    char role = a->roles[i];
    const char *type = role == 'd' ? "date" : "float8";
    if (i > 0) fputs(", ", out);
    if (n != NULL) fprintf(out, "\"%s\" ", n->name[i]);
    fprintf(out, "%s%s", type, arrays && (role == 'v' || role == 'd') ? "[]" : "");
  }
}

static void write_aggregate(FILE *out, const zfsql_aggregate *a) {
  names n = split(a->name, a->args);
  int max = zfsql_aggregate_max_args(a);
  int min = zfsql_aggregate_min_args(a);
  if (n.count != max) fail(a->name, "argument names do not match the roles");
  /* The forms are the roles' prefixes: an optional parameter comes last. */
  for (int i = min; i < max; i++) {
    if (a->roles[i] != 'o') fail(a->name, "an optional parameter before a required one");
  }
  fputc('\n', out);
  for (int count = min; count <= max; count++) {
    fprintf(out, "CREATE FUNCTION zelkora_%s_step(internal, ", a->name);
    write_aggregate_arguments(out, a, NULL, count, 0);
    fputs(") RETURNS internal\nAS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE PARALLEL SAFE;\n", out);
  }
  fprintf(out, "CREATE FUNCTION zelkora_%s_final(internal) RETURNS float8\nAS 'MODULE_PATHNAME' %s;\n", a->name,
          attributes);
  for (int count = min; count <= max; count++) {
    fprintf(out, "CREATE AGGREGATE %s(", a->name);
    write_aggregate_arguments(out, a, &n, count, 0);
    fprintf(out,
            ") (\n"
            "  SFUNC = zelkora_%s_step, STYPE = internal, SSPACE = 256, FINALFUNC = zelkora_%s_final,\n"
            "  COMBINEFUNC = zelkora_combine, SERIALFUNC = zelkora_serialize, DESERIALFUNC = zelkora_deserialize,\n"
            "  PARALLEL = SAFE);\n",
            a->name, a->name);
  }
}

static void write_over_arrays(FILE *out, const zfsql_aggregate *a) {
  names n = split(a->name, a->array_args);
  int max = zfsql_aggregate_max_args(a);
  if (n.count != max) fail(a->name, "array argument names do not match the roles");
  for (int count = zfsql_aggregate_min_args(a); count <= max; count++) {
    fprintf(out, "CREATE FUNCTION %s(", a->name);
    write_aggregate_arguments(out, a, &n, count, 1);
    fprintf(out, ")\nRETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_%s_arrays' %s;\n", a->name, attributes);
  }
}

static const char *const header =
    "-- The functions of the zelkora_finance extension, written by the build\n"
    "-- from the tables in sql/common/zelkora_sql.c (zelkora_finance.c holds\n"
    "-- their C side; docs/sql.md says what each does). Spreadsheet names,\n"
    "-- argument orders and defaults; a rate is per period, as a fraction (0.05\n"
    "-- is five per cent); type 0 means payments at the end of each period, any\n"
    "-- other number at the beginning; dates are dates. A result the\n"
    "-- spreadsheet gives as an error value is NULL.\n"
    "\\echo Use \"CREATE EXTENSION zelkora_finance\" to load this file. \\quit\n\n";

static const char *const aggregate_state =
    "\n-- The aggregates' state: a group's rows (a million at most; npv and xnpv\n"
    "-- fold them into a sum then), merged between parallel workers by appending\n"
    "-- one state's rows to the other's.\n"
    "CREATE FUNCTION zelkora_combine(internal, internal) RETURNS internal\n"
    "AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE PARALLEL SAFE;\n"
    "CREATE FUNCTION zelkora_serialize(internal) RETURNS bytea\n"
    "AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;\n"
    "CREATE FUNCTION zelkora_deserialize(bytea, internal) RETURNS internal\n"
    "AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;\n";

/* One line a C function: ZFSQL_SCALAR(pv), ZFSQL_AGGREGATE(npv) (its step
 * and final functions), ZFSQL_OVER_ARRAYS(npv), macros of zelkora_finance.c. */
static void write_symbols(const char *path) {
  FILE *out = fopen(path, "w");
  if (out == NULL) fail(path, "cannot be written");
  fputs("/* Written by the build (sql/postgresql/install_script.c) from the tables in zelkora_sql.c. */\n", out);
  for (size_t i = 0; i < zfsql_scalar_count; i++) fprintf(out, "ZFSQL_SCALAR(%s)\n", zfsql_scalars[i].name);
  for (size_t i = 0; i < zfsql_aggregate_count; i++) {
    fprintf(out, "ZFSQL_AGGREGATE(%s)\nZFSQL_OVER_ARRAYS(%s)\n", zfsql_aggregates[i].name, zfsql_aggregates[i].name);
  }
  if (ferror(out) || fclose(out) != 0) fail(path, "cannot be written");
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fputs("usage: zelkora_pg_install_script SCRIPT SYMBOLS\n", stderr);
    return 1;
  }
  outputs[0] = argv[1];
  outputs[1] = argv[2];
  FILE *out = fopen(argv[1], "w");
  if (out == NULL) fail(argv[1], "cannot be written");
  fputs(header, out);
  for (size_t i = 0; i < zfsql_scalar_count; i++) write_scalar(out, &zfsql_scalars[i]);
  fputs(aggregate_state, out);
  for (size_t i = 0; i < zfsql_aggregate_count; i++) write_aggregate(out, &zfsql_aggregates[i]);
  fputs(
      "\n-- The aggregates over arrays, the elements in their order as the rows\n"
      "-- (a NULL element skipped): npv(0.1, ARRAY[-10000, 3000, 4200, 6800]).\n",
      out);
  for (size_t i = 0; i < zfsql_aggregate_count; i++) write_over_arrays(out, &zfsql_aggregates[i]);
  if (ferror(out) || fclose(out) != 0) fail(argv[1], "cannot be written");
  write_symbols(argv[2]);
  return 0;
}
