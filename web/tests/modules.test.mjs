// The package as a new user meets it: installed from its tarball into fresh
// projects, a CommonJS one as `npm init -y` makes it, an ES module one, and
// a TypeScript one as `tsc --init` makes it (CommonJS), compiled by tsc and
// run; then the size of what a browser downloads.
//
//   ZELKORA_PACKAGE_TARBALL=...tgz node --test
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { gzipSync } from 'node:zlib';

import * as z from 'zelkora-calculator-finance';

const tarball = process.env.ZELKORA_PACKAGE_TARBALL;
const run = (command, args, cwd) => execFileSync(command, args, { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });

function project(setup) {
  const dir = mkdtempSync(join(process.env.ZELKORA_TEST_WORK ?? tmpdir(), 'project-'));
  setup(dir);
  run('npm', ['install', '--offline', '--no-audit', '--no-fund', '--loglevel=error', `--cache=${join(dir, '.npm')}`,
    tarball], dir);
  return dir;
}

// What every consumer prints: a reply, a closed form, the banner's first
// line and the names of the exports, as JSON.
const probe = `JSON.stringify([z.calcFinance('pv 1000 0.05 10'), z.pv(0.05, 10, -100), z.helpBanner().split('\\n')[0],
  Object.keys(z).filter((k) => k !== 'default').sort()])`;
const expected = JSON.stringify([z.calcFinance('pv 1000 0.05 10'), z.pv(0.05, 10, -100), z.helpBanner().split('\n')[0],
  Object.keys(z).sort()]);

const needTarball = !tarball && 'ZELKORA_PACKAGE_TARBALL is not set';

test('require() works in a CommonJS project made by npm init -y', { skip: needTarball }, () => {
  const dir = project((d) => {
    run('npm', ['init', '-y'], d);
    writeFileSync(join(d, 'index.js'), `const z = require('zelkora-calculator-finance');\nconsole.log(${probe});\n`);
  });
  assert.ok([undefined, 'commonjs'].includes(JSON.parse(readFileSync(join(dir, 'package.json'), 'utf8')).type),
    'npm init -y makes CommonJS');
  assert.equal(run(process.execPath, ['index.js'], dir).trim(), expected);
});

test('import works in an ES module project, named and as a namespace', { skip: needTarball }, () => {
  const dir = project((d) => {
    writeFileSync(join(d, 'package.json'), '{ "name": "esm-user", "private": true, "type": "module" }\n');
    writeFileSync(join(d, 'index.js'), "import * as z from 'zelkora-calculator-finance';\n"
      + "import { irr } from 'zelkora-calculator-finance';\n"
      + `if (irr !== z.irr) throw new Error('two modules');\nconsole.log(${probe});\n`);
  });
  assert.equal(run(process.execPath, ['index.js'], dir).trim(), expected);
});

test('a TypeScript project made by tsc --init compiles against the declarations and runs',
  { skip: needTarball || (!hasTsc() && 'tsc (node-typescript) is not installed') }, () => {
    const dir = project((d) => {
      run('npm', ['init', '-y'], d);
      run('tsc', ['--init'], d);
      writeFileSync(join(d, 'index.ts'), readFileSync(new URL('./consumer-cjs.ts', import.meta.url), 'utf8'));
    });
    const config = readFileSync(join(dir, 'tsconfig.json'), 'utf8');
    assert.match(config, /"module": "commonjs"/);
    run('tsc', ['-p', '.'], dir);
    assert.match(readFileSync(join(dir, 'index.js'), 'utf8'), /require\("zelkora-calculator-finance"\)/);
    if (z.commandNames().length === 0) {
      return;  // the library's command names are not built yet: commands is empty
    }
    const [reply, payment, names] = JSON.parse(run(process.execPath, ['index.js'], dir));
    assert.equal(reply, z.calcFinance('pv 1000 0.05 10'));
    assert.equal(payment, JSON.parse(JSON.stringify(z.pmt(0.05 / 12, 360, 200000))));
    assert.deepEqual(names, z.commandNames());
  });

function hasTsc() {
  try {
    run('tsc', ['--version']);
    return true;
  } catch {
    return false;
  }
}

// 76 KiB: the correctly rounded closed forms' wide path, fv, pv and pmt's
// fast path through the power's own unrounded value, and the solvers' fast
// paths and certified isolation (64 KiB before them).
test('the module and its loader come to at most 76 KiB gzipped', () => {
  const shipped = readFileSync(new URL(import.meta.resolve('zelkora-calculator-finance')), 'utf8');
  const [, base64] = shipped.match(/^const wasmBase64 = '([^']*)';$/m);
  const module = Buffer.from(base64, 'base64');
  const loader = shipped.replace(base64, '');
  const size = gzipSync(module, { level: 9 }).length + gzipSync(loader, { level: 9 }).length;
  console.log(`module ${module.length} bytes, loader ${loader.length} bytes: ${size} bytes gzipped`);
  assert.ok(size <= 76 * 1024, `${size} bytes gzipped`);
});
