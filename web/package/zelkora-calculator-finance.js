// zelkora-calculator-finance: the library's seventeen financial calculations,
// compiled to WebAssembly, behind one synchronous call.
//
//   import { calcFinance } from 'zelkora-calculator-finance';
//   calcFinance('pv 1000 0.05 10');  // 'Present Value: 613.91 (Value today of future cash flow)'
//
// The module is embedded below as base64, so loading it needs no file access
// and no request in Node or in a browser; it is compiled and started while
// this file is imported (top-level await), and every call after that is
// synchronous.

const wasmBase64 = '@ZELKORA_WASM_BASE64@';

const decoder = new TextDecoder();
const encoder = new TextEncoder();

// A lone surrogate has no UTF-8. TextEncoder would write U+FFFD, three bytes;
// the native library writes '?', one byte, as for every code point UTF-8
// cannot carry, and so does this: the line's length, and so its reply, stay
// the native ones.
const loneSurrogates = /\p{Surrogate}/gu;
const wellFormed = String.prototype.isWellFormed
  ? (line) => (line.isWellFormed() ? line : line.replace(loneSurrogates, '?'))
  : (line) => line.replace(loneSurrogates, '?');
let memory;

// The one system call the C library makes: writing standard output, which
// only the help banner for an empty line does. It is dropped here; the
// banner is handed out by helpBanner() instead.
function fd_write(fd, iovs, count, written) {
  const view = new DataView(memory.buffer);
  let total = 0;
  for (let i = 0; i < count; ++i) {
    total += view.getUint32(iovs + 8 * i + 4, true);
  }
  view.setUint32(written, total, true);
  return 0;
}

const bytes = Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0));
const { instance } = await WebAssembly.instantiate(bytes, { wasi_snapshot_preview1: { fd_write } });
const wasm = instance.exports;
memory = wasm.memory;
wasm._initialize?.();

// The memory never grows, so views of it stay valid.
const input = new Uint8Array(memory.buffer, wasm.zelkora_input(), wasm.zelkora_input_capacity());
const reply = new Uint8Array(memory.buffer, wasm.zelkora_reply(), wasm.zelkora_reply_capacity());
// Node's Buffer turns a short UTF-8 reply into a string several times faster
// than TextDecoder does; browsers have only the latter.
const nodeMemory = typeof Buffer === 'function' ? Buffer.from(memory.buffer) : null;
const banner = decoder.decode(new Uint8Array(memory.buffer, wasm.zelkora_help_banner(), wasm.zelkora_help_banner_size()));

/**
 * Runs one command line and returns its reply: a result line, a usage line,
 * "Unknown function: NAME" or "ERROR!". zelkora-calculator-finance.d.ts has the whole contract.
 * @param {string} line
 * @returns {string}
 */
export function calcFinance(line) {
  if (typeof line !== 'string') {
    throw new TypeError('calcFinance: the command line must be a string');
  }
  // Whole characters while they fit: a line too long for the buffer still
  // arrives longer than the library takes, and is refused there.
  const { written } = encoder.encodeInto(wellFormed(line), input);
  const length = wasm.zelkora_calc(written);
  return nodeMemory
    ? nodeMemory.toString('utf8', reply.byteOffset, reply.byteOffset + length)
    : decoder.decode(reply.subarray(0, length));
}

/**
 * The help banner: the commands and their arguments, as the library writes
 * it for an empty line.
 * @returns {string}
 */
export function helpBanner() {
  return banner;
}
