// Lone surrogates: JavaScript strings may hold them, UTF-8 cannot. The
// native library, given such a line as wide text, counts each as one '?';
// the package must give the same replies (the expected replies below are the
// native library's, from CalcFinance on the same wide text).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { calcFinance } from 'zelkora-calculator-finance';

const x60 = 'x'.repeat(60);
const cases = [
  ['\ud800', 'Unknown function: ?'],
  ['\udc00x 1', 'Unknown function: ?x'],
  // 60 + 19 = 79 bytes as the library counts them, the most it takes; one
  // more and the line is too long.
  [`${x60}${'\ud800'.repeat(19)}`, `Unknown function: ${x60}?`],
  [`${x60}${'\ud800'.repeat(20)}`, 'ERROR!'],
  // A pair is one character; only the half after it is alone.
  ['\ud83d\ude00\ud83d', 'Unknown function: 😀?'],
  ['pv\ud800 1000 0.05 10', 'Unknown function: pv?'],
  ['pv 1000 0.05 10\udfff', 'Present Value: 613.91 (Value today of future cash flow)'],
];

test('a lone surrogate is one \'?\', as in the native library', () => {
  for (const [line, reply] of cases) {
    assert.equal(calcFinance(line), reply, JSON.stringify(line));
  }
});

test('without String.prototype.isWellFormed, as in older browsers, the replies are the same', async () => {
  const { isWellFormed } = String.prototype;
  delete String.prototype.isWellFormed;
  try {
    const fresh = await import(`${import.meta.resolve('zelkora-calculator-finance')}?without-is-well-formed`);
    for (const [line, reply] of cases) {
      assert.equal(fresh.calcFinance(line), reply, JSON.stringify(line));
    }
  } finally {
    if (isWellFormed) {
      String.prototype.isWellFormed = isWellFormed;  // eslint-disable-line no-extend-native
    }
  }
});
