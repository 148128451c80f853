// The one table of replies (tests/replies.txt) through the package: each
// case is a command line, then its expected reply; '#' lines and blank lines
// are skipped; \t \r \n \\ and \u{HEX} stand for those characters.
//
//   ZELKORA_REPLIES=tests/replies.txt node --test
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { test } from 'node:test';

import { calcFinance } from 'zelkora-calculator-finance';

const file = process.env.ZELKORA_REPLIES;

function unescape(text) {
  return text.replace(/\\(?:u\{([0-9A-Fa-f]+)\}|(.))/g, (whole, code, c) => {
    if (code !== undefined) return String.fromCodePoint(Number.parseInt(code, 16));
    const meaning = { t: '\t', r: '\r', n: '\n', '\\': '\\' }[c];
    if (meaning === undefined) throw new Error(`unknown escape ${whole}`);
    return meaning;
  });
}

test('every reply of the table of replies', { skip: !(file && existsSync(file)) && 'no tests/replies.txt' }, () => {
  const lines = readFileSync(file, 'utf8').split('\n').filter((l) => l !== '' && !l.startsWith('#'));
  assert.equal(lines.length % 2, 0, 'a command line without its reply');
  assert.ok(lines.length > 0);
  const differing = [];
  for (let i = 0; i < lines.length; i += 2) {
    const [line, reply] = [unescape(lines[i]), unescape(lines[i + 1])];
    const got = calcFinance(line);
    if (got !== reply) differing.push(`${JSON.stringify(line)}: ${JSON.stringify(got)}, expected ${JSON.stringify(reply)}`);
  }
  assert.deepEqual(differing, []);
});
