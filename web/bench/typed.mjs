// Calls per second of the package's typed pv, fv and pmt against the same
// functions of `financial` (a numpy-financial port) and @formulajs/formulajs,
// on the same seeded inputs in one run; the Float64Array forms against
// `financial` called over the same arrays; and the power's share of a call
// (the module's own power on each call's (1 + rate, nper)). Reports figures;
// never fails on speed.
//
//   node web/bench/typed.mjs PACKAGE_MODULE WASM PEERS_DIR
//   (PEERS_DIR: where web/bench/package.json's peers are installed; measure.sh does it)
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [modulePath, wasmPath, peersDir] = process.argv.slice(2);
if (!peersDir) {
  console.error('usage: node typed.mjs PACKAGE_MODULE WASM PEERS_DIR');
  process.exit(2);
}
const ours = await import(pathToFileURL(resolve(modulePath)).href);
const peers = createRequire(join(resolve(peersDir), 'package.json'));
const financial = peers('financial');
const formulajs = peers('@formulajs/formulajs');
// The module itself, for its raw zf_pv and its power alone.
const raw = new WebAssembly.Instance(new WebAssembly.Module(readFileSync(wasmPath)),
  { wasi_snapshot_preview1: { fd_write: () => 0 } }).exports;
raw._initialize?.();

// Seeded inputs in the finance range: monthly rates, 1 to 40 years, payments
// and amounts to a million.
const n = 100000;
let seed = 20261218n;
function uniform() {
  seed = (seed * 6364136223846793005n + 1442695040888963407n) & 0xffffffffffffffffn;
  return Number(seed >> 11n) / 2 ** 53;
}
const rate = Float64Array.from({ length: n }, () => 0.0005 + uniform() * 0.015);
const nper = Float64Array.from({ length: n }, () => Math.floor(12 + uniform() * 468));
const pmt = Float64Array.from({ length: n }, () => -(10 + uniform() * 5000));
const amount = Float64Array.from({ length: n }, () => uniform() * 1e6);
const out = new Float64Array(n);

let sink = 0;
// Median of 9 timed passes after a warm-up pass; returns calls per second.
function rateOf(pass) {
  pass();
  const rates = [];
  for (let run = 0; run < 9; ++run) {
    const start = performance.now();
    pass();
    rates.push(n / ((performance.now() - start) / 1000));
  }
  rates.sort((a, b) => a - b);
  return rates[4];
}

const scalar = {
  pv: {
    ours: () => { for (let i = 0; i < n; ++i) sink += ours.pv(rate[i], nper[i], pmt[i], amount[i]); },
    financial: () => { for (let i = 0; i < n; ++i) sink += financial.pv(rate[i], nper[i], pmt[i], amount[i]); },
    formulajs: () => { for (let i = 0; i < n; ++i) sink += formulajs.PV(rate[i], nper[i], pmt[i], amount[i], 0); },
    batch: () => { ours.pvArray(rate, nper, pmt, amount, 'end', out); sink += out[0]; },
    financialLoop: () => { for (let i = 0; i < n; ++i) out[i] = financial.pv(rate[i], nper[i], pmt[i], amount[i]); sink += out[0]; },
    check: (i) => [ours.pv(rate[i], nper[i], pmt[i], amount[i]), financial.pv(rate[i], nper[i], pmt[i], amount[i]),
      formulajs.PV(rate[i], nper[i], pmt[i], amount[i], 0)],
  },
  fv: {
    ours: () => { for (let i = 0; i < n; ++i) sink += ours.fv(rate[i], nper[i], pmt[i], -amount[i]); },
    financial: () => { for (let i = 0; i < n; ++i) sink += financial.fv(rate[i], nper[i], pmt[i], -amount[i]); },
    formulajs: () => { for (let i = 0; i < n; ++i) sink += formulajs.FV(rate[i], nper[i], pmt[i], -amount[i], 0); },
    batch: () => { ours.fvArray(rate, nper, pmt, amount, 'end', out); sink += out[0]; },
    financialLoop: () => { for (let i = 0; i < n; ++i) out[i] = financial.fv(rate[i], nper[i], pmt[i], amount[i]); sink += out[0]; },
    check: (i) => [ours.fv(rate[i], nper[i], pmt[i], -amount[i]), financial.fv(rate[i], nper[i], pmt[i], -amount[i]),
      formulajs.FV(rate[i], nper[i], pmt[i], -amount[i], 0)],
  },
  pmt: {
    ours: () => { for (let i = 0; i < n; ++i) sink += ours.pmt(rate[i], nper[i], amount[i]); },
    financial: () => { for (let i = 0; i < n; ++i) sink += financial.pmt(rate[i], nper[i], amount[i]); },
    formulajs: () => { for (let i = 0; i < n; ++i) sink += formulajs.PMT(rate[i], nper[i], amount[i], 0, 0); },
    batch: () => { ours.pmtArray(rate, nper, amount, 0, 'end', out); sink += out[0]; },
    financialLoop: () => { for (let i = 0; i < n; ++i) out[i] = financial.pmt(rate[i], nper[i], amount[i]); sink += out[0]; },
    check: (i) => [ours.pmt(rate[i], nper[i], amount[i]), financial.pmt(rate[i], nper[i], amount[i]),
      formulajs.PMT(rate[i], nper[i], amount[i], 0, 0)],
  },
};

// The same inputs give the same answers, to the peers' pow's accuracy.
for (const [name, f] of Object.entries(scalar)) {
  let worst = 0;
  for (let i = 0; i < n; i += 97) {
    const [a, b, c] = f.check(i);
    worst = Math.max(worst, Math.abs(a - b) / Math.abs(a), Math.abs(a - c) / Math.abs(a));
  }
  if (!(worst < 1e-9)) {
    throw new Error(`${name}: the packages disagree by ${worst} (relative)`);
  }
}

const powerRate = rateOf(() => { for (let i = 0; i < n; ++i) sink += raw.zelkora_power(1 + rate[i], nper[i]); });
const mathPowRate = rateOf(() => { for (let i = 0; i < n; ++i) sink += Math.pow(1 + rate[i], nper[i]); });
const rawPvRate = rateOf(() => { for (let i = 0; i < n; ++i) sink += raw.zf_pv(rate[i], nper[i], pmt[i], amount[i], 0); });

const format = (x) => Math.round(x).toLocaleString('en-US').padStart(12);
console.log(`typed functions in Node ${process.versions.node}, ${n.toLocaleString('en-US')} seeded inputs, `
  + 'median of 9 passes, calls (elements) per second:');
console.log('              ours  @formulajs/formulajs     financial   ours/formulajs  ours/financial');
for (const [name, f] of Object.entries(scalar)) {
  const [a, b, c] = [rateOf(f.ours), rateOf(f.formulajs), rateOf(f.financial)];
  console.log(`${name.padEnd(5)} ${format(a)} ${format(b)}          ${format(c)}   ${(a / b).toFixed(2).padStart(10)}x  ${(a / c).toFixed(2).padStart(10)}x`);
}
console.log('Float64Array forms against financial in a loop over the same arrays:');
for (const [name, f] of Object.entries(scalar)) {
  const [a, c] = [rateOf(f.batch), rateOf(f.financialLoop)];
  console.log(`${`${name}Array`.padEnd(9)} ${format(a)}   financial ${format(c)}   ${(a / c).toFixed(2)}x`);
}
const pvRate = rateOf(scalar.pv.ours);
console.log(`the power alone (the module's, correctly rounded): ${format(powerRate)} calls/s; Math.pow ${format(mathPowRate)}`);
console.log(`zf_pv called straight: ${format(rawPvRate)} calls/s; the power is ${(100 * pvRate / powerRate).toFixed(0)} % `
  + `of a pv call through the package, ${(100 * rawPvRate / powerRate).toFixed(0)} % of zf_pv itself`);
if (sink === 0) {
  console.log('no results');
}
