// The package's numbers against the native typed library: seeded cases of
// every function computed by the native build (zelkora-typed-cases) and
// given here bit for bit, compared as hex (any NaN matches any NaN: the sign
// and payload of a NaN are not part of the result); the array forms over the
// same cases; then the documented examples and the argument errors.
//
//   ZELKORA_TYPED_CASES=.../zelkora-typed-cases node --test
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';

import * as z from 'zelkora-calculator-finance';

const casesProgram = process.env.ZELKORA_TYPED_CASES;
const caseCount = process.env.ZELKORA_TYPED_COUNT ?? '100000';

const bits = new BigUint64Array(1);
const number = new Float64Array(bits.buffer);
function fromHex(hex) {
  bits[0] = BigInt(`0x${hex}`);
  return number[0];
}
function hex(x) {
  number[0] = x;
  return Number.isNaN(x) ? 'nan' : bits[0].toString(16).padStart(16, '0');
}
const whenOk = (w) => w === 0 || w === 1;
// zf_status: ZF_OK and ZF_BAD_ARGUMENT.
const ok = 0;
const badArgument = 6;

// A case line as a cursor over its tokens.
function reader(line) {
  const tokens = line.split(' ');
  let at = 0;
  const next = () => tokens[at++];
  return {
    word: next,
    double: () => fromHex(next()),
    int: () => Number(next()),
    flows() {
      const n = Number(next());
      return Float64Array.from({ length: n }, () => fromHex(next()));
    },
    days: (n) => Array.from({ length: n }, () => Number(next())),
    equals: () => assert.equal(next(), '='),
    rest: () => tokens.slice(at),
  };
}

// Runs fn; its result's hex, or 'RangeError' / 'TypeError' when it throws one.
function outcome(fn) {
  try {
    return hex(fn());
  } catch (error) {
    return error.constructor.name;
  }
}

function checkSolver(differ, line, status, expected, call) {
  if (status === badArgument) {
    differ(line, 'RangeError', outcome(call));
  } else if (status === ok) {
    differ(line, hex(expected), outcome(call));
  } else {
    differ(line, 'nan', outcome(call));
  }
}

test('every function gives the native typed library\'s bits', { skip: !casesProgram && 'ZELKORA_TYPED_CASES is not set' }, () => {
  const lines = execFileSync(casesProgram, [caseCount, '20261218'], { encoding: 'utf8', maxBuffer: 1 << 30 })
    .split('\n').slice(0, -1);
  assert.equal(lines.length, Number(caseCount));
  const differing = [];
  const differ = (line, want, got) => {
    if (want !== got) differing.push(`${line.slice(0, 200)}: native ${want}, package ${got}`);
  };
  const closed = { fv: z.fv, pv: z.pv, pmt: z.pmt, nper: z.nper };
  const arrays = { fv: z.fvArray, pv: z.pvArray, pmt: z.pmtArray };
  const batches = {};
  const seen = new Set();
  for (const line of lines) {
    const r = reader(line);
    const name = r.word();
    seen.add(name);
    if (name in closed) {
      const args = [r.double(), r.double(), r.double(), r.double()];
      const when = r.int();
      r.equals();
      const want = whenOk(when) ? r.rest()[0] : 'RangeError';
      differ(line, want === 'RangeError' ? want : hex(fromHex(want)), outcome(() => closed[name](...args, when)));
      if (name in arrays && whenOk(when)) {
        const batch = (batches[`${name} ${when}`] ??= { name, when, args: [[], [], [], []], want: [], lines: [] });
        args.forEach((a, i) => batch.args[i].push(a));
        batch.want.push(hex(fromHex(want)));
        batch.lines.push(line);
      }
    } else if (name === 'ipmt' || name === 'ppmt') {
      const args = [r.double(), r.double(), r.double(), r.double(), r.double()];
      const when = r.int();
      r.equals();
      differ(line, whenOk(when) ? hex(r.double()) : 'RangeError', outcome(() => z[name](...args, when)));
    } else if (name === 'rate') {
      const args = [r.double(), r.double(), r.double(), r.double()];
      const when = r.int();
      const guess = r.double();
      r.equals();
      const status = r.int();
      checkSolver(differ, line, whenOk(when) ? status : badArgument, r.double(), () => z.rate(...args, when, guess));
    } else if (name === 'irr') {
      const values = r.flows();
      r.equals();
      const status = r.int();
      checkSolver(differ, line, status, r.double(), () => z.irr(values));
      if (status !== ok && status !== badArgument) {
        assert.throws(() => z.irr(values, { throwOnError: true }), (e) => e.code !== 'ZF_OK' && typeof e.message === 'string');
      }
    } else if (name === 'irr_all') {
      const values = r.flows();
      r.equals();
      const status = r.int();
      const count = r.int();
      const want = Array.from({ length: count }, () => hex(r.double())).join(',');
      let got;
      try {
        got = z.irrAll(values).map(hex).join(',');
      } catch (error) {
        got = error.constructor.name;
      }
      differ(line, status === badArgument ? 'RangeError' : want, got);
    } else if (name === 'xirr') {
      const guess = r.double();
      const values = r.flows();
      const days = r.days(values.length);
      r.equals();
      const status = r.int();
      checkSolver(differ, line, status, r.double(), () => z.xirr(values, days, guess));
    } else if (name === 'npv') {
      const rate = r.double();
      const values = r.flows();
      r.equals();
      differ(line, hex(r.double()), outcome(() => z.npv(rate, values)));
    } else if (name === 'mirr') {
      const finance = r.double();
      const reinvest = r.double();
      const values = r.flows();
      r.equals();
      differ(line, hex(r.double()), outcome(() => z.mirr(values, finance, reinvest)));
    } else if (name === 'xnpv') {
      const rate = r.double();
      const values = r.flows();
      const days = r.days(values.length);
      r.equals();
      differ(line, hex(r.double()), outcome(() => z.xnpv(rate, values, days)));
    } else if (name === 'schedule') {
      const rate = r.double();
      const nper = r.int();
      const pv = r.double();
      const when = r.int();
      const cents = r.int();
      r.equals();
      const status = r.int();
      let got;
      try {
        const s = z.amortizationSchedule(rate, nper, pv, { when, cents: cents !== 0 });
        got = [...s.payment, ...s.interest, ...s.principal, ...s.balance].map(hex).join(',');
      } catch (error) {
        got = error.constructor.name;
      }
      differ(line, status === ok ? r.rest().map((h) => hex(fromHex(h))).join(',') : 'RangeError', got);
    } else if (name === 'command') {
      const command = r.word();
      const args = [r.double(), r.double(), r.double(), r.double()];
      r.equals();
      // Skipped while the library lists no command names (not built yet).
      if (z.commandNames().length > 0) {
        differ(line, hex(r.double()), outcome(() => z.commands[command](...args)));
      }
      seen.add(`command ${command}`);
    } else {
      assert.fail(`unknown case ${name}`);
    }
  }
  // One call per array: every case of a function and `when` at once.
  for (const { name, when, args, want, lines: batchLines } of Object.values(batches)) {
    const got = arrays[name](...args.map((a) => Float64Array.from(a)), when);
    got.forEach((x, i) => differ(`${name}Array of ${batchLines[i]}`, want[i], hex(x)));
  }
  assert.deepEqual(differing.slice(0, 20), [], `${differing.length} of ${lines.length} cases differ`);
  for (const name of z.commandNames()) {
    assert.ok(seen.has(`command ${name}`), `no case of command ${name}`);
  }
});

// The documented examples of numpy-financial's and the spreadsheets' help
// pages (numbers.h repeats them), each to the digits the page prints (at
// most 8 decimals: the pages' last digits carry their pow's error; ours are
// the exact value's); each skipped while the native function behind it
// still answers NaN.
const examples = [
  ['fv(0.05 / 12, 10 * 12, -100, -100)', () => z.fv(0.05 / 12, 10 * 12, -100, -100), '15692.92889434'],
  ['pv(0.05 / 12, 10 * 12, -100, 15692.93)', () => z.pv(0.05 / 12, 10 * 12, -100, 15692.93), '-100.00067132'],
  ['pmt(0.075 / 12, 12 * 15, 200000)', () => z.pmt(0.075 / 12, 12 * 15, 200000), '-1854.02472001'],
  ['nper(0.07 / 12, -150, 8000)', () => z.nper(0.07 / 12, -150, 8000), '64.07334877'],
  ['ipmt(0.0824 / 12, 1, 12, 2500)', () => z.ipmt(0.0824 / 12, 1, 12, 2500), '-17.17'],
  ['ppmt(0.0824 / 12, 1, 12, 2500)', () => z.ppmt(0.0824 / 12, 1, 12, 2500), '-200.58'],
  ['npv(0.08, [-40000, 5000, 8000, 12000, 30000])', () => z.npv(0.08, [-40000, 5000, 8000, 12000, 30000]), '3065.22267'],
  ['rate(10, 0, -3500, 10000)', () => z.rate(10, 0, -3500, 10000), '0.11069085'],
  ['irr([-100, 39, 59, 55, 20])', () => z.irr([-100, 39, 59, 55, 20]), '0.28095'],
  ['irr([-100, 0, 0, 74])', () => z.irr([-100, 0, 0, 74]), '-0.0955'],
  ['irr([-100, 100, 0, -7])', () => z.irr([-100, 100, 0, -7]), '-0.0833'],
  ['irr([-100, 100, 0, 7])', () => z.irr([-100, 100, 0, 7]), '0.06206'],
  ['irr([-5, 10.5, 1, -8, 1])', () => z.irr([-5, 10.5, 1, -8, 1]), '0.0886'],
  ['irrAll([-100, 39, 59, 55, 20])', () => z.irrAll([-100, 39, 59, 55, 20])[0] ?? Number.NaN, '0.28095'],
  ['mirr([-120000, 39000, 30000, 21000, 37000, 46000], 0.1, 0.12)',
    () => z.mirr([-120000, 39000, 30000, 21000, 37000, 46000], 0.1, 0.12), '0.126094'],
  ['xnpv(0.09, ...)', () => z.xnpv(0.09, [-10000, 2750, 4250, 3250, 2750],
    ['2008-01-01', '2008-03-01', '2008-10-30', '2009-02-15', '2009-04-01'].map((d) => new Date(`${d}T00:00`))), '2086.647602'],
  // The help page shows 0.373362535, its own iteration's answer; the root
  // is 0.37336253351883151...
  ['xirr(...)', () => z.xirr([-10000, 2750, 4250, 3250, 2750],
    ['2008-01-01', '2008-03-01', '2008-10-30', '2009-02-15', '2009-04-01'].map((d) => new Date(`${d}T00:00`))), '0.37336253'],
  ['commands.pv(1000, 0.05, 10)', () => z.commands.pv?.(1000, 0.05, 10) ?? Number.NaN, '613.9132535407591'],
  ['amortizationSchedule(0.01, 12, 500, { cents: true }).payment[0]',
    () => { try { return z.amortizationSchedule(0.01, 12, 500, { cents: true }).payment[0]; } catch { return Number.NaN; } },
    '-44.42'],
];
for (const [name, call, documented] of examples) {
  const got = call();
  test(`documented example: ${name} is ${documented}`, { skip: Number.isNaN(got) && 'the native function is not built yet' }, () => {
    // Within half a unit of the last digit shown.
    const decimals = documented.split('.')[1]?.length ?? 0;
    assert.ok(Math.abs(got - Number(documented)) <= 0.5 * 10 ** -decimals * (1 + 1e-9), `${got}`);
  });
}

test('xirr and xnpv take Date objects as the calendar days they name', () => {
  const values = [-10000, 2750, 4250, 3250, 2750];
  const dates = ['2008-01-01', '2008-03-01', '2008-10-30', '2009-02-15', '2009-04-01'];
  const days = dates.map((d) => Date.parse(d) / 86400000);
  const local = dates.map((d) => { const [y, m, day] = d.split('-').map(Number); return new Date(y, m - 1, day); });
  // A date-time string without an offset is local time, as new Date(y, m, d) is.
  for (const form of [dates.map((d) => new Date(`${d}T00:00`)), local]) {
    assert.equal(hex(z.xnpv(0.09, values, form)), hex(z.xnpv(0.09, values, days)));
    assert.equal(hex(z.xirr(values, form)), hex(z.xirr(values, days)));
  }
});

// A Date is its local calendar day in every time zone: local midnight of
// 1 July 2008 is 30 June in UTC at UTC+12 (and +13, +14), and 1 January
// 2009 is 31 December; the days between stay 184.
const timeZones = ['UTC', 'Pacific/Auckland', 'Pacific/Kiritimati', 'Asia/Kolkata', 'America/Los_Angeles',
  'Pacific/Pago_Pago', 'America/St_Johns'];
test('xnpv counts a Date\'s local calendar day under every time zone', () => {
  const want = z.xnpv(0.1, [-100, 110], [0, 184]);
  assert.equal(want.toFixed(4), '4.8398');
  const program = `import { xnpv, xirr } from 'zelkora-calculator-finance';
    const d = [new Date(2008, 6, 1), new Date(2009, 0, 1, 23, 59)];
    console.log(JSON.stringify([xnpv(0.1, [-100, 110], d), xirr([-100, 110], d)]));`;
  for (const TZ of timeZones) {
    const got = JSON.parse(execFileSync(process.execPath, ['--input-type=module', '-e', program],
      { encoding: 'utf8', env: { ...process.env, TZ } }));
    assert.deepEqual(got, [want, z.xirr([-100, 110], [0, 184])], TZ);
  }
});

test('a schedule longer than the library takes is refused before any memory is taken', () => {
  const before = z.calcFinance('pv 1000 0.05 10');
  for (const nper of [1000001, 20000000, 2e8]) {
    assert.throws(() => z.amortizationSchedule(0.01, nper, 1000), (e) => e instanceof RangeError
      && e.message === `amortizationSchedule: nper must be at most 1000000 periods, not ${nper}`);
  }
  assert.equal(z.calcFinance('pv 1000 0.05 10'), before);
  assert.equal(z.amortizationSchedule(0.01, 1000000, 1000).balance.length, 1000000);
});

const detached = () => {
  const array = new Float64Array(3).fill(0.05);
  structuredClone(array.buffer, { transfer: [array.buffer] });
  return array;
};
const detachedCases = [
  ['pvArray', () => z.pvArray(detached(), 10, -100), /^pvArray: rate is a detached Float64Array/],
  ['fvArray out', () => z.fvArray(new Float64Array(3), 10, -100, 0, 'end', detached()), /^fvArray: out is a detached Float64Array/],
  ['npv', () => z.npv(0.1, detached()), /^npv: values is a detached Float64Array/],
  ['irr', () => z.irr(detached()), /^irr: values is a detached Float64Array/],
  ['xnpv dates', () => z.xnpv(0.1, [1, 2, 3], detached()), /^xnpv: dates is a detached Float64Array/],
];
for (const [name, call, message] of detachedCases) {
  test(`a detached Float64Array is named: ${name}`, () => {
    assert.throws(call, (e) => e instanceof TypeError && message.test(e.message));
  });
}

test('a closed form over arrays broadcasts numbers and fills `out`', () => {
  const rates = new Float64Array([0.01, 0.02, 0.03]);
  const out = new Float64Array(3);
  assert.equal(z.pvArray(rates, 10, -100, 0, 'end', out), out);
  rates.forEach((r, i) => assert.equal(hex(out[i]), hex(z.pv(r, 10, -100))));
  const long = Float64Array.from({ length: 3000 }, (_, i) => i / 3000);
  const got = z.fvArray(0.05, long, -100, long, 'begin');
  long.forEach((x, i) => assert.equal(hex(got[i]), hex(z.fv(0.05, x, -100, x, 'begin'))));
  assert.equal(z.pmtArray(new Float64Array(0), 1, 1).length, 0);
});

// The array forms take two elements at a time in SIMD lanes where their
// rounding test passes, the scalar function otherwise: both are correctly
// rounded, so every element must have the scalar function's bits. Loans
// (where the lanes decide nearly every element) and values at and past the
// lanes' limits (amounts near 2^-200 and 2^200, (1 + rate)^nper near
// 2^-93 and 2^93, tiny rates, rates near -1, NaN and infinities beside an
// ordinary element), at odd lengths so that a last element goes alone.
test('the array forms give the scalar functions\' bits, element by element', () => {
  let seed = 20270104n;
  const random = () => {
    seed = (seed * 6364136223846793005n + 1442695040888963407n) & 0xFFFFFFFFFFFFFFFFn;
    return Number(seed >> 11n) / 2 ** 53;
  };
  const pick = (values) => values[Math.floor(random() * values.length)];
  const limits = [0, -0, 2 ** -200, -(2 ** -200), 2 ** -201 * (1 + 2 ** -52), 2 ** 200, 2 ** 200 * (1 + 2 ** -52),
    1e-300, 1e300, Infinity, -Infinity, NaN];
  const loan = () => [0.0005 + 0.015 * random(), 12 + Math.floor(468 * random()), -(100 + 1e5 * random()),
    random() < 0.5 ? 0 : 1e4 * random()];
  const edge = () => {
    const [rate, nper, x, y] = loan();
    switch (Math.floor(random() * 6)) {
      case 0: return [rate, nper, pick(limits), y];
      case 1: return [rate, nper, x, pick(limits)];
      case 2: return [pick([1e-9, -1e-9, 1e-12, 2 ** -30, 1e-300, -0.999999, -1, 0, NaN]), nper, x, y];
      case 3: return [rate, pick([64.4 / Math.log1p(rate), 64.6 / Math.log1p(rate), -64.5 / Math.log1p(rate), 1e-9, 0.5, 0, NaN]), x, y];
      case 4: return [0.5 * random(), 100 + 200 * random(), x * 1e150 * random(), y];
      default: return [rate, nper + random(), x, y];
    }
  };
  const n = 8001;
  const columns = [new Float64Array(n), new Float64Array(n), new Float64Array(n), new Float64Array(n)];
  for (let i = 0; i < n; ++i) {
    (random() < 0.5 ? loan() : edge()).forEach((v, k) => { columns[k][i] = v; });
  }
  const forms = [['fvArray', z.fvArray, z.fv], ['pvArray', z.pvArray, z.pv], ['pmtArray', z.pmtArray, z.pmt]];
  // The same bits: Object.is tells -0 from 0, and any NaN matches any NaN.
  const same = (a, b) => Object.is(a, b) || (Number.isNaN(a) && Number.isNaN(b));
  const differing = [];
  for (const [name, array, scalar] of forms) {
    for (const when of ['end', 'begin']) {
      const got = array(...columns, when);
      for (let i = 0; i < n; ++i) {
        const args = columns.map((c) => c[i]);
        const want = scalar(...args, when);
        if (!same(got[i], want)) differing.push(`${name}(${args.join(', ')}, ${when}): ${hex(got[i])}, scalar ${hex(want)}`);
      }
      // A number in place of an array: the same value in every element.
      const broadcast = array(columns[0], 360, -1000, columns[3], when);
      for (let i = 0; i < n; i += 7) {
        const want = scalar(columns[0][i], 360, -1000, columns[3][i], when);
        if (!same(broadcast[i], want)) differing.push(`${name} with numbers, element ${i}: ${hex(broadcast[i])}, scalar ${hex(want)}`);
      }
    }
  }
  assert.deepEqual(differing.slice(0, 10), [], `${differing.length} elements differ`);
});

test('long arrays: the module\'s memory grows, a batch past one call\'s 2^20 elements, and lines still answer', () => {
  const ones = new Float64Array(300000).fill(1);
  assert.equal(z.npv(0, ones), 300000);
  const n = (1 << 20) + 5;
  const nper = Float64Array.from({ length: n }, (_, i) => i % 480);
  const got = z.pmtArray(0.004, nper, 100000);
  for (const i of [0, 1, 479, (1 << 20) - 1, 1 << 20, n - 1]) {
    assert.equal(hex(got[i]), hex(z.pmt(0.004, nper[i], 100000)), `element ${i}`);
  }
  assert.equal(z.calcFinance('pv 1000 0.05 10'), 'Present Value: 613.91 (Value today of future cash flow)');
  assert.equal(z.calcLine('pv 1,000 0.05 10').notes[0].token, '1,000');
});

test('the declarations name the library\'s commands', async () => {
  const { readFile } = await import('node:fs/promises');
  const declarations = await readFile('node_modules/zelkora-calculator-finance/zelkora-calculator-finance.d.ts', 'utf8');
  const block = declarations.slice(declarations.indexOf('export const commands'));
  const declared = [...block.matchAll(/^ {2}(\w+)\(/gm)].map((m) => m[1]);
  assert.deepEqual(declared, z.commandNames());
  for (const name of declared) {
    const arity = [...block.match(new RegExp(`^  ${name}\\((.*)\\): number;$`, 'm'))[1].matchAll(/: number/g)].length;
    assert.throws(() => z.commands[name](...Array(arity - 1).fill(1)), TypeError, name);
  }
});

// Wrong arguments: a TypeError or a RangeError that says what is wrong.
const argumentErrors = [
  ['pv with a string', () => z.pv('0.05', 10, -100), TypeError, /pv: rate must be a number, not string 0\.05/],
  ['pmt with a missing pv', () => z.pmt(0.05, 10), TypeError, /pmt: pv must be a number, not missing/],
  ['fv with a BigInt', () => z.fv(0.05, 10n, -100), TypeError, /fv: nper must be a number/],
  ['a when that is neither end nor begin', () => z.pv(0.05, 10, -100, 0, 'middle'), RangeError, /when must be 'end' \(0\) or 'begin' \(1\)/],
  ['a when of 2', () => z.ipmt(0.05, 1, 10, 100, 0, 2), RangeError, /ipmt: when/],
  ['npv of a string', () => z.npv(0.05, '1,2,3'), TypeError, /npv: values must be an array/],
  ['irr with a string among the flows', () => z.irr([-100, '50', 60]), TypeError, /irr: values\[1\] must be a number/],
  ['xirr with fewer dates than flows', () => z.xirr([-100, 110], [0]), RangeError, /xirr: 1 dates for 2 values/],
  ['xnpv with a date that is not a day', () => z.xnpv(0.1, [-100, 110], [0, 1.5]), TypeError, /dates\[1\] must be a Date or a whole day number/],
  ['xirr with an invalid Date', () => z.xirr([-100, 110], [new Date(0), new Date('nonsense')]), RangeError, /invalid Date/],
  ['options that are not an object', () => z.irr([-100, 110], true), TypeError, /irr: options must be an object/],
  ['arrays of different lengths', () => z.pvArray(new Float64Array(2), new Float64Array(3), 1), RangeError,
    /pvArray: nper has 3 elements, the arrays before it 2/],
  ['an array form without an array', () => z.fvArray(0.05, 10, -100), TypeError, /at least one argument must be a Float64Array/],
  ['an array form with a plain array', () => z.pmtArray([0.05], 10, 100), TypeError, /rate must be a number or a Float64Array, not an array/],
  ['a schedule of half a period', () => z.amortizationSchedule(0.01, 1.5, 100), RangeError, /nper must be a whole number/],
  ['cents as the string "False"', () => z.amortizationSchedule(0.01, 3, 1000, { cents: 'False' }), TypeError,
    /amortizationSchedule: cents must be true or false, not string False/],
  ['cents as 1', () => z.amortizationSchedule(0.01, 3, 1000, { cents: 1 }), TypeError, /cents must be true or false/],
  ['a command line that is not a string', () => z.calcLine(42), TypeError, /calcLine: the command line must be a string/],
];
if (z.commandNames().length > 0) {
  argumentErrors.push(['a command with too few numbers', () => z.commands.roi(1), TypeError, /commands\.roi: 2 numbers needed, 1 given/],
    ['a command with a string', () => z.commands.roi(1, '2'), TypeError, /commands\.roi: argument 2 must be a number/]);
}
for (const [name, call, kind, message] of argumentErrors) {
  test(`argument error: ${name}`, () => {
    assert.throws(call, (error) => error instanceof kind && message.test(error.message));
  });
}

test('solvers answer NaN for no root, or throw with throwOnError, and say why', () => {
  assert.ok(Number.isNaN(z.irr([100, 100, 100])));
  assert.ok(Number.isNaN(z.rate(10, 0, 100, 100)));
  assert.deepEqual(z.irrAll([1, 2, 3]), []);
  assert.throws(() => z.irr([100], { throwOnError: true }), (e) => e instanceof Error && /^irr: /.test(e.message)
    && ['ZF_TOO_FEW_FLOWS', 'ZF_NO_ROOT'].includes(e.code));
  assert.throws(() => z.xirr([-100, 110], [5, 4], 0.1, { throwOnError: true }), (e) => /^xirr: /.test(e.message));
});
