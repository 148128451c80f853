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

-- The spreadsheet's other financial functions (see docs/sheet.md for each);
-- dates are dates, a result the spreadsheet gives as an error value is NULL.

-- Day counts and coupon dates: basis 0 US 30/360, 1 actual/actual, 2 actual/360, 3 actual/365, 4 European 30/360.
CREATE FUNCTION yearfrac(start_date date, end_date date, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_yearfrac' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION coupdaybs(settlement date, maturity date, frequency float8, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_coupdaybs' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION coupdays(settlement date, maturity date, frequency float8, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_coupdays' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION coupdaysnc(settlement date, maturity date, frequency float8, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_coupdaysnc' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION coupncd(settlement date, maturity date, frequency float8, basis float8 DEFAULT 0)
RETURNS date AS 'MODULE_PATHNAME', 'zelkora_coupncd' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION coupnum(settlement date, maturity date, frequency float8, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_coupnum' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION couppcd(settlement date, maturity date, frequency float8, basis float8 DEFAULT 0)
RETURNS date AS 'MODULE_PATHNAME', 'zelkora_couppcd' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- Coupon bonds: prices per 100 of face.
CREATE FUNCTION price(settlement date, maturity date, rate float8, yld float8, redemption float8, frequency float8,
                      basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_price' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION yield(settlement date, maturity date, rate float8, pr float8, redemption float8, frequency float8,
                      basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_yield' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION duration(settlement date, maturity date, coupon float8, yld float8, frequency float8,
                         basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_duration' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION mduration(settlement date, maturity date, coupon float8, yld float8, frequency float8,
                          basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_mduration' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION accrint(issue date, first_interest date, settlement date, rate float8, par float8, frequency float8,
                        basis float8 DEFAULT 0, calc_method boolean DEFAULT true)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_accrint' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION accrintm(issue date, settlement date, rate float8, par float8, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_accrintm' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION oddfprice(settlement date, maturity date, issue date, first_coupon date, rate float8, yld float8,
                          redemption float8, frequency float8, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_oddfprice' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION oddfyield(settlement date, maturity date, issue date, first_coupon date, rate float8, pr float8,
                          redemption float8, frequency float8, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_oddfyield' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION oddlprice(settlement date, maturity date, last_interest date, rate float8, yld float8, redemption float8,
                          frequency float8, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_oddlprice' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION oddlyield(settlement date, maturity date, last_interest date, rate float8, pr float8, redemption float8,
                          frequency float8, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_oddlyield' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- Discount securities and Treasury bills.
CREATE FUNCTION disc(settlement date, maturity date, pr float8, redemption float8, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_disc' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION intrate(settlement date, maturity date, investment float8, redemption float8, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_intrate' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION received(settlement date, maturity date, investment float8, discount float8, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_received' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION pricedisc(settlement date, maturity date, discount float8, redemption float8, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_pricedisc' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION yielddisc(settlement date, maturity date, pr float8, redemption float8, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_yielddisc' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION pricemat(settlement date, maturity date, issue date, rate float8, yld float8, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_pricemat' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION yieldmat(settlement date, maturity date, issue date, rate float8, pr float8, basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_yieldmat' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION tbilleq(settlement date, maturity date, discount float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_tbilleq' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION tbillprice(settlement date, maturity date, discount float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_tbillprice' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION tbillyield(settlement date, maturity date, pr float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_tbillyield' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- Depreciation.
CREATE FUNCTION sln(cost float8, salvage float8, life float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_sln' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION syd(cost float8, salvage float8, life float8, per float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_syd' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION db(cost float8, salvage float8, life float8, period float8, month float8 DEFAULT 12)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_db' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ddb(cost float8, salvage float8, life float8, period float8, factor float8 DEFAULT 2)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_ddb' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION vdb(cost float8, salvage float8, life float8, start_period float8, end_period float8,
                    factor float8 DEFAULT 2, no_switch boolean DEFAULT false)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_vdb' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION amorlinc(cost float8, date_purchased date, first_period date, salvage float8, period float8, rate float8,
                         basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_amorlinc' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION amordegrc(cost float8, date_purchased date, first_period date, salvage float8, period float8, rate float8,
                          basis float8 DEFAULT 0)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_amordegrc' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- Time value and rates.
CREATE FUNCTION cumipmt(rate float8, nper float8, pv float8, start_period float8, end_period float8, type float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_cumipmt' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION cumprinc(rate float8, nper float8, pv float8, start_period float8, end_period float8, type float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_cumprinc' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ispmt(rate float8, per float8, nper float8, pv float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_ispmt' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION pduration(rate float8, pv float8, fv float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_pduration' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION rri(nper float8, pv float8, fv float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_rri' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION effect(nominal_rate float8, npery float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_effect' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION nominal(effect_rate float8, npery float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_nominal' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION dollarde(fractional_dollar float8, fraction float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_dollarde' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION dollarfr(decimal_dollar float8, fraction float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_dollarfr' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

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

-- fvschedule(principal, rate ORDER BY ...): principal times 1 + each row's
-- rate, in the aggregate's input order.
CREATE FUNCTION zelkora_fvschedule_step(internal, float8, float8) RETURNS internal
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE PARALLEL SAFE;
CREATE FUNCTION zelkora_fvschedule_final(internal) RETURNS float8
AS 'MODULE_PATHNAME' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE AGGREGATE fvschedule(principal float8, rate float8) (
  SFUNC = zelkora_fvschedule_step, STYPE = internal, SSPACE = 256, FINALFUNC = zelkora_fvschedule_final,
  COMBINEFUNC = zelkora_combine, SERIALFUNC = zelkora_serialize, DESERIALFUNC = zelkora_deserialize,
  PARALLEL = SAFE);

-- The same aggregates over arrays, the elements in their order as the rows
-- (a NULL element skipped): npv(0.1, ARRAY[-10000, 3000, 4200, 6800]).
CREATE FUNCTION npv(rate float8, "values" float8[])
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_npv_arrays' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION irr("values" float8[])
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_irr_arrays' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION irr("values" float8[], guess float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_irr_arrays' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION mirr("values" float8[], finance_rate float8, reinvest_rate float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_mirr_arrays' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION xnpv(rate float8, "values" float8[], dates date[])
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_xnpv_arrays' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION xirr("values" float8[], dates date[])
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_xirr_arrays' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION xirr("values" float8[], dates date[], guess float8)
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_xirr_arrays' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION fvschedule(principal float8, schedule float8[])
RETURNS float8 AS 'MODULE_PATHNAME', 'zelkora_fvschedule_arrays' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
