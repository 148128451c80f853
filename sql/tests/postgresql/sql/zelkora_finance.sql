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

DROP EXTENSION zelkora_finance CASCADE;
