// Lays out the npm package's folder from the sources in web/package: the
// ES module with the WebAssembly embedded as base64, the CommonJS entry made
// from it, package.json with the version, the README with the commands table
// of the library's README, the declarations for both entries.
//
//   node make-package.mjs WASM SOURCE_DIR LIBRARY_README VERSION OUT_DIR SHEET_WASM
//
// The spreadsheet functions' module (SHEET_WASM) goes into the entry
// zelkora-calculator-finance/sheet the same way, ES module and CommonJS.
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [wasmPath, sourceDir, libraryReadme, version, outDir, sheetWasmPath] = process.argv.slice(2);
if (!sheetWasmPath) {
  console.error('usage: node make-package.mjs WASM SOURCE_DIR LIBRARY_README VERSION OUT_DIR SHEET_WASM');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });

function fill(name, marker, text) {
  const template = readFileSync(join(sourceDir, name), 'utf8');
  if (!template.includes(marker)) {
    throw new Error(`${name}: no ${marker} to fill`);
  }
  const filled = template.replace(marker, () => text);
  writeFileSync(join(outDir, name), filled);
  return filled;
}

// The table under "## Commands": every row and its example reply.
function commandsTable() {
  const lines = readFileSync(libraryReadme, 'utf8').split('\n');
  const first = lines.findIndex((line) => line.startsWith('| Command and arguments |'));
  if (first < 0) {
    throw new Error(`${libraryReadme}: no commands table`);
  }
  let last = first;
  while (last < lines.length && lines[last].startsWith('|')) {
    ++last;
  }
  return lines.slice(first, last).join('\n');
}

// The CommonJS entry: the ES module word for word, its `export` keywords
// dropped and the same names assigned to module.exports at the end.
function commonJs(module) {
  const names = [...module.matchAll(/^export (?:function|const) (\w+)/gm)].map((m) => m[1]);
  if (names.length === 0 || /^export /m.test(module.replace(/^export (function|const) /gm, ''))) {
    throw new Error('the module exports something other than functions and constants');
  }
  return `'use strict';\n${module.replace(/^export (function|const) /gm, '$1 ')}\nmodule.exports = { ${names.join(', ')} };\n`;
}

const esModule = fill('zelkora-calculator-finance.js', '@ZELKORA_WASM_BASE64@', readFileSync(wasmPath).toString('base64'));
writeFileSync(join(outDir, 'zelkora-calculator-finance.cjs'), commonJs(esModule));
copyFileSync(join(sourceDir, 'zelkora-calculator-finance.d.ts'), join(outDir, 'zelkora-calculator-finance.d.cts'));
const sheetModule = fill('zelkora-calculator-finance-sheet.js', '@ZELKORA_SHEET_WASM_BASE64@',
  readFileSync(sheetWasmPath).toString('base64'));
writeFileSync(join(outDir, 'zelkora-calculator-finance-sheet.cjs'), commonJs(sheetModule));
copyFileSync(join(sourceDir, 'zelkora-calculator-finance-sheet.d.ts'),
  join(outDir, 'zelkora-calculator-finance-sheet.d.cts'));
fill('package.json', '@ZELKORA_NPM_VERSION@', version);
fill('README.md', '@ZELKORA_COMMANDS_TABLE@', commandsTable());
for (const name of ['zelkora-calculator-finance.d.ts', 'zelkora-calculator-finance-sheet.d.ts', 'LICENSE']) {
  copyFileSync(join(sourceDir, name), join(outDir, name));
}
