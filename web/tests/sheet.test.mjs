// zelkora-calculator-finance/sheet: the table of cases every surface answers
// (tests/sheet/cases.txt, its dates given as Date objects), and the errors
// as Errors whose message is the code.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import test from 'node:test';

import { sheet } from 'zelkora-calculator-finance/sheet';

function value(text) {
  text = text.trim();
  const date = text.match(/^DATE\((\d+),\s*(\d+),\s*(\d+)\)$/);
  if (date) return new Date(Number(date[1]), Number(date[2]) - 1, Number(date[3]));
  if (text === 'TRUE' || text === 'FALSE') return text === 'TRUE';
  if (text.startsWith('{')) return text.slice(1, -1).split(';').map(value);
  return Number(text);
}

function splitArguments(text) {
  const parts = [];
  let depth = 0;
  let current = '';
  for (const ch of text) {
    if ('({'.includes(ch)) depth += 1;
    if (')}'.includes(ch)) depth -= 1;
    if (ch === ',' && depth === 0) {
      parts.push(current);
      current = '';
    } else {
      current += ch;
    }
  }
  if (current.trim()) parts.push(current);
  return parts.map(value);
}

const lines = readFileSync(process.env.ZELKORA_SHEET_CASES, 'utf8').split('\n');
lines.forEach((line, index) => {
  if (!line.trim() || line.startsWith('#')) return;
  const cut = line.lastIndexOf('=');
  const call = line.slice(0, cut).trim();
  const expected = line.slice(cut + 1).trim();
  const name = call.slice(0, call.indexOf('('));
  const args = splitArguments(call.slice(call.indexOf('(') + 1, call.lastIndexOf(')')));
  test(`${name} line ${index + 1}`, () => {
    if (expected.startsWith('#')) {
      assert.throws(() => sheet[name](...args), (e) => e instanceof Error && e.message === expected);
      return;
    }
    const got = sheet[name](...args);
    const digits = expected.includes('.') ? expected.split('.')[1].length : 0;
    if (expected.replace(/[-.]/g, '').replace(/^0+/, '').length >= 17) {
      assert.equal(got, Number(expected));
    } else {
      assert.ok(Math.abs(got - Number(expected)) <= 0.5 * 10 ** -digits * (1 + 1e-9), `${got} for ${expected}`);
    }
  });
});

test('serials and Dates agree, and a time of day is dropped', () => {
  const a = sheet.COUPNCD(40568, 40862, 2, 1);
  assert.equal(a, 40678);
  assert.equal(sheet.COUPNCD(new Date(2011, 0, 25, 23, 59), new Date(2011, 10, 15), 2, 1), a);
  assert.equal(sheet.COUPNCD(40568.9, 40862, 2.5, 1), a);
});

test('what is not a number is #VALUE!', () => {
  assert.throws(() => sheet.PRICE('2008-02-15', 43054, 0.0575, 0.065, 100, 2), { message: '#VALUE!' });
  assert.throws(() => sheet.NPV(0.1, [1, 'x']), { message: '#VALUE!' });
  assert.throws(() => sheet.PRICE(39493, 43054, 0.0575, 0.065, 100), { message: '#VALUE!' });
});

test('the CommonJS entry gives the same', () => {
  const require = createRequire(import.meta.url);
  const cjs = require('zelkora-calculator-finance/sheet');
  assert.equal(cjs.sheet.PRICE(39493, 43054, 0.0575, 0.065, 100, 2, 0), sheet.PRICE(39493, 43054, 0.0575, 0.065, 100, 2));
  assert.equal(sheet.NPV(0.1, -10000, 3000, 4200, 6800), sheet.NPV(0.1, [-10000, 3000, 4200, 6800]));
});
