-- The zelkora_finance extension against a real server (run-regress.sh).
-- Expected values: the typed library's documented examples (numbers.h), and
-- for npv the exact sum of v / (1 + rate) ^ t in rational arithmetic
-- (Python's fractions), rounded once. float8 prints as the shortest text
-- that reads back as the same double.
CREATE EXTENSION zelkora_finance;

-- Scalars: spreadsheet argument orders and defaults.
SELECT pmt(0.05 / 12, 360, 200000) AS pmt, fv(0.05 / 12, 10 * 12, -100, -100) AS fv,
       pv(0.05 / 12, 10 * 12, -100, 15692.93) AS pv, nper(0.07 / 12, -150, 8000) AS nper;
SELECT ipmt(0.0824 / 12, 1, 12, 2500) AS ipmt, ppmt(0.0824 / 12, 1, 12, 2500) AS ppmt,
       rate(10, 0, -3500, 10000) AS rate, rate(48, -200, 8000) AS rate_48;
SELECT pmt(rate => 0.05 / 12, nper => 360, pv => 200000, type => 0) = pmt(0.05 / 12, 360, 200000) AS named,
       pmt(0.05, 10, 1000, 0, 1) = pmt(0.05, 10, 1000) / 1.05 AS type_1_is_the_beginning;

-- NULL in, the spreadsheet's error values, and extreme inputs give NULL (or an answer).
SELECT pmt(NULL, 360, 200000) IS NULL AS null_in, ipmt(0.01, 0, 12, 1000) IS NULL AS per_0,
       nper(0.05, -10, 1000) IS NULL AS no_nper, rate(10, 100, 100) IS NULL AS no_rate;
SELECT pmt('NaN', 10, 1000) IS NULL AS nan, pmt('Infinity', 10, 1000) IS NULL AS infinity,
       pmt(1e308, 1e308, 1e308) IS NULL OR pmt(1e308, 1e308, 1e308) < 'Infinity' AS huge,
       rate(1e308, 1, -1) IS NULL OR rate(1e308, 1, -1) < 'Infinity' AS huge_rate;
-- A wrong count or a text argument is an error.
SELECT pmt(0.05, 10);
SELECT pmt('many', 10, 1000);
SELECT pmt('1'::text, 10, 1000);

-- Cash flows, inserted in an order of their own.
CREATE TABLE flows(grp text, t int, v float8, d date);
INSERT INTO flows SELECT * FROM (VALUES
  ('x', 1, -10000, date '2008-01-01'), ('x', 2, 2750, '2008-03-01'), ('x', 3, 4250, '2008-10-30'),
  ('x', 4, 3250, '2009-02-15'), ('x', 5, 2750, '2009-04-01'),
  ('i', 1, -100, NULL), ('i', 2, 39, NULL), ('i', 3, 59, NULL), ('i', 4, 55, NULL), ('i', 5, 20, NULL),
  ('n', 1, -10000, NULL), ('n', 2, 3000, NULL), ('n', 3, 4200, NULL), ('n', 4, 6800, NULL),
  ('m', 1, -4500, NULL), ('m', 2, -800, NULL), ('m', 3, 800, NULL), ('m', 4, 800, NULL), ('m', 5, 600, NULL),
  ('m', 6, 600, NULL), ('m', 7, 800, NULL), ('m', 8, 800, NULL), ('m', 9, 700, NULL), ('m', 10, 3000, NULL),
  ('two', 1, -100, NULL), ('two', 2, 100, NULL), ('two', 3, 0, NULL), ('two', 4, -7, NULL),
  ('one', 1, 100, '2008-01-01'), ('one', 2, 200, '2008-06-01'), ('nul', 1, NULL, '2008-01-01')
) AS f(grp, t, v, d) ORDER BY md5(grp || t);

-- xnpv and xirr need no order: the group's earliest date is the base.
SELECT grp, xnpv(0.09, v, d), xirr(v, d), xirr(v, d, 0.1) FROM flows WHERE d IS NOT NULL GROUP BY grp ORDER BY grp;
-- Two flows on one day are two flows.
SELECT xnpv(0.09, v, d) AS several_a_day FROM
  (SELECT v, d FROM flows WHERE grp = 'x' AND t <> 3 UNION ALL VALUES (4000, date '2008-10-30'), (250, '2008-10-30')) f;
-- npv, irr and mirr take their rows in the aggregate's order.
SELECT npv(0.1, v ORDER BY t) FROM flows WHERE grp = 'n';
SELECT irr(v ORDER BY t), irr(v, 0.5 ORDER BY t) AS irr_guess FROM flows WHERE grp = 'i';
SELECT irr(v ORDER BY t) AS nearest_0, irr(v, -0.6 ORDER BY t) AS nearest_guess FROM flows WHERE grp = 'two';
SELECT mirr(v, 0.08, 0.055 ORDER BY t) FROM flows WHERE grp = 'm';
SELECT t, npv(0.1, v) OVER (ORDER BY t) AS running_npv FROM flows WHERE grp = 'n' ORDER BY t;

-- NULL rows are skipped; an empty group, an error value, a rate that
-- differs between rows or an infinite date give NULL.
SELECT xnpv(0.09, v, d) AS null_rows_skipped FROM
  (SELECT v, d FROM flows WHERE grp = 'x' UNION ALL VALUES (NULL, date '2007-01-01'), (5, NULL)) f;
SELECT npv(0.1, v) IS NULL AS npv, irr(v) IS NULL AS irr, xirr(v, d) IS NULL AS xirr FROM flows WHERE grp = 'none';
SELECT xnpv(0.1, v, d) FILTER (WHERE grp = 'nul') IS NULL AS only_null,
       irr(v) FILTER (WHERE grp = 'one') IS NULL AS one_sign FROM flows;
SELECT xnpv(0.09 + t / 100.0, v, d) IS NULL AS rates_differ,
       xirr(v, CASE WHEN t = 2 THEN 'infinity' ELSE d END) IS NULL AS infinite_date FROM flows WHERE grp = 'x';
SELECT xirr(v, d::text) FROM flows;

-- A million flows in a group: an answer; more, NULL, but for the sums npv
-- and xnpv, which fold a million rows at a time (within a few units in the
-- last place, here of mpmath's sums of 40 digits).
-- (The outflow on the earliest day: one sign change, one root. Flows whose
-- signs change twice in date order take the library's search for several
-- roots, some 20 s for a million.)
SELECT xirr(CASE WHEN i = 3650 THEN -1e6 ELSE 1 END, date '2000-01-01' + i % 3650) IS NOT NULL AS a_million,
       irr(CASE WHEN i = 1 THEN -1e5 ELSE 1 END) IS NOT NULL AS irr_a_million
  FROM generate_series(1, 1000000) AS i;
SELECT irr(CASE WHEN i = 1 THEN -1e5 ELSE 1 END) IS NULL AS irr_more,
       abs(xnpv(0.05, 1, date '2000-01-01' + i % 1000) / 936108.8242860661 - 1) < 1e-14 AS xnpv_more
  FROM generate_series(1, 1000001) AS i;
SELECT abs(npv(1e-6, 1) / 632122.2142815212 - 1) < 1e-14 AS npv_more FROM generate_series(1, 1000005) AS i;

-- Parallel plans: partial states in four workers, merged in the leader,
-- give the serial plan's bits. 3,000 portfolios of 12 monthly flows.
CREATE TABLE portfolio_flows(portfolio int, v float8, d date) WITH (parallel_workers = 4);
INSERT INTO portfolio_flows
  SELECT p, CASE WHEN m = 0 THEN -1000 - p % 97 ELSE 80 + (p * 7 + m * 13) % 31 END,
         date '2020-01-01' + (m * 30 + p % 11)
  FROM generate_series(1, 3000) AS p, generate_series(0, 11) AS m ORDER BY md5(p::text || m);
ANALYZE portfolio_flows;
SET max_parallel_workers_per_gather = 0;
CREATE TEMP TABLE serial AS
  SELECT portfolio, xirr(v, d) AS xirr, xnpv(0.05, v, d) AS xnpv FROM portfolio_flows GROUP BY portfolio;
CREATE TEMP TABLE serial_all AS SELECT xirr(v, d) AS xirr, xnpv(0.05, v, d) AS xnpv FROM portfolio_flows;
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
SET max_parallel_workers_per_gather = 4;
SET parallel_leader_participation = off;
EXPLAIN (COSTS OFF) SELECT xirr(v, d), xnpv(0.05, v, d) FROM portfolio_flows;
SELECT s.xirr = p.xirr AS xirr_same, s.xnpv = p.xnpv AS xnpv_same, s.xirr IS NOT NULL AS has_xirr
  FROM serial_all s, (SELECT xirr(v, d), xnpv(0.05, v, d) FROM portfolio_flows) p;
EXPLAIN (COSTS OFF)
  SELECT portfolio, xirr(v, d), xnpv(0.05, v, d) FROM portfolio_flows GROUP BY portfolio;
SELECT count(*) AS portfolios, count(*) FILTER (WHERE s.xirr = p.xirr AND s.xnpv = p.xnpv) AS same_bits
  FROM serial s JOIN (SELECT portfolio, xirr(v, d), xnpv(0.05, v, d) FROM portfolio_flows GROUP BY portfolio) p
  USING (portfolio);
-- Partial states whose rows together pass a million fold as they merge.
CREATE TABLE many(i int) WITH (parallel_workers = 4);
INSERT INTO many SELECT generate_series(1, 1000005);
EXPLAIN (COSTS OFF) SELECT npv(1e-6, 1), xnpv(0.05, 1, date '2000-01-01' + i % 1000) FROM many WHERE i <= 1000001;
SELECT abs(npv(1e-6, 1) / 632122.2142815212 - 1) < 1e-14 AS npv_parallel FROM many;
SELECT abs(xnpv(0.05, 1, date '2000-01-01' + i % 1000) / 936108.8242860661 - 1) < 1e-14 AS xnpv_parallel
  FROM many WHERE i <= 1000001;
-- With ORDER BY an aggregate runs serially, in order.
EXPLAIN (COSTS OFF) SELECT npv(0.05, v ORDER BY d) FROM portfolio_flows;
RESET ALL;

-- docs/sql.md's worked example (the XIRRs checked there against mpmath).
CREATE TABLE doc_flows(portfolio text, day date, amount float8);
INSERT INTO doc_flows VALUES
  ('growth', '2023-01-15', -10000), ('growth', '2023-06-30', -2500), ('growth', '2024-03-01', 1200),
  ('growth', '2024-12-31', 13800),
  ('income', '2023-02-01', -5000), ('income', '2023-08-01', 150), ('income', '2024-02-01', 150),
  ('income', '2024-08-01', 5150);
SELECT portfolio, xirr(amount, day), xnpv(0.05, amount, day) AS xnpv_at_5
  FROM doc_flows GROUP BY portfolio ORDER BY portfolio;
SELECT irr(amount ORDER BY day), npv(0.01, amount ORDER BY day) FROM doc_flows WHERE portfolio = 'income';
SELECT pmt(0.05 / 12, 360, 200000), rate(360, -1073.64, 200000) * 12 AS yearly_rate;

-- The spreadsheet's other functions (sheet.h) under their names: rows of
-- tests/sheet/cases.txt (help pages' examples and cases worked from the
-- definitions), each against the C library's double for it, which agrees
-- with the row's figures. Dates shown as YYYY-MM-DD.
SET DateStyle = ISO;
SELECT name, got = want AS same_bits FROM (VALUES
  ('price', price(date '2008-02-15', date '2017-11-15', 0.0575, 0.065, 100, 2, 0), 94.6343616213221::float8),
  ('price', price(date '2024-04-15', date '2025-12-31', 0.05, 0, 100, 2, 4), 108.54166666666667::float8),
  ('yield', yield(date '2008-02-15', date '2016-11-15', 0.0575, 95.04287, 100, 2, 0), 0.06500000688075462::float8),
  ('yield', yield(date '2024-01-01', date '2026-01-01', 0.01, 103, 100, 1, 0), -0.004890063464540414::float8),
  ('duration', duration(date '2018-07-01', date '2048-01-01', 0.08, 0.09, 2, 1), 10.919145281591913::float8),
  ('mduration', mduration(date '2008-01-01', date '2016-01-01', 0.08, 0.09, 2, 1), 5.735669813918836::float8),
  ('accrint', accrint(date '2008-03-01', date '2008-06-30', date '2008-08-15', 0.1, 1000, 4, 0, FALSE), 12.5::float8),
  ('accrint', accrint(date '2008-03-01', date '2008-06-30', date '2008-08-15', 0.1, 1000, 4, 0, TRUE), 45.833333333333336::float8),
  ('accrintm', accrintm(date '2008-04-01', date '2008-06-15', 0.1, 1000, 3), 20.547945205479454::float8),
  ('yearfrac', yearfrac(date '2012-01-01', date '2012-07-30', 1), 0.5765027322404371::float8),
  ('yearfrac', yearfrac(date '2024-02-01', date '2024-03-01', 3), 0.07945205479452055::float8),
  ('coupdaybs', coupdaybs(date '2011-01-25', date '2011-11-15', 2, 1), 71.0::float8),
  ('coupdays', coupdays(date '2011-01-25', date '2011-11-15', 2, 1), 181.0::float8),
  ('coupdaysnc', coupdaysnc(date '2011-01-25', date '2011-11-15', 2, 1), 110.0::float8),
  ('coupnum', coupnum(date '2007-01-25', date '2008-11-15', 2, 1), 4.0::float8),
  ('oddfprice', oddfprice(date '2008-11-11', date '2021-03-01', date '2008-10-15', date '2009-03-01', 0.0785, 0.0625, 100, 2, 1), 113.59771747407883::float8),
  ('oddfyield', oddfyield(date '2008-11-11', date '2021-03-01', date '2008-10-15', date '2009-03-01', 0.0575, 84.5, 100, 2, 0), 0.0772455415978174::float8),
  ('oddlprice', oddlprice(date '2008-02-07', date '2008-06-15', date '2007-10-15', 0.0375, 0.0405, 100, 2, 0), 99.87828601472134::float8),
  ('oddlyield', oddlyield(date '2008-04-20', date '2008-06-15', date '2007-12-24', 0.0375, 99.875, 100, 2, 0), 0.04519223562916885::float8),
  ('disc', disc(date '2018-07-01', date '2048-01-01', 97.975, 100, 1), 0.0006863841691213469::float8),
  ('intrate', intrate(date '2008-02-15', date '2008-05-15', 1000000, 1014420, 2), 0.05768::float8),
  ('received', received(date '2008-02-15', date '2008-05-15', 1000000, 0.0575, 2), 1014584.6544071021::float8),
  ('pricedisc', pricedisc(date '2008-02-16', date '2008-03-01', 0.0525, 100, 2), 99.79583333333333::float8),
  ('yielddisc', yielddisc(date '2008-02-16', date '2008-03-01', 99.795, 100, 2), 0.05282257198685834::float8),
  ('pricemat', pricemat(date '2008-02-15', date '2008-04-13', date '2007-11-11', 0.061, 0.061, 0), 99.98449887555695::float8),
  ('yieldmat', yieldmat(date '2008-03-15', date '2008-11-03', date '2007-11-08', 0.0625, 100.0123, 0), 0.06095433369153858::float8),
  ('tbilleq', tbilleq(date '2008-03-31', date '2008-06-01', 0.0914), 0.09415149356594302::float8),
  ('tbillprice', tbillprice(date '2008-03-31', date '2008-06-01', 0.09), 98.45::float8),
  ('tbillyield', tbillyield(date '2008-03-31', date '2008-06-01', 98.45), 0.09141696292534264::float8),
  ('sln', sln(30000, 7500, 10), 2250.0::float8),
  ('syd', syd(30000, 7500, 10, 1), 4090.909090909091::float8),
  ('db', db(1000000, 100000, 6, 2, 7), 259639.41666666666::float8),
  ('ddb', ddb(2400, 300, 10, 2, 1.5), 306.0::float8),
  ('vdb', vdb(2400, 300, 120, 6, 18, 1.5, FALSE), 311.8089366582341::float8),
  ('amorlinc', amorlinc(2400, date '2008-08-19', date '2008-12-31', 300, 1, 0.15, 1), 360.0::float8),
  ('amordegrc', amordegrc(2400, date '2008-08-19', date '2008-12-31', 300, 1, 0.15, 1), 776.0::float8),
  ('cumipmt', cumipmt(0.0075, 360, 125000, 13, 24, 0), -11135.232130750843::float8),
  ('cumprinc', cumprinc(0.0075, 360, 125000, 13, 24, 0), -934.1071234208983::float8),
  ('ispmt', ispmt(0.1, 1, 3, 8000000), -533333.3333333334::float8),
  ('pduration', pduration(0.025, 2000, 2200), 3.859866162622645::float8),
  ('rri', rri(96, 10000, 11000), 0.0009933073762913949::float8),
  ('effect', effect(0.0525, 4), 0.05354266737075805::float8),
  ('nominal', nominal(0.053543, 4), 0.05250031986835586::float8),
  ('dollarde', dollarde(1.02, 16), 1.125::float8),
  ('dollarfr', dollarfr(1.125, 32), 1.04::float8),
  ('rate', rate(2.5, 0, -100, 120, 0, 0.1), 0.07565375693257012::float8)
) AS c(name, got, want);
-- COUPNCD and COUPPCD give dates.
SELECT name, got, got = want AS same FROM (VALUES
  ('coupncd', coupncd(date '2011-01-25', date '2011-11-15', 2, 1), date '2011-05-15'),
  ('couppcd', couppcd(date '2011-01-25', date '2011-11-15', 2, 1), date '2010-11-15'),
  ('coupncd', coupncd(date '2024-03-15', date '2025-08-31', 2, 0), date '2024-08-31'),
  ('couppcd', couppcd(date '2024-03-15', date '2025-08-31', 2, 0), date '2024-02-29')
) AS c(name, got, want);
-- Where the spreadsheet gives an error value: NULL.
SELECT why, got IS NULL AS is_null FROM (VALUES
  ('#NUM! settlement = maturity', price(date '2017-11-15', date '2017-11-15', 0.0575, 0.065, 100, 2, 0)),
  ('#NUM! frequency 3', price(date '2008-02-15', date '2017-11-15', 0.0575, 0.065, 100, 3, 0)),
  ('#NUM! basis 5', price(date '2008-02-15', date '2017-11-15', 0.0575, 0.065, 100, 2, 5)),
  ('#NUM! price 0', yield(date '2008-02-15', date '2016-11-15', 0.0575, 0, 100, 2, 0)),
  ('#NUM! issue = settlement', accrint(date '2008-05-01', date '2008-08-31', date '2008-05-01', 0.1, 1000, 2, 0, TRUE)),
  ('#NUM! issue after settlement', oddfprice(date '2008-11-11', date '2021-03-01', date '2008-12-15', date '2009-03-01', 0.0785, 0.0625, 100, 2, 1)),
  ('#DIV/0! no 30/360 days', disc(date '2023-01-30', date '2023-01-31', 99, 100, 0)),
  ('#NUM! more than a year', tbillprice(date '2008-03-31', date '2009-04-01', 0.09)),
  ('#DIV/0! life 0', sln(30000, 7500, 0)),
  ('#NUM! month 13', db(1000000, 100000, 6, 1, 13)),
  ('#NUM! basis 2', amordegrc(2400, date '2008-08-19', date '2008-12-31', 300, 1, 0.15, 2)),
  ('#NUM! type 2', cumipmt(0.01, 12, 1000, 1, 1, 2)),
  ('#DIV/0! fraction below 1', dollarde(1.02, 0.5))
) AS c(why, got);
SELECT coupncd(date '2025-09-01', date '2025-08-31', 1, 0) IS NULL AS no_next_coupon_after_maturity;
-- The optional arguments' defaults (basis 0, calc_method true, DB's month 12,
-- DDB's and VDB's factor 2, no_switch false), and named arguments.
SELECT price(date '2008-02-15', date '2017-11-15', 0.0575, 0.065, 100, 2) = 94.6343616213221 AS price,
       accrint(date '2008-03-01', date '2008-06-30', date '2008-08-15', 0.1, 1000, 4) = 45.833333333333336 AS accrint,
       db(1000000, 100000, 6, 1) = db(1000000, 100000, 6, 1, 12) AS db, ddb(2400, 300, 10, 2) = ddb(2400, 300, 10, 2, 2) AS ddb,
       vdb(2400, 300, 10, 0, 1) = vdb(2400, 300, 10, 0, 1, 2, false) AS vdb,
       yearfrac(date '2012-01-01', date '2012-07-30') = 0.5805555555555556 AS yearfrac,
       vdb(2400, 0, 10, 5, 10, no_switch => true) < vdb(2400, 0, 10, 5, 10) AS no_switch_less;
-- fvschedule over rows, in the aggregate's input order (cases.txt: 1.33089).
SELECT fvschedule(1, r ORDER BY i) = 1.33089 AS fvschedule FROM (VALUES (1, 0.09), (2, 0.11), (3, 0.1)) AS s(i, r);
SELECT fvschedule(1, r) IS NULL AS no_rows FROM (VALUES (0.1)) AS s(r) WHERE r > 1;
-- The aggregates over arrays (cases.txt's rows; the C library's doubles): the
-- elements in order as the rows, a NULL element skipped.
SELECT npv(0.1, ARRAY[-10000, 3000, 4200, 6800]) = 1188.4434123352228 AS npv,
       irr(ARRAY[-70000, 12000, 15000, 18000, 21000, 26000], 0.1) = 0.08663094803653161 AS irr,
       mirr(ARRAY[-120000, 39000, 30000, 21000, 37000, 46000], 0.1, 0.12) = 0.12609413036590514 AS mirr,
       xirr(ARRAY[-10000, 2750, 4250, 3250, 2750],
            ARRAY[date '2008-01-01', '2008-03-01', '2008-10-30', '2009-02-15', '2009-04-01']) = 0.37336253351883153 AS xirr,
       fvschedule(1, ARRAY[0.09, 0.11, 0.1]) = 1.33089 AS fvschedule,
       fvschedule(1, ARRAY[0.09, NULL, 0.11, 0.1]) = 1.33089 AS null_skipped,
       irr(ARRAY[]::float8[]) IS NULL AS empty;
SELECT (SELECT irr(v ORDER BY t) FROM flows WHERE grp = 'i') = irr(ARRAY(SELECT v FROM flows WHERE grp = 'i' ORDER BY t))
         AS irr_as_rows,
       (SELECT xnpv(0.09, v, d) FROM flows WHERE grp = 'x')
         = xnpv(0.09, ARRAY(SELECT v FROM flows WHERE grp = 'x' ORDER BY v), ARRAY(SELECT d FROM flows WHERE grp = 'x' ORDER BY v))
         AS xnpv_as_rows;
SELECT xirr(ARRAY[-100, 110], ARRAY[date '2020-01-01']);

-- NULL in; extreme numbers and dates: an answer or NULL, at once.
SELECT price(NULL, date '2017-11-15', 0.0575, 0.065, 100, 2) IS NULL AS null_date,
       accrint(date '2008-03-01', date '2008-06-30', date '2008-08-15', 0.1, 1000, 4, 0, NULL) IS NULL AS null_logical,
       coupncd(date '2011-01-25', NULL, 2) IS NULL AS null_to_date;
SELECT price(date '2008-02-15', date '2017-11-15', 'NaN', 0.065, 100, 2) IS NULL AS nan,
       price(date '2008-02-15', date '2017-11-15', 0.0575, 'Infinity', 100, 2) IS NULL AS infinity,
       price(date '2008-02-15', 'infinity', 0.0575, 0.065, 100, 2) IS NULL AS infinite_date,
       coalesce(yield(date '2008-02-15', date '9999-11-15', 1e308, 1e-300, 1e308, 2) < 'Infinity', true) AS huge_yield,
       coalesce(oddfyield(date '1900-01-01', date '9999-12-31', date '1899-12-30', date '1900-03-01', 1e308, 1e-300,
                          1e308, 4, 1) < 'Infinity', true) AS huge_oddfyield,
       vdb(2400, 300, 1e308, 0, 1e308) IS NULL AS huge_vdb;
SELECT yearfrac(date '1899-12-29', date '2000-01-01') IS NULL AS before_serial_0,
       price(date '4713-01-01 BC', date '2017-11-15', 0.05, 0.05, 100, 2) IS NULL AS first_date,
       price(date '2008-02-15', date '5874897-12-31', 0.05, 0.05, 100, 2) IS NULL AS last_date,
       coupnum(date '1899-12-30', date '9999-12-31', 4, 1) AS coupons_to_9999,
       couppcd(date '9999-12-30', date '9999-12-31', 1) AS last_coupon_9999;
-- Every scalar of the extension is IMMUTABLE STRICT PARALLEL SAFE, and the
-- spreadsheet's functions are all there (55 and YEARFRAC, fvschedule an aggregate).
SELECT count(*) FILTER (WHERE p.prokind = 'f' AND p.proname NOT LIKE 'zelkora\_%') AS scalars,
       count(*) FILTER (WHERE p.prokind = 'a') AS aggregates,
       count(DISTINCT p.proname) FILTER (WHERE p.proname NOT LIKE 'zelkora\_%') AS names,
       count(*) FILTER (WHERE p.prokind = 'f' AND p.proname NOT LIKE 'zelkora\_%'
                        AND NOT (p.provolatile = 'i' AND p.proisstrict AND p.proparallel = 's')) AS not_pure
  FROM pg_proc p JOIN pg_depend d ON d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e'
  JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'zelkora_finance';
-- A wrong type or count is an error.
SELECT price(date '2008-02-15', date '2017-11-15', 0.0575, 'high', 100, 2);
SELECT price(39493, 43054, 0.0575, 0.065, 100, 2);
SELECT price(date '2008-02-15', date '2017-11-15', 0.0575, 0.065, 100);
SELECT vdb(2400, 300, 10, 0, 1, 2, 'sometimes');

-- docs/sql.md's worked bond example.
CREATE TABLE bonds(name text, settlement date, maturity date, coupon float8, yld float8);
INSERT INTO bonds VALUES ('2017s', '2008-02-15', '2017-11-15', 0.0575, 0.065),
  ('2011s', '2008-02-15', '2011-11-15', 0.04, 0.045);
SELECT name, price(settlement, maturity, coupon, yld, 100, 2) AS price,
       duration(settlement, maturity, coupon, yld, 2) AS duration,
       couppcd(settlement, maturity, 2) AS last_coupon, coupncd(settlement, maturity, 2) AS next_coupon,
       yield(settlement, maturity, coupon, price(settlement, maturity, coupon, yld, 100, 2), 100, 2) AS yield_back
  FROM bonds ORDER BY name;

DROP EXTENSION zelkora_finance CASCADE;
