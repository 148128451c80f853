// Lays out the npm package's folder from the sources in web/package: the
// module with the WebAssembly embedded as base64, package.json with the
// version, the README with the commands table of the library's README.
//
//   node make-package.mjs WASM SOURCE_DIR LIBRARY_README VERSION OUT_DIR
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [wasmPath, sourceDir, libraryReadme, version, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: node make-package.mjs WASM SOURCE_DIR LIBRARY_README VERSION OUT_DIR');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });

function fill(name, marker, text) {
  const template = readFileSync(join(sourceDir, name), 'utf8');
  if (!template.includes(marker)) {
    throw new Error(`${name}: no ${marker} to fill`);
  }
  writeFileSync(join(outDir, name), template.replace(marker, () => text));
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

fill('zelkora-calculator-finance.js', '@ZELKORA_WASM_BASE64@', readFileSync(wasmPath).toString('base64'));
fill('package.json', '@ZELKORA_NPM_VERSION@', version);
fill('README.md', '@ZELKORA_COMMANDS_TABLE@', commandsTable());
for (const name of ['zelkora-calculator-finance.d.ts', 'LICENSE']) {
  copyFileSync(join(sourceDir, name), join(outDir, name));
}
