-- The SQLite extension's functions, run by the sqlite3 shell (run-shell.sh)
-- and by Python's sqlite3 module (run_python.py); zelkora_finance.expected
-- holds the rows. A REAL is checked in SQL against the literal of the
-- double expected (the shortest text that reads back as it), so the rows
-- hold only text and integers, which both print alike. A line
-- "-- error: TEXT" before a statement says it fails with a message holding
-- TEXT.
--
-- Expected values: the typed library's documented examples (numbers.h),
-- and for npv the exact sum of v / (1 + rate) ^ t in rational arithmetic
-- (Python's fractions), rounded once.

-- Scalars: spreadsheet argument orders, defaults, known answers.
SELECT 'pmt', pmt(0.05 / 12, 360, 200000) = -1073.643246024278;
SELECT 'pmt 15 years', pmt(0.075 / 12, 12 * 15, 200000) = -1854.0247200054762;
SELECT 'fv', fv(0.05 / 12, 10 * 12, -100, -100) = 15692.92889433582;
SELECT 'pv', pv(0.05 / 12, 10 * 12, -100, 15692.93) = -100.00067131621329;
-- nper: the double nearest the exact value, 64.0733487706621(2)...
SELECT 'nper', nper(0.07 / 12, -150, 8000) = 64.07334877066212;
SELECT 'ipmt', ipmt(0.0824 / 12, 1, 12, 2500) = -17.166666666666668;
SELECT 'ppmt', ppmt(0.0824 / 12, 1, 12, 2500) = -200.5819236867802;
SELECT 'rate', rate(10, 0, -3500, 10000) = 0.11069085371075281;
SELECT 'rate 48', rate(48, -200, 8000) = 0.007701472488202044;
SELECT 'defaults', pmt(0.05 / 12, 360, 200000, 0, 0) = pmt(0.05 / 12, 360, 200000),
       rate(10, 0, -3500, 10000, 0, 0.1) = rate(10, 0, -3500, 10000);
SELECT 'type 1 is the beginning', pmt(0.05, 10, 1000, 0, 1) = pmt(0.05, 10, 1000) / 1.05;
SELECT 'integers as numbers', pmt(0, 10, 1000) = -100;

-- NULL in, and the spreadsheet's error values, give NULL; nothing extreme fails.
SELECT 'null in', pmt(NULL, 360, 200000) IS NULL, ipmt(0.01, 1, 12, NULL) IS NULL;
SELECT 'per outside 1..nper', ipmt(0.01, 0, 12, 1000) IS NULL, ppmt(0.01, 13, 12, 1000) IS NULL;
SELECT 'no nper reaches fv', nper(0.05, -10, 1000) IS NULL;
SELECT 'no rate', rate(10, 100, 100) IS NULL;
SELECT 'infinity and 1e308', pmt(9e999, 10, 1000) IS NULL, typeof(pmt(1e308, 1e308, 1e308)) IN ('real', 'null'),
       rate(1e308, 1, -1) IS NULL OR typeof(rate(1e308, 1, -1)) = 'real';
-- error: argument 3 is not a number
SELECT pmt(0.05, 10, 'many');
-- error: wrong number of arguments to function pmt()
SELECT pmt(0.05, 10);

-- Aggregates over a table of flows, inserted in no particular order.
CREATE TABLE flows(grp TEXT, t INTEGER, v REAL, d);
INSERT INTO flows VALUES
  ('x', 4, 3250, '2009-02-15'), ('i', 3, 59, NULL), ('x', 1, -10000, '2008-01-01'), ('n', 2, 3000, NULL),
  ('i', 5, 20, NULL), ('x', 5, 2750, '2009-04-01'), ('n', 4, 6800, NULL), ('i', 1, -100, NULL),
  ('x', 3, 4250, '2008-10-30'), ('n', 1, -10000, NULL), ('i', 4, 55, NULL), ('x', 2, 2750, '2008-03-01'),
  ('n', 3, 4200, NULL), ('i', 2, 39, NULL), ('nul', 1, NULL, '2008-01-01'), ('one', 1, 100, '2008-01-01'),
  ('one', 2, 200, '2008-06-01');
-- mirr's flows in their order (a CTE keeps the numbering explicit).
INSERT INTO flows
  WITH m(t, v) AS (VALUES (1, -4500), (2, -800), (3, 800), (4, 800), (5, 600), (6, 600), (7, 800), (8, 800),
                          (9, 700), (10, 3000))
  SELECT 'm', t, v, NULL FROM m ORDER BY v;

-- xnpv and xirr need no order: the group's earliest date is the base.
SELECT 'xnpv', xnpv(0.09, v, d) = 2086.6476020315354 FROM flows WHERE grp = 'x';
SELECT 'xirr', xirr(v, d) = 0.37336253351883153, xirr(v, d, 0.1) = xirr(v, d) FROM flows WHERE grp = 'x';
SELECT 'xirr, any order', xirr(v, d) = 0.37336253351883153 FROM (SELECT * FROM flows WHERE grp = 'x' ORDER BY v);
SELECT 'xirr, Julian days', xirr(v, julianday(d)) = 0.37336253351883153,
       xirr(v, CASE WHEN t % 2 THEN d ELSE julianday(d) END) = 0.37336253351883153 FROM flows WHERE grp = 'x';
-- Two flows on one day are two flows.
SELECT 'several flows a day', xnpv(0.09, v, d) = 2086.6476020315354 FROM
  (SELECT v, d FROM flows WHERE grp = 'x' AND t <> 3 UNION ALL VALUES (4000, '2008-10-30'), (250, '2008-10-30'));
SELECT 'by group', grp, coalesce(xirr(v, d) = 0.37336253351883153, 'NULL') FROM flows WHERE d IS NOT NULL GROUP BY grp ORDER BY grp;

-- npv, irr and mirr take the rows in the aggregate's input order: an
-- ordered subquery, or a window over the whole group.
SELECT 'npv', npv(0.1, v) = 1188.4434123352228 FROM (SELECT v FROM flows WHERE grp = 'n' ORDER BY t);
SELECT 'irr', irr(v) = 0.2809484211599611 FROM (SELECT v FROM flows WHERE grp = 'i' ORDER BY t);
SELECT 'irr guess', irr(v, 0.5) = 0.2809484211599611 FROM (SELECT v FROM flows WHERE grp = 'i' ORDER BY t);
SELECT 'mirr', mirr(v, 0.08, 0.055) = 0.06659717503155366 FROM (SELECT v FROM flows WHERE grp = 'm' ORDER BY t);
SELECT 'irr over a window', t, irr(v) OVER (ORDER BY t ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)
       = 0.2809484211599611 FROM flows WHERE grp = 'i' ORDER BY t LIMIT 1;
-- A frame that moves drops its oldest rows: each two-row frame equals the
-- same two rows aggregated on their own.
SELECT 'sliding frame', count(*), sum(w = (SELECT npv(0.1, v) FROM
         (SELECT v FROM flows WHERE grp = 'n' AND t BETWEEN f.t - 1 AND f.t ORDER BY t)))
  FROM (SELECT t, npv(0.1, v) OVER (ORDER BY t ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) AS w
        FROM flows WHERE grp = 'n') AS f;
SELECT 'running xnpv', t, xnpv(0.09, v, d) OVER (ORDER BY t) IS NOT NULL FROM flows WHERE grp = 'x' ORDER BY t;

-- NULL rows are skipped; a group left empty, or an error value, gives NULL.
SELECT 'null rows skipped', xnpv(0.09, v, d) = 2086.6476020315354 FROM
  (SELECT v, d FROM flows WHERE grp = 'x' UNION ALL VALUES (NULL, '2007-01-01'), (5, NULL));
SELECT 'empty group', npv(0.1, v) IS NULL, irr(v) IS NULL, xirr(v, d) IS NULL FROM flows WHERE grp = 'none';
SELECT 'only NULL', xnpv(0.1, v, d) IS NULL, mirr(v, 0.1, 0.1) IS NULL FROM flows WHERE grp = 'nul';
SELECT 'one sign', irr(v) IS NULL, xirr(v, d) IS NULL, mirr(v, 0.1, 0.1) IS NULL FROM flows WHERE grp = 'one';
SELECT 'rates that differ', xnpv(0.09 + t / 100.0, v, d) IS NULL FROM flows WHERE grp = 'x';
SELECT 'infinite day', xirr(v, CASE WHEN t = 2 THEN 9e999 ELSE d END) IS NULL FROM flows WHERE grp = 'x';
-- error: argument 2 is not a date
SELECT xirr(v, 'soon') FROM flows WHERE grp = 'x';
-- error: argument 2 is not a date
SELECT xirr(v, '2009-02-30') FROM flows WHERE grp = 'x';
-- error: argument 1 is not a number
SELECT irr(d) FROM flows WHERE grp = 'x';

-- A million flows in a group: an answer; more, NULL, but for the sums npv
-- and xnpv, which fold a million rows at a time (within a few units in the
-- last place, here of mpmath's sums of 40 digits).
WITH RECURSIVE k(i) AS (VALUES (1) UNION ALL SELECT i + 1 FROM k WHERE i < 1000000)
SELECT 'a million flows', xnpv(0.05, CASE WHEN i = 1 THEN -1e6 ELSE 1 END, 2451545 + i % 3650) IS NOT NULL,
       irr(CASE WHEN i = 1 THEN -1e5 ELSE 1 END) IS NOT NULL FROM k;
WITH RECURSIVE k(i) AS (VALUES (1) UNION ALL SELECT i + 1 FROM k WHERE i < 1000001)
SELECT 'more than a million', irr(CASE WHEN i = 1 THEN -1e5 ELSE 1 END) IS NULL,
       abs(xnpv(0.05, 1, 2451545 + i % 1000) / 936108.8242860661 - 1) < 1e-14 FROM k;
WITH RECURSIVE k(i) AS (VALUES (1) UNION ALL SELECT i + 1 FROM k WHERE i < 1000005)
SELECT 'npv past a million', abs(npv(1e-6, 1) / 632122.2142815212 - 1) < 1e-14 FROM k;

-- docs/sql.md's worked example (the XIRRs checked there against mpmath).
CREATE TABLE portfolio_flows(portfolio TEXT, day TEXT, amount REAL);
INSERT INTO portfolio_flows VALUES
  ('growth', '2023-01-15', -10000), ('growth', '2023-06-30', -2500), ('growth', '2024-03-01', 1200),
  ('growth', '2024-12-31', 13800),
  ('income', '2023-02-01', -5000), ('income', '2023-08-01', 150), ('income', '2024-02-01', 150),
  ('income', '2024-08-01', 5150);
SELECT portfolio, printf('%.6f', xirr(amount, day)), printf('%.2f', xnpv(0.05, amount, day)),
       xirr(amount, day) = CASE portfolio WHEN 'growth' THEN 0.1064211356187496 ELSE 0.06096080670612934 END
  FROM portfolio_flows GROUP BY portfolio ORDER BY portfolio;
SELECT portfolio, day, round(xirr(amount, day) OVER (PARTITION BY portfolio ORDER BY day), 6)
  FROM portfolio_flows WHERE portfolio = 'growth' ORDER BY day;
