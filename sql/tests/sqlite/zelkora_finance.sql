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
SELECT 'xnpv', xnpv(0.09, v, d) = 2086.6476020315367 FROM flows WHERE grp = 'x';
SELECT 'xirr', xirr(v, d) = 0.37336253351883153, xirr(v, d, 0.1) = xirr(v, d) FROM flows WHERE grp = 'x';
SELECT 'xirr, any order', xirr(v, d) = 0.37336253351883153 FROM (SELECT * FROM flows WHERE grp = 'x' ORDER BY v);
SELECT 'xirr, Julian days', xirr(v, julianday(d)) = 0.37336253351883153,
       xirr(v, CASE WHEN t % 2 THEN d ELSE julianday(d) END) = 0.37336253351883153 FROM flows WHERE grp = 'x';
-- Two flows on one day are two flows.
SELECT 'several flows a day', xnpv(0.09, v, d) = 2086.6476020315367 FROM
  (SELECT v, d FROM flows WHERE grp = 'x' AND t <> 3 UNION ALL VALUES (4000, '2008-10-30'), (250, '2008-10-30'));
SELECT 'by group', grp, coalesce(xirr(v, d) = 0.37336253351883153, 'NULL') FROM flows WHERE d IS NOT NULL GROUP BY grp ORDER BY grp;

-- npv, irr and mirr take the rows in the aggregate's input order: an
-- ordered subquery, or a window over the whole group.
SELECT 'npv', npv(0.1, v) = 1188.4434123352228 FROM (SELECT v FROM flows WHERE grp = 'n' ORDER BY t);
SELECT 'irr', irr(v) = 0.2809484211599611 FROM (SELECT v FROM flows WHERE grp = 'i' ORDER BY t);
SELECT 'irr guess', irr(v, 0.5) = 0.2809484211599611 FROM (SELECT v FROM flows WHERE grp = 'i' ORDER BY t);
-- mirr is the spreadsheet's MIRR of sheet.h: the exact 0.066597175031553548990... (mpmath) rounded once.
SELECT 'mirr', mirr(v, 0.08, 0.055) = 0.06659717503155355 FROM (SELECT v FROM flows WHERE grp = 'm' ORDER BY t);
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
SELECT 'null rows skipped', xnpv(0.09, v, d) = 2086.6476020315367 FROM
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

-- The spreadsheet's other functions (sheet.h) under their names: rows of
-- tests/sheet/cases.txt (help pages' examples and cases worked from the
-- definitions), each against the C library's double for it, which agrees
-- with the row's figures. Dates as 'YYYY-MM-DD' text, truth values 0 and 1.
SELECT column1, column2 = column3 FROM (VALUES
  ('price', price('2008-02-15', '2017-11-15', 0.0575, 0.065, 100, 2, 0), 94.6343616213221),
  ('price', price('2024-04-15', '2025-12-31', 0.05, 0, 100, 2, 4), 108.54166666666667),
  ('yield', yield('2008-02-15', '2016-11-15', 0.0575, 95.04287, 100, 2, 0), 0.06500000688075462),
  ('yield', yield('2024-01-01', '2026-01-01', 0.01, 103, 100, 1, 0), -0.004890063464540414),
  ('duration', duration('2018-07-01', '2048-01-01', 0.08, 0.09, 2, 1), 10.919145281591913),
  ('mduration', mduration('2008-01-01', '2016-01-01', 0.08, 0.09, 2, 1), 5.735669813918836),
  ('accrint', accrint('2008-03-01', '2008-06-30', '2008-08-15', 0.1, 1000, 4, 0, 0), 12.5),
  ('accrint', accrint('2008-03-01', '2008-06-30', '2008-08-15', 0.1, 1000, 4, 0, 1), 45.833333333333336),
  ('accrintm', accrintm('2008-04-01', '2008-06-15', 0.1, 1000, 3), 20.547945205479454),
  ('yearfrac', yearfrac('2012-01-01', '2012-07-30', 1), 0.5765027322404371),
  ('yearfrac', yearfrac('2024-02-01', '2024-03-01', 3), 0.07945205479452055),
  ('coupdaybs', coupdaybs('2011-01-25', '2011-11-15', 2, 1), 71.0),
  ('coupdays', coupdays('2011-01-25', '2011-11-15', 2, 1), 181.0),
  ('coupdaysnc', coupdaysnc('2011-01-25', '2011-11-15', 2, 1), 110.0),
  ('coupnum', coupnum('2007-01-25', '2008-11-15', 2, 1), 4.0),
  ('oddfprice', oddfprice('2008-11-11', '2021-03-01', '2008-10-15', '2009-03-01', 0.0785, 0.0625, 100, 2, 1), 113.59771747407883),
  ('oddfyield', oddfyield('2008-11-11', '2021-03-01', '2008-10-15', '2009-03-01', 0.0575, 84.5, 100, 2, 0), 0.0772455415978174),
  ('oddlprice', oddlprice('2008-02-07', '2008-06-15', '2007-10-15', 0.0375, 0.0405, 100, 2, 0), 99.87828601472134),
  ('oddlyield', oddlyield('2008-04-20', '2008-06-15', '2007-12-24', 0.0375, 99.875, 100, 2, 0), 0.04519223562916885),
  ('disc', disc('2018-07-01', '2048-01-01', 97.975, 100, 1), 0.0006863841691213469),
  ('intrate', intrate('2008-02-15', '2008-05-15', 1000000, 1014420, 2), 0.05768),
  ('received', received('2008-02-15', '2008-05-15', 1000000, 0.0575, 2), 1014584.6544071021),
  ('pricedisc', pricedisc('2008-02-16', '2008-03-01', 0.0525, 100, 2), 99.79583333333333),
  ('yielddisc', yielddisc('2008-02-16', '2008-03-01', 99.795, 100, 2), 0.05282257198685834),
  ('pricemat', pricemat('2008-02-15', '2008-04-13', '2007-11-11', 0.061, 0.061, 0), 99.98449887555695),
  ('yieldmat', yieldmat('2008-03-15', '2008-11-03', '2007-11-08', 0.0625, 100.0123, 0), 0.06095433369153858),
  ('tbilleq', tbilleq('2008-03-31', '2008-06-01', 0.0914), 0.09415149356594302),
  ('tbillprice', tbillprice('2008-03-31', '2008-06-01', 0.09), 98.45),
  ('tbillyield', tbillyield('2008-03-31', '2008-06-01', 98.45), 0.09141696292534264),
  ('sln', sln(30000, 7500, 10), 2250.0),
  ('syd', syd(30000, 7500, 10, 1), 4090.909090909091),
  ('db', db(1000000, 100000, 6, 2, 7), 259639.41666666666),
  ('ddb', ddb(2400, 300, 10, 2, 1.5), 306.0),
  ('vdb', vdb(2400, 300, 120, 6, 18, 1.5, 0), 311.8089366582341),
  ('amorlinc', amorlinc(2400, '2008-08-19', '2008-12-31', 300, 1, 0.15, 1), 360.0),
  ('amordegrc', amordegrc(2400, '2008-08-19', '2008-12-31', 300, 1, 0.15, 1), 776.0),
  ('cumipmt', cumipmt(0.0075, 360, 125000, 13, 24, 0), -11135.232130750843),
  ('cumprinc', cumprinc(0.0075, 360, 125000, 13, 24, 0), -934.1071234208983),
  ('ispmt', ispmt(0.1, 1, 3, 8000000), -533333.3333333334),
  ('pduration', pduration(0.025, 2000, 2200), 3.859866162622645),
  ('rri', rri(96, 10000, 11000), 0.0009933073762913949),
  ('effect', effect(0.0525, 4), 0.05354266737075805),
  ('nominal', nominal(0.053543, 4), 0.05250031986835586),
  ('dollarde', dollarde(1.02, 16), 1.125),
  ('dollarfr', dollarfr(1.125, 32), 1.04),
  ('rate', rate(2.5, 0, -100, 120, 0, 0.1), 0.07565375693257012));
-- COUPNCD and COUPPCD give dates, as date() writes them.
SELECT column1, column2, column2 = column3 FROM (VALUES
  ('coupncd', coupncd('2011-01-25', '2011-11-15', 2, 1), '2011-05-15'),
  ('couppcd', couppcd('2011-01-25', '2011-11-15', 2, 1), '2010-11-15'),
  ('coupncd', coupncd('2024-03-15', '2025-08-31', 2, 0), '2024-08-31'),
  ('couppcd', couppcd('2024-03-15', '2025-08-31', 2, 0), '2024-02-29'));
-- Where the spreadsheet gives an error value: NULL.
SELECT column1, column2 IS NULL FROM (VALUES
  ('#NUM! settlement = maturity', price('2017-11-15', '2017-11-15', 0.0575, 0.065, 100, 2, 0)),
  ('#NUM! frequency 3', price('2008-02-15', '2017-11-15', 0.0575, 0.065, 100, 3, 0)),
  ('#NUM! basis 5', price('2008-02-15', '2017-11-15', 0.0575, 0.065, 100, 2, 5)),
  ('#NUM! price 0', yield('2008-02-15', '2016-11-15', 0.0575, 0, 100, 2, 0)),
  ('#NUM! issue = settlement', accrint('2008-05-01', '2008-08-31', '2008-05-01', 0.1, 1000, 2, 0, 1)),
  ('#NUM! issue after settlement', oddfprice('2008-11-11', '2021-03-01', '2008-12-15', '2009-03-01', 0.0785, 0.0625, 100, 2, 1)),
  ('#DIV/0! no 30/360 days', disc('2023-01-30', '2023-01-31', 99, 100, 0)),
  ('#NUM! more than a year', tbillprice('2008-03-31', '2009-04-01', 0.09)),
  ('#DIV/0! life 0', sln(30000, 7500, 0)),
  ('#NUM! month 13', db(1000000, 100000, 6, 1, 13)),
  ('#NUM! basis 2', amordegrc(2400, '2008-08-19', '2008-12-31', 300, 1, 0.15, 2)),
  ('#NUM! type 2', cumipmt(0.01, 12, 1000, 1, 1, 2)),
  ('#DIV/0! fraction below 1', dollarde(1.02, 0.5)),
  ('#NUM! settlement after maturity', coupncd('2025-09-01', '2025-08-31', 1, 0)));
-- The optional arguments' defaults: basis 0, calc_method true, DB's month 12, DDB's and VDB's factor 2, no_switch false.
SELECT 'defaults', price('2008-02-15', '2017-11-15', 0.0575, 0.065, 100, 2) = 94.6343616213221,
       accrint('2008-03-01', '2008-06-30', '2008-08-15', 0.1, 1000, 4) = 45.833333333333336,
       db(1000000, 100000, 6, 1) = db(1000000, 100000, 6, 1, 12), ddb(2400, 300, 10, 2) = ddb(2400, 300, 10, 2, 2),
       vdb(2400, 300, 10, 0, 1) = vdb(2400, 300, 10, 0, 1, 2, 0), yearfrac('2012-01-01', '2012-07-30') = 0.5805555555555556;
-- Julian day numbers (julianday()'s, or whole ones) are the same dates.
SELECT 'julian days', price(julianday('2008-02-15'), 2458073, 0.0575, 0.065, 100, 2, 0) = 94.6343616213221,
       coupncd(julianday('2011-01-25'), '2011-11-15', 2, 1) = '2011-05-15';
-- VDB's no_switch: without the switch to straight line, less in the last years; any number but 0 is true.
SELECT 'no_switch', vdb(2400, 0, 10, 5, 10, 2, 1) < vdb(2400, 0, 10, 5, 10, 2, 0), vdb(2400, 0, 10, 5, 10, 2, TRUE) = vdb(2400, 0, 10, 5, 10, 2, 7);
-- fvschedule over rows, in the aggregate's input order (cases.txt: 1.33089).
SELECT 'fvschedule', fvschedule(1, r) = 1.33089 FROM (SELECT 0.09 AS r UNION ALL SELECT 0.11 UNION ALL SELECT 0.1);
SELECT 'fvschedule, no rows', fvschedule(1, r) IS NULL FROM (SELECT 0.1 AS r) WHERE r > 1;
-- NULL in; extreme numbers and dates: an answer or NULL, at once.
SELECT 'sheet null in', price(NULL, '2017-11-15', 0.0575, 0.065, 100, 2) IS NULL,
       accrint('2008-03-01', '2008-06-30', '2008-08-15', 0.1, 1000, 4, 0, NULL) IS NULL, coupncd('2011-01-25', NULL, 2) IS NULL;
SELECT 'sheet extremes', price('2008-02-15', '2017-11-15', 0.0575, 9e999, 100, 2) IS NULL,
       typeof(yield('2008-02-15', '9999-11-15', 1e308, 1e-300, 1e308, 2)) IN ('real', 'null'),
       typeof(oddfyield('1900-01-01', '9999-12-31', '1899-12-30', '1900-03-01', 1e308, 1e-300, 1e308, 4, 1)) IN ('real', 'null'),
       typeof(vdb(1e308, 0, 1e6, 0, 1e6, 1e308)) IN ('real', 'null'), vdb(2400, 300, 1e308, 0, 1e308) IS NULL;
SELECT 'sheet dates', yearfrac('1899-12-29', '2000-01-01') IS NULL, price(1e15, 2458073, 0.05, 0.05, 100, 2) IS NULL,
       coupnum('1899-12-30', '9999-12-31', 4, 1) = 32401, couppcd('9999-12-30', '9999-12-31', 1) = '9998-12-31';
-- error: argument 4 is not a number
SELECT price('2008-02-15', '2017-11-15', 0.0575, 'high', 100, 2);
-- error: argument 1 is not a date
SELECT price('2008-02-30', '2017-11-15', 0.0575, 0.065, 100, 2);
-- error: wrong number of arguments to function price()
SELECT price('2008-02-15', '2017-11-15', 0.0575, 0.065, 100);
-- error: wrong number of arguments to function fvschedule()
SELECT fvschedule(1) FROM (SELECT 1);

-- docs/sql.md's worked bond example: its figures, and the doubles the C library gives.
SELECT printf('%.6f', price), printf('%.6f', yield), printf('%.6f', duration), last_coupon, next_coupon, accrued,
       price = 94.6343616213221 AND yield = 0.065 AND duration = 7.4164846963505715 AND accrued = 1.4375
  FROM (SELECT price('2008-02-15', '2017-11-15', 0.0575, 0.065, 100, 2, 0) AS price,
               yield('2008-02-15', '2017-11-15', 0.0575, 94.6343616213221, 100, 2, 0) AS yield,
               duration('2008-02-15', '2017-11-15', 0.0575, 0.065, 2, 0) AS duration,
               couppcd('2008-02-15', '2017-11-15', 2) AS last_coupon, coupncd('2008-02-15', '2017-11-15', 2) AS next_coupon,
               accrint('2007-11-15', '2008-05-15', '2008-02-15', 0.0575, 100, 2, 0) AS accrued);
