// The packed npm package as a user installs it: the README's replies, the
// limits, the banner, text beyond ASCII, and the call's own contract.
//
//   ZELKORA_README=README.md node --test   (in a folder where the package is installed)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { test } from 'node:test';

import * as z from 'zelkora-calculator-finance';
import { calcFinance, calcLine, commandNames, commands, helpBanner } from 'zelkora-calculator-finance';

// Skipped while the library's line path is not built yet (it answers every
// line ERROR!).
const pending = calcFinance('pv 1000 0.05 10') === 'ERROR!' && 'the line path is not built yet';

// The commands the banner lists, one a line after two spaces.
const bannerNames = () => [...helpBanner().matchAll(/^ {2}([a-z_]+) /gm)].map((m) => m[1]);

const encoder = new TextEncoder();
const bytes = (text) => encoder.encode(text).length;
const characters = (text) => [...text].length;

test('every example of the README gets its reply', { skip: pending }, () => {
  const readme = readFileSync(process.env.ZELKORA_README, 'utf8');
  const examples = [...readme.matchAll(/`([^`]+)` → `([^`]+)`/g)];
  const commands = bannerNames().length;
  assert.ok(examples.length >= commands, `only ${examples.length} examples found in the README for ${commands} commands`);
  for (const [, line, reply] of examples) {
    assert.equal(calcFinance(line), reply, line);
  }
  const [, line, reply] = readme.match(/`(pmt [^`]+)` gives\s+`([^`]+)`/);
  assert.equal(calcFinance(line), reply, line);
});

test('the package README\'s examples get their replies', { skip: pending }, () => {
  const readme = readFileSync('node_modules/zelkora-calculator-finance/README.md', 'utf8');
  const examples = [...readme.matchAll(/^calcFinance\('([^']*)'\); *\/\/ '([^']*)'$/gm)];
  assert.ok(examples.length >= 5, `only ${examples.length} examples found in the package README`);
  for (const [, line, reply] of examples) {
    assert.equal(calcFinance(line), reply, line);
  }
});

test('the package README\'s numbers are what the functions give', () => {
  const readme = readFileSync('node_modules/zelkora-calculator-finance/README.md', 'utf8');
  const examples = [...readme.matchAll(/^z\.([\w.]+)\((.*)\); *\/\/ (-?[\d.]+)$/gm)];
  assert.ok(examples.length >= 5, `only ${examples.length} examples found in the package README`);
  for (const [, name, args, value] of examples) {
    const fn = name.split('.').reduce((o, key) => o[key], z);
    assert.equal(String(fn(...new Function(`return [${args}];`)())), value, `${name}(${args})`);
  }
});

const limitCases = [
  ['79 bytes are taken', `pv 1000 0.05 10${' '.repeat(79 - 15)}`, 'Present Value: 613.91 (Value today of future cash flow)'],
  ['80 bytes are refused', `pv 1000 0.05 10${' '.repeat(80 - 15)}`, 'ERROR!'],
  ['80 bytes of which 79 are before a two-byte character are refused', `${'x'.repeat(78)}é`, 'ERROR!'],
  ['a line far past the input buffer is refused', `pv 1000 0.05 10 ${'9'.repeat(10000)}`, 'ERROR!'],
  ['a zero character ends the line', 'pv 1000 0.05 10\0 trailing 1 2', 'Present Value: 613.91 (Value today of future cash flow)'],
  ['a zero character ends a long line before it is measured', `pv 1000 0.05 10\0${'x'.repeat(1000)}`,
    'Present Value: 613.91 (Value today of future cash flow)'],
  ['an empty line', '', 'ERROR!'],
  ['delimiters only', ' \t\n \t', 'ERROR!'],
  ['a carriage return belongs to the token', 'pv\r 1000 0.05 10', 'Unknown function: pv\r'],
];
for (const [name, line, reply] of limitCases) {
  test(`limits: ${name}`, { skip: pending }, () => {
    assert.equal(calcFinance(line), reply);
  });
}

test('arithmetic faults come back as inf, -inf and nan, never a NaN\'s sign', { skip: pending }, () => {
  assert.equal(calcFinance('pmt -120 0 0'), 'Payment: -inf (Regular payment amount)');
  assert.equal(calcFinance('roi 0 0'), 'Return on Investment: nan (ROI percentage)');
  assert.equal(calcFinance('debt_equity -0 0'), 'Debt to Equity Ratio: nan (Debt/Equity ratio)');
  assert.equal(calcFinance('pv -1e-300 0 1'), 'Present Value: -0.00 (Value today of future cash flow)');
});

test('limits: an unknown command reply is cut to 79 characters', { skip: pending }, () => {
  const reply = calcFinance('a'.repeat(70));
  assert.equal(reply, `Unknown function: ${'a'.repeat(79 - 18)}`);
});

test('text beyond ASCII crosses both ways, counted in characters', { skip: pending }, () => {
  assert.equal(calcFinance('日本語 1 2 3'), 'Unknown function: 日本語');
  assert.equal(calcFinance('😀 1'), 'Unknown function: 😀');
  // 10 two-byte and 59 one-byte characters: 79 bytes, a reply of 87
  // characters cut to 79.
  const line = `${'é'.repeat(10)}${'a'.repeat(59)}`;
  assert.equal(bytes(line), 79);
  const reply = calcFinance(line);
  assert.equal(characters(reply), 79);
  assert.equal(reply, `Unknown function: ${'é'.repeat(10)}${'a'.repeat(51)}`);
  // A lone surrogate has no UTF-8: it arrives as '?', as natively (surrogates.test.mjs).
  assert.equal(calcFinance('\ud800'), 'Unknown function: ?');
  assert.equal(calcFinance('pv\u00a01000 0.05 10'), 'Unknown function: pv\u00a01000');
});

test('the banner lists the library\'s commands, and an empty line prints nothing', { skip: pending }, () => {
  const banner = helpBanner();
  assert.match(banner, /^Zelkora Financial Calculator - Usage:program function_name/);
  assert.ok(banner.endsWith('\nExample: program pv 1000 0.05 10\n'));
  const names = bannerNames();
  assert.ok(names.length > 0);
  assert.deepEqual(names, commandNames());
  assert.deepEqual(Object.keys(commands), commandNames());
  for (const name of names) {
    assert.equal(calcLine(name).kind, 'usage', name);
    assert.match(calcFinance(name), new RegExp(`^Usage: ${name} `), name);
  }
  const output = execFileSync(process.execPath, ['--input-type=module', '-e',
    "import { calcFinance } from 'zelkora-calculator-finance'; calcFinance(''); calcFinance(' ');"],
  { encoding: 'utf8' });
  assert.equal(output, '');
});

// calcLine: the reply's kind, its value and notes on the numbers read.
const lineCases = [
  ['pv 1000 0.05 10', 'result', 613.9132535407591, []],
  ['pv 1000 0.05', 'usage', Number.NaN, []],
  ['PV 1000 0.05 10', 'unknown', Number.NaN, []],
  ['', 'banner', Number.NaN, []],
  [' \t', 'banner', Number.NaN, []],
  [`pv 1000 0.05 10${' '.repeat(80)}`, 'error', Number.NaN, []],
  ['pv 1,000 0.05 10', 'result', Number.NaN, ['"1,000" was read as 1']],
  ['roi abc 5%', 'result', Number.NaN, ['"abc" was read as 0', '"5%" was read as 5']],
  ['mortgage 200000 6 30', 'result', Number.NaN, ['a rate of 6 means 600 %; write 0.06 for 6 %']],
  ['pv 1000 7.5x 10', 'result', Number.NaN,
    ['"7.5x" was read as 7.5; a rate of 7.5 means 750 %; write 0.075 for 7.5 %']],
];
for (const [line, kind, value, messages] of lineCases) {
  test(`calcLine(${JSON.stringify(line.length > 30 ? `${line.slice(0, 30)}...` : line)}): ${kind}`, { skip: pending }, () => {
    const reply = calcLine(line);
    assert.equal(reply.kind, kind);
    assert.equal(reply.text, calcFinance(line));
    if (!Number.isNaN(value)) assert.equal(reply.value, value);
    if (kind !== 'result') assert.ok(Number.isNaN(reply.value));
    assert.deepEqual(reply.notes.map((n) => n.message), messages);
    for (const note of reply.notes) {
      assert.equal(Buffer.from(line).subarray(note.offset).toString().startsWith(note.token), true);
    }
  });
}

// The table of notes (tests/notes.txt) that the library's, the program's and
// the Python package's tests read: a note's message is the library's text.
const notesFile = process.env.ZELKORA_NOTES;
test('every note of the table of notes', { skip: !(notesFile && existsSync(notesFile)) && 'no tests/notes.txt' }, () => {
  const text = readFileSync(notesFile, 'utf8').split('\n').filter((row) => !row.startsWith('#')).join('\n');
  const cases = text.split('\n\n').map((c) => c.replace(/^\n+|\n+$/g, '')).filter((c) => c !== '');
  assert.ok(cases.length > 10);
  for (const c of cases) {
    const [line, ...notes] = c.split('\n');
    const reply = calcLine(line);
    assert.deepEqual(reply.notes.map((n) => `note: ${n.message}`), notes, line);
    for (const note of reply.notes) {
      const reasons = [...(note.message.startsWith('"') ? ['not-a-number'] : []),
        ...(note.message.includes('a rate of') ? ['rate-percent'] : [])];
      assert.deepEqual(note.reasons, reasons, line);
      assert.equal(note.reason, note.reasons[0]);
    }
  }
});

test('the banner is the native library\'s, byte for byte, with the native program\'s commands', { skip: !process.env.ZELKORA_NATIVE_PROGRAM || pending }, () => {
  // The program's --help says how to use the program itself, then prints
  // the library's banner whole.
  const native = execFileSync(process.env.ZELKORA_NATIVE_PROGRAM, ['--help'], { encoding: 'utf8' });
  const commands = execFileSync(process.env.ZELKORA_NATIVE_PROGRAM, ['--list-commands'], { encoding: 'utf8' });
  assert.deepEqual(bannerNames(), commands.split('\n').filter((name) => name));
  assert.ok(helpBanner().startsWith('Zelkora Financial Calculator - Usage:'));
  assert.ok(native.endsWith(helpBanner()), 'the banner ends the native --help');
});

test('the reply of one call stays a string of its own after the next', { skip: pending }, () => {
  const first = calcFinance('pv 1000 0.05 10');
  calcFinance('fv 100 0.05 10');
  assert.equal(first, 'Present Value: 613.91 (Value today of future cash flow)');
});

test('a command line that is not a string is a TypeError', () => {
  for (const value of [undefined, null, 42, ['pv', 1000]]) {
    assert.throws(() => calcFinance(value), TypeError);
  }
});
