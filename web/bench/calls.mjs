// Calls per second of calcFinance in Node on the lines of a file, and the
// time the module takes to load. Reports figures; never fails on speed.
//
//   node web/bench/calls.mjs MODULE LINES_FILE
//   (MODULE: build/wasm/web/package/zelkora-calculator-finance.js)
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [modulePath, linesPath] = process.argv.slice(2);
if (!linesPath) {
  console.error('usage: node calls.mjs MODULE LINES_FILE');
  process.exit(2);
}
const loadStart = performance.now();
const { calcFinance } = await import(pathToFileURL(resolve(modulePath)).href);
const loadMs = performance.now() - loadStart;

const lines = readFileSync(linesPath, 'utf8').split('\n').slice(0, -1);
let sink = 0;
function pass() {
  for (const line of lines) {
    sink += calcFinance(line).length;
  }
}
pass();  // warm up: the engine's optimising tiers
const rates = [];
for (let run = 0; run < 9; ++run) {
  const start = performance.now();
  pass();
  rates.push(lines.length / ((performance.now() - start) / 1000));
}
rates.sort((a, b) => a - b);
const median = rates[Math.floor(rates.length / 2)];
console.log(`module load (decode, compile, instantiate): ${loadMs.toFixed(1)} ms`);
console.log(`calcFinance in Node ${process.versions.node}: ${Math.round(median).toLocaleString('en-US')} calls/s `
  + `(${(1e9 / median).toFixed(0)} ns a call; median of 9 passes over ${lines.length} lines; `
  + `range ${Math.round(rates[0]).toLocaleString('en-US')} to ${Math.round(rates[rates.length - 1]).toLocaleString('en-US')})`);
if (sink === 0) {
  console.log('no replies');
}
