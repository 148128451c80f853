// Calls per second of the package's typed pv, fv, pmt and irr against the
// same functions of `financial` (a numpy-financial port) and
// @formulajs/formulajs, on the same seeded inputs in one run; the
// Float64Array forms against `financial` called over the same arrays; the
// module's own exports called straight (the floor the package's JavaScript
// stands on); and the power's share of a call (the module's own power on
// each call's (1 + rate, nper)). Reports figures; never fails on speed.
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

// Ten yearly flows, an outlay and nine returns (one sign change), for irr.
const flowCases = 2000;
const flows = Array.from({ length: flowCases },
  () => [-(1000 + uniform() * 9000), ...Array.from({ length: 9 }, () => 100 + uniform() * 1500)]);

let sink = 0;
// Median of 9 timed passes after a warm-up pass; returns calls per second.
function rateOf(pass, calls = n) {
  pass();
  const rates = [];
  for (let run = 0; run < 9; ++run) {
    const start = performance.now();
    pass();
    rates.push(calls / ((performance.now() - start) / 1000));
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

const irr = {
  ours: () => { for (const values of flows) sink += ours.irr(values); },
  financial: () => { for (const values of flows) sink += financial.irr(values); },
  formulajs: () => { for (const values of flows) sink += formulajs.IRR(values); },
  check: (i) => [ours.irr(flows[i]), financial.irr(flows[i]), formulajs.IRR(flows[i])],
};

// The same inputs give the same answers, to the peers' pow's accuracy
// (irr: to their solvers' tolerance, formulajs's 1e-10 in npv, so 1e-6).
for (const [name, f] of Object.entries({ ...scalar, irr })) {
  let worst = 0;
  for (let i = 0; i < (f === irr ? flowCases : n); i += 97) {
    const [a, b, c] = f.check(i);
    worst = Math.max(worst, Math.abs(a - b) / Math.abs(a), Math.abs(a - c) / Math.abs(a));
  }
  if (!(worst < (f === irr ? 1e-6 : 1e-9))) {
    throw new Error(`${name}: the packages disagree by ${worst} (relative)`);
  }
}

const powerRate = rateOf(() => { for (let i = 0; i < n; ++i) sink += raw.zelkora_power(1 + rate[i], nper[i]); });
const mathPowRate = rateOf(() => { for (let i = 0; i < n; ++i) sink += Math.pow(1 + rate[i], nper[i]); });
const rawPvRate = rateOf(() => { for (let i = 0; i < n; ++i) sink += raw.zf_pv(rate[i], nper[i], pmt[i], amount[i], 0); });
// The module's array form and irr on inputs already in its memory: the
// library's own cost, no copying.
const at = raw.zelkora_scratch();
const missing = at + 8 * 5 * n - raw.memory.buffer.byteLength;
if (missing > 0) {
  raw.memory.grow(Math.ceil(missing / 65536));
}
const rawHeap = new Float64Array(raw.memory.buffer);
[rate, nper, pmt, amount].forEach((column, k) => rawHeap.set(column, at / 8 + k * n));
const rawPvArrayRate = rateOf(() => {
  raw.zf_pv_array(n, at, 1, at + 8 * n, 1, at + 16 * n, 1, at + 24 * n, 1, 0, at + 32 * n);
  sink += rawHeap[at / 8 + 4 * n];
});
flows.forEach((values, k) => rawHeap.set(values, at / 8 + 1 + 10 * k));
const rawIrrRate = rateOf(() => {
  for (let k = 0; k < flowCases; ++k) {
    raw.zf_irr(at + 8 * (1 + 10 * k), 10, at);
    sink += rawHeap[at / 8];
  }
}, flowCases);
// Ten elements a call, where a call's fixed cost shows: the result array
// made by the package, or `out` given.
const ten = rate.subarray(0, 10);
const tenOut = new Float64Array(10);
const calls = n / 10;
const tenRate = rateOf(() => { for (let i = 0; i < calls; ++i) sink += ours.pvArray(ten, 120, -100)[i % 10]; }, calls);
const tenOutRate = rateOf(() => {
  for (let i = 0; i < calls; ++i) sink += ours.pvArray(ten, 120, -100, 0, 'end', tenOut)[i % 10];
}, calls);

const format = (x) => Math.round(x).toLocaleString('en-US').padStart(12);
console.log(`typed functions in Node ${process.versions.node}, ${n.toLocaleString('en-US')} seeded inputs, `
  + 'median of 9 passes, calls (elements) per second:');
console.log('              ours  @formulajs/formulajs     financial   ours/formulajs  ours/financial');
const rates = {};
for (const [name, f] of Object.entries({ ...scalar, irr })) {
  const calls = f === irr ? flowCases : n;
  const [a, b, c] = [rateOf(f.ours, calls), rateOf(f.formulajs, calls), rateOf(f.financial, calls)];
  rates[name] = [a, b, c];
  console.log(`${name.padEnd(5)} ${format(a)} ${format(b)}          ${format(c)}   ${(a / b).toFixed(2).padStart(10)}x  ${(a / c).toFixed(2).padStart(10)}x`);
}
console.log('(irr: 10 yearly flows, an outlay and nine returns)');
console.log('Float64Array forms against financial in a loop over the same arrays:');
for (const [name, f] of Object.entries(scalar)) {
  const [a, c] = [rateOf(f.batch), rateOf(f.financialLoop)];
  rates[`${name}Array`] = [a, c];
  console.log(`${`${name}Array`.padEnd(9)} ${format(a)}   financial ${format(c)}   ${(a / c).toFixed(2)}x`);
}
const pvRate = rates.pv[0];
const ns = (callsPerSecond) => `${(1e9 / callsPerSecond).toFixed(1)} ns`;
const fastestIrr = Math.max(rates.irr[1], rates.irr[2]);
console.log(`in time per call: pv ${ns(pvRate)}, the fastest peer's ${ns(Math.max(rates.pv[1], rates.pv[2]))}; `
  + `pvArray ${ns(rates.pvArray[0])} an element; irr ${ns(rates.irr[0])}, the fastest peer's ${ns(fastestIrr)} `
  + `(${(fastestIrr / rates.irr[0]).toFixed(2)} of its time)`);
console.log(`pvArray on 10 elements: ${ns(tenRate)} a call, ${ns(tenOutRate)} with out given`);
console.log(`the module's exports called straight: zf_pv ${ns(rawPvRate)}, zf_pv_array ${ns(rawPvArrayRate)} an element `
  + `(inputs already in its memory), zf_irr ${ns(rawIrrRate)} (flows already there)`);
console.log(`the power alone (the module's, correctly rounded): ${format(powerRate)} calls/s; Math.pow ${format(mathPowRate)}; `
  + `the power is ${(100 * pvRate / powerRate).toFixed(0)} % of a pv call through the package, `
  + `${(100 * rawPvRate / powerRate).toFixed(0)} % of zf_pv itself`);
if (sink === 0) {
  console.log('no results');
}
