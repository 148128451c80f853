// The package against the native program: the same seeded command lines
// answered by `zelkora-finance -` (batch mode) and by calcFinance, line for
// line, identical.
//
//   ZELKORA_NATIVE_PROGRAM=.../zelkora-finance ZELKORA_CASE_LINES=.../case_lines node --test
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { test } from 'node:test';

import { calcFinance } from 'zelkora-calculator-finance';

const native = process.env.ZELKORA_NATIVE_PROGRAM;
const caseLines = process.env.ZELKORA_CASE_LINES;
const count = process.env.ZELKORA_CASE_COUNT ?? '20000';

// Lines the generator does not write: text beyond ASCII, limits, empty ones.
const extraLines = [
  '', ' \t ', 'pv 1000 0.05 10', 'PV 1000 0.05 10', 'mortgage 200000 0.06 30', 'pmt 120 0 0', 'pmt -120 0 0',
  'pv 0 0 0', 'ci 100 0 0 0', 'eff_rate 0.12 0', 'roi 0 0', 'pv 1e308 -1 1', 'pv 1000 0.05 10years',
  'pv 1000 x 10', 'pv 0x10 0 1', 'pv inf 0 1', 'pv .5 0 1', 'pv 5. 0 1', 'pv -0 0 1', 'pv 1e-400 0 1',
  'fv 1e300 1e10 1e10', 'bond_price 1000 0.05 0.06 10 extra', '日本語 1 2', 'é 1 2 3', '😀',
  `${'é'.repeat(10)}${'a'.repeat(59)}`, `${'x'.repeat(78)}é`, 'a'.repeat(79), 'a'.repeat(80),
  `pv 1000 0.05 ${'1'.repeat(60)}`, `fv 1 1 ${'9'.repeat(40)}`,
];

test('seeded lines: the package answers as the native program does', { skip: !native || !caseLines || (calcFinance('pv 1000 0.05 10') === 'ERROR!' && 'the line path is not built yet') }, () => {
  assert.ok(existsSync(native), `${native} is missing: build the release preset's zelkora-finance first, `
    + 'or configure with -DZELKORA_NATIVE_PROGRAM=another (empty to skip this test)');
  const generated = execFileSync(caseLines, [count, '20261218'], { encoding: 'utf8', maxBuffer: 1 << 28 });
  const lines = [...generated.split('\n').slice(0, -1), ...extraLines];
  const replies = execFileSync(native, ['-'], { input: `${lines.join('\n')}\n`, encoding: 'utf8', maxBuffer: 1 << 28 })
    .split('\n').slice(0, -1);
  assert.equal(replies.length, lines.length);
  const differing = [];
  lines.forEach((line, i) => {
    const reply = calcFinance(line);
    if (reply !== replies[i]) {
      differing.push(`${JSON.stringify(line)}: native ${JSON.stringify(replies[i])}, package ${JSON.stringify(reply)}`);
    }
  });
  assert.deepEqual(differing.slice(0, 20), [], `${differing.length} of ${lines.length} replies differ`);
});
