-- The functions of the zelkora_finance extension (zelkora_finance.c holds
-- their C side). Spreadsheet names, argument orders and defaults; a rate is
-- per period, as a fraction (0.05 is five per cent); type 0 means payments
-- at the end of each period, any other number at the beginning. A result
-- the spreadsheet gives as an error value is NULL.
\echo Use "CREATE EXTENSION zelkora_finance" to load this file. \quit

CREATE FUNCTION pv(rate float8, nper float8, pmt float8, fv float8 DEFAULT 0, type float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_pv' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION fv(rate float8, nper float8, pmt float8, pv float8 DEFAULT 0, type float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_fv' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION pmt(rate float8, nper float8, pv float8, fv float8 DEFAULT 0, type float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_pmt' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION nper(rate float8, pmt float8, pv float8, fv float8 DEFAULT 0, type float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_nper' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION ipmt(rate float8, per float8, nper float8, pv float8, fv float8 DEFAULT 0, type float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_ipmt' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION ppmt(rate float8, per float8, nper float8, pv float8, fv float8 DEFAULT 0, type float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_ppmt' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION rate(nper float8, pmt float8, pv float8, fv float8 DEFAULT 0, type float8 DEFAULT 0,
                     guess float8 DEFAULT 0.1)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_rate' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- The aggregates' state: a group's rows (a million at most; npv and xnpv
-- fold them into a sum then), merged between parallel workers by appending
-- one state's rows to the other's.
CREATE FUNCTION zelkora_combine(internal, internal) RETURNS internal
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE PARALLEL SAFE;
CREATE FUNCTION zelkora_serialize(internal) RETURNS bytea
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION zelkora_deserialize(bytea, internal) RETURNS internal
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- npv(rate, value ORDER BY ...): the spreadsheet's NPV, the first value one
-- period out.
CREATE FUNCTION zelkora_npv_step(internal, float8, float8) RETURNS internal
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE PARALLEL SAFE;
CREATE FUNCTION zelkora_npv_final(internal) RETURNS float8
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE AGGREGATE npv(rate float8, value float8) (
  SFUNC = zelkora_npv_step, STYPE = internal, SSPACE = 256, FINALFUNC = zelkora_npv_final,
  COMBINEFUNC = zelkora_combine, SERIALFUNC = zelkora_serialize, DESERIALFUNC = zelkora_deserialize,
  PARALLEL = SAFE);

-- irr(value [, guess] ORDER BY ...): without a guess the root nearest 0,
-- with one the root nearest it.
CREATE FUNCTION zelkora_irr_step(internal, float8) RETURNS internal
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE PARALLEL SAFE;
CREATE FUNCTION zelkora_irr_step(internal, float8, float8) RETURNS internal
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE PARALLEL SAFE;
CREATE FUNCTION zelkora_irr_final(internal) RETURNS float8
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE AGGREGATE irr(value float8) (
  SFUNC = zelkora_irr_step, STYPE = internal, SSPACE = 256, FINALFUNC = zelkora_irr_final,
  COMBINEFUNC = zelkora_combine, SERIALFUNC = zelkora_serialize, DESERIALFUNC = zelkora_deserialize,
  PARALLEL = SAFE);
CREATE AGGREGATE irr(value float8, guess float8) (
  SFUNC = zelkora_irr_step, STYPE = internal, SSPACE = 256, FINALFUNC = zelkora_irr_final,
  COMBINEFUNC = zelkora_combine, SERIALFUNC = zelkora_serialize, DESERIALFUNC = zelkora_deserialize,
  PARALLEL = SAFE);

-- mirr(value, finance_rate, reinvest_rate ORDER BY ...)
CREATE FUNCTION zelkora_mirr_step(internal, float8, float8, float8) RETURNS internal
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE PARALLEL SAFE;
CREATE FUNCTION zelkora_mirr_final(internal) RETURNS float8
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE AGGREGATE mirr(value float8, finance_rate float8, reinvest_rate float8) (
  SFUNC = zelkora_mirr_step, STYPE = internal, SSPACE = 256, FINALFUNC = zelkora_mirr_final,
  COMBINEFUNC = zelkora_combine, SERIALFUNC = zelkora_serialize, DESERIALFUNC = zelkora_deserialize,
  PARALLEL = SAFE);

-- xnpv(rate, value, date): actual/365 from the group's earliest date; the
-- rows in any order.
CREATE FUNCTION zelkora_xnpv_step(internal, float8, float8, date) RETURNS internal
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE PARALLEL SAFE;
CREATE FUNCTION zelkora_xnpv_final(internal) RETURNS float8
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE AGGREGATE xnpv(rate float8, value float8, day date) (
  SFUNC = zelkora_xnpv_step, STYPE = internal, SSPACE = 256, FINALFUNC = zelkora_xnpv_final,
  COMBINEFUNC = zelkora_combine, SERIALFUNC = zelkora_serialize, DESERIALFUNC = zelkora_deserialize,
  PARALLEL = SAFE);

-- xirr(value, date [, guess]): the guess 0.1 when none is given.
CREATE FUNCTION zelkora_xirr_step(internal, float8, date) RETURNS internal
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE PARALLEL SAFE;
CREATE FUNCTION zelkora_xirr_step(internal, float8, date, float8) RETURNS internal
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE PARALLEL SAFE;
CREATE FUNCTION zelkora_xirr_final(internal) RETURNS float8
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE AGGREGATE xirr(value float8, day date) (
  SFUNC = zelkora_xirr_step, STYPE = internal, SSPACE = 256, FINALFUNC = zelkora_xirr_final,
  COMBINEFUNC = zelkora_combine, SERIALFUNC = zelkora_serialize, DESERIALFUNC = zelkora_deserialize,
  PARALLEL = SAFE);
CREATE AGGREGATE xirr(value float8, day date, guess float8) (
  SFUNC = zelkora_xirr_step, STYPE = internal, SSPACE = 256, FINALFUNC = zelkora_xirr_final,
  COMBINEFUNC = zelkora_combine, SERIALFUNC = zelkora_serialize, DESERIALFUNC = zelkora_deserialize,
  PARALLEL = SAFE);
