// zelkora-calculator-finance: the ZelkoraCalculatorFinance library compiled to
// WebAssembly: its seventeen commands as text (calcFinance) and as numbers
// (commands), and numpy-financial's functions with their solvers.
//
//   import { calcFinance, pmt, irr } from 'zelkora-calculator-finance';
//   calcFinance('pv 1000 0.05 10');  // 'Present Value: 613.91 (Value today of future cash flow)'
//   pmt(0.075 / 12, 12 * 15, 200000); // -1854.0247200054619
//
// The module is embedded below as base64 and compiled and started
// synchronously while this file loads (it is small), so that import and
// require() both work and every call is synchronous. This file is the ES
// module; the package's CommonJS entry is made from it word for word, only
// the exports written the CommonJS way (web/tools/make-package.mjs).

const wasmBase64 = '@ZELKORA_WASM_BASE64@';

const decoder = new TextDecoder();
const encoder = new TextEncoder();
const hasBuffer = typeof Buffer === 'function';

// A lone surrogate has no UTF-8. TextEncoder would write U+FFFD, three bytes;
// the native library writes '?', one byte, as for every code point UTF-8
// cannot carry, and so does this: the line's length, and so its reply, stay
// the native ones.
const loneSurrogates = /\p{Surrogate}/gu;
const wellFormed = String.prototype.isWellFormed
  ? (line) => (line.isWellFormed() ? line : line.replace(loneSurrogates, '?'))
  : (line) => line.replace(loneSurrogates, '?');

const bytes = hasBuffer ? Buffer.from(wasmBase64, 'base64') : Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0));
let memory;
// The one system call the C library could make, writing standard output: the
// library's line path never does; anything written is dropped.
function fd_write(fd, iovs, count, written) {
  const view = new DataView(memory.buffer);
  let total = 0;
  for (let i = 0; i < count; ++i) {
    total += view.getUint32(iovs + 8 * i + 4, true);
  }
  view.setUint32(written, total, true);
  return 0;
}
const wasm = new WebAssembly.Instance(new WebAssembly.Module(bytes), { wasi_snapshot_preview1: { fd_write } }).exports;
memory = wasm.memory;
wasm._initialize?.();

// ---- Memory --------------------------------------------------------------
// The module's static buffers never move; the arrays of the array functions
// and the solvers go from `scratch` on, the memory grown when they need more.
// Growing replaces memory.buffer, so every view is made again then.
const scratch = wasm.zelkora_scratch();
const inputAddress = wasm.zelkora_input();
const inputCapacity = wasm.zelkora_input_capacity();
const replyAddress = wasm.zelkora_reply();
let input;
let heap;
let days;
let view;
let nodeMemory;
function makeViews() {
  input = new Uint8Array(memory.buffer, inputAddress, inputCapacity);
  heap = new Float64Array(memory.buffer);
  days = new BigInt64Array(memory.buffer);
  view = new DataView(memory.buffer);
  // Node's Buffer turns a short UTF-8 reply into a string several times
  // faster than TextDecoder does; browsers have only the latter.
  nodeMemory = hasBuffer ? Buffer.from(memory.buffer) : null;
}
makeViews();

// Makes room for `count` doubles from scratch on; returns the index of the
// first in heap.
function room(count) {
  const end = scratch + 8 * count;
  // heap spans the memory (only this grows it): cheaper than memory.buffer.
  const have = heap.length * 8;
  if (end > have) {
    memory.grow(Math.ceil((end - have) / 65536));
    makeViews();
  }
  return scratch / 8;
}

function text(address, length) {
  return nodeMemory
    ? nodeMemory.toString('utf8', address, address + length)
    : decoder.decode(new Uint8Array(memory.buffer, address, length));
}

function zeroTerminated(address) {
  const bytes = new Uint8Array(memory.buffer);
  let end = address;
  while (bytes[end] !== 0) {
    ++end;
  }
  return text(address, end - address);
}

// ---- Command lines ---------------------------------------------------------
// Where each field of a reply is (glue.cpp's reply_layout).
const [kindAt, valueAt, lengthAt, textAt, noteCountAt, notesAt, noteSize, noteOffsetAt, noteLengthAt, noteValueAt,
  noteFlagsAt, , noteBytes, maxFlows] = new Uint32Array(memory.buffer, wasm.zelkora_reply_layout(), 14);
const replyText = replyAddress + textAt;
// zf_reply_kind and the ZF_NOTE_* bits of line.h.
const kinds = ['result', 'usage', 'unknown', 'error', 'banner'];
const reasonOfBit = ['not-a-number', 'rate-percent']; // ZF_NOTE_NOT_A_NUMBER 1, ZF_NOTE_RATE_PERCENT 2

// Writes a line into the input buffer as UTF-8; returns its length in bytes.
// Whole characters while they fit: a line too long for the buffer still
// arrives longer than the library takes, and is refused there.
function writeLine(line, what) {
  if (typeof line !== 'string') {
    throw new TypeError(`${what}: the command line must be a string, not ${describe(line)}`);
  }
  return encoder.encodeInto(wellFormed(line), input).written;
}

/**
 * Runs one command line and returns its reply: a result line, a usage line,
 * "Unknown function: NAME" or "ERROR!". zelkora-calculator-finance.d.ts has the whole contract.
 * @param {string} line
 * @returns {string}
 */
export function calcFinance(line) {
  const length = wasm.zelkora_calc(writeLine(line, 'calcFinance'));
  return text(replyText, length);
}

/**
 * Runs one command line and returns its reply with what kind it is, the
 * result's value, the numbers the command read and notes on them.
 * @param {string} line
 */
export function calcLine(line) {
  const length = wasm.zelkora_calc(writeLine(line, 'calcLine'));
  const kind = kinds[view.getInt32(replyAddress + kindAt, true)];
  const numbers = [];
  const notes = [];
  const count = view.getUint32(replyAddress + noteCountAt, true);
  for (let i = 0; i < count; ++i) {
    const note = replyAddress + notesAt + i * noteSize;
    const flags = view.getUint32(note + noteFlagsAt, true);
    const value = view.getFloat64(note + noteValueAt, true);
    numbers.push(value);
    if (flags === 0) {
      continue;
    }
    const offset = view.getUint32(note + noteOffsetAt, true);
    const token = text(inputAddress + offset, view.getUint32(note + noteLengthAt, true));
    const reasons = reasonOfBit.filter((_, bit) => flags & (1 << bit));
    const at = room(noteBytes / 8) * 8;
    notes.push({ token, offset, value, reason: reasons[0], reasons,
      message: text(at, wasm.zf_note_text(inputAddress, note, at, noteBytes)) });
  }
  return { kind, text: text(replyText, length), value: view.getFloat64(replyAddress + valueAt, true), numbers, notes };
}

const banner = (() => {
  const at = room(1) * 8;
  const address = wasm.zf_help_banner(at);
  return text(address, view.getUint32(at, true));
})();

/**
 * The help banner: the commands and their arguments, as the library writes
 * it for an empty line.
 * @returns {string}
 */
export function helpBanner() {
  return banner;
}

const names = Array.from({ length: wasm.zf_command_count() }, (_, i) => zeroTerminated(wasm.zf_command_name(i)));

/**
 * The seventeen command names, in the library's table order.
 * @returns {string[]}
 */
export function commandNames() {
  return names.slice();
}

// ---- Arguments -------------------------------------------------------------

function describe(value) {
  if (value === null) {
    return 'null';
  }
  if (Array.isArray(value)) {
    return 'an array';
  }
  return typeof value === 'object' ? (value.constructor?.name ?? 'an object') : `${typeof value} ${String(value)}`;
}

function notANumberError(fn, name, value) {
  return new TypeError(`${fn}: ${name} must be a number, not ${value === undefined ? 'missing' : describe(value)}`);
}

// numpy-financial's words for when payments fall, and its 0 and 1.
const whenWords = { end: 0, finish: 0, e: 0, begin: 1, beginning: 1, start: 1, b: 1, 0: 0, 1: 1 };
function whenNumber(when, fn) {
  if (when === 'end' || when === 0) {
    return 0;
  }
  if (when === 'begin' || when === 1) {
    return 1;
  }
  if ((typeof when === 'string' || typeof when === 'number') && Object.hasOwn(whenWords, when)) {
    return whenWords[when];
  }
  throw new RangeError(`${fn}: when must be 'end' (0) or 'begin' (1), not ${describe(when)}`);
}

// ---- Closed forms ------------------------------------------------------------

/** Future value (numpy-financial's fv). */
export function fv(rate, nper, pmt, pv = 0, when = 'end') {
  if (typeof rate !== 'number') throw notANumberError('fv', 'rate', rate);
  if (typeof nper !== 'number') throw notANumberError('fv', 'nper', nper);
  if (typeof pmt !== 'number') throw notANumberError('fv', 'pmt', pmt);
  if (typeof pv !== 'number') throw notANumberError('fv', 'pv', pv);
  return wasm.zf_fv(rate, nper, pmt, pv, whenNumber(when, 'fv'));
}

/** Present value (numpy-financial's pv). */
export function pv(rate, nper, pmt, fv = 0, when = 'end') {
  if (typeof rate !== 'number') throw notANumberError('pv', 'rate', rate);
  if (typeof nper !== 'number') throw notANumberError('pv', 'nper', nper);
  if (typeof pmt !== 'number') throw notANumberError('pv', 'pmt', pmt);
  if (typeof fv !== 'number') throw notANumberError('pv', 'fv', fv);
  return wasm.zf_pv(rate, nper, pmt, fv, whenNumber(when, 'pv'));
}

/** Payment per period (numpy-financial's pmt). */
export function pmt(rate, nper, pv, fv = 0, when = 'end') {
  if (typeof rate !== 'number') throw notANumberError('pmt', 'rate', rate);
  if (typeof nper !== 'number') throw notANumberError('pmt', 'nper', nper);
  if (typeof pv !== 'number') throw notANumberError('pmt', 'pv', pv);
  if (typeof fv !== 'number') throw notANumberError('pmt', 'fv', fv);
  return wasm.zf_pmt(rate, nper, pv, fv, whenNumber(when, 'pmt'));
}

/** Number of periods (numpy-financial's nper). */
export function nper(rate, pmt, pv, fv = 0, when = 'end') {
  if (typeof rate !== 'number') throw notANumberError('nper', 'rate', rate);
  if (typeof pmt !== 'number') throw notANumberError('nper', 'pmt', pmt);
  if (typeof pv !== 'number') throw notANumberError('nper', 'pv', pv);
  if (typeof fv !== 'number') throw notANumberError('nper', 'fv', fv);
  return wasm.zf_nper(rate, pmt, pv, fv, whenNumber(when, 'nper'));
}

function checkPeriod(fn, rate, per, nper, pv, fv) {
  if (typeof rate !== 'number') throw notANumberError(fn, 'rate', rate);
  if (typeof per !== 'number') throw notANumberError(fn, 'per', per);
  if (typeof nper !== 'number') throw notANumberError(fn, 'nper', nper);
  if (typeof pv !== 'number') throw notANumberError(fn, 'pv', pv);
  if (typeof fv !== 'number') throw notANumberError(fn, 'fv', fv);
}

/** Interest part of the payment in period per (numpy-financial's ipmt). */
export function ipmt(rate, per, nper, pv, fv = 0, when = 'end') {
  checkPeriod('ipmt', rate, per, nper, pv, fv);
  return wasm.zf_ipmt(rate, per, nper, pv, fv, whenNumber(when, 'ipmt'));
}

/** Principal part of the payment in period per (numpy-financial's ppmt). */
export function ppmt(rate, per, nper, pv, fv = 0, when = 'end') {
  checkPeriod('ppmt', rate, per, nper, pv, fv);
  return wasm.zf_ppmt(rate, per, nper, pv, fv, whenNumber(when, 'ppmt'));
}

// ---- Array forms ------------------------------------------------------------
// One call into WebAssembly for up to this many elements: each array is
// copied into the module's memory in one piece (a number once, with stride
// 0), the library runs over it, the results are copied out.
const chunk = 1 << 20;

// A typed array whose buffer was transferred away: no view can be made on it.
function checkAttached(fn, name, array) {
  if (ArrayBuffer.isView(array) && array.byteLength === 0) {
    try {
      new Uint8Array(array.buffer);
    } catch {
      throw new TypeError(`${fn}: ${name} is a detached ${array.constructor.name}`);
    }
  }
}

// The arrays' length n (-1: none yet), once arg is checked.
function lengthWith(fn, name, arg, n) {
  if (typeof arg === 'number') return n;
  if (!(arg instanceof Float64Array)) {
    throw new TypeError(`${fn}: ${name} must be a number or a Float64Array, not ${arg === undefined ? 'missing' : describe(arg)}`);
  }
  checkAttached(fn, name, arg);
  if (n >= 0 && arg.length !== n) {
    throw new RangeError(`${fn}: ${name} has ${arg.length} elements, the arrays before it ${n}`);
  }
  return arg.length;
}

// Puts elements start .. end of arg, or the number, at heap[slot]; returns
// its stride. A whole array is copied as it is, no view made of it.
function put(arg, slot, start, end) {
  if (typeof arg === 'number') {
    heap[slot] = arg;
    return 0;
  }
  heap.set(end - start === arg.length ? arg : arg.subarray(start, end), slot);
  return 1;
}

// No array made but the result (heap.slice allocates and fills it at once).
function arrayForm(fn, call, [p, q, r, s], a, b, c, d, when, out) {
  const n = lengthWith(fn, s, d, lengthWith(fn, r, c, lengthWith(fn, q, b, lengthWith(fn, p, a, -1))));
  if (n < 0) {
    throw new TypeError(`${fn}: at least one argument must be a Float64Array`);
  }
  const whenValue = whenNumber(when, fn);
  checkAttached(fn, 'out', out);
  if (out !== undefined && (!(out instanceof Float64Array) || out.length !== n)) {
    throw new TypeError(`${fn}: out must be a Float64Array of ${n} elements`);
  }
  const size = Math.min(n, chunk);
  const base = room(5 * size);
  const result = base + 4 * size;
  for (let start = 0; start < n; start += size) {
    const end = Math.min(n, start + size);
    call(end - start, base * 8, put(a, base, start, end), (base + size) * 8, put(b, base + size, start, end),
      (base + 2 * size) * 8, put(c, base + 2 * size, start, end), (base + 3 * size) * 8,
      put(d, base + 3 * size, start, end), whenValue, result * 8);
    if (out === undefined && start === 0 && end === n) {
      return heap.slice(result, result + n);
    }
    out ??= new Float64Array(n);
    out.set(heap.subarray(result, result + end - start), start);
  }
  return out ?? new Float64Array(0);
}

/** fv over arrays: each argument a number or a Float64Array of one length. */
export function fvArray(rate, nper, pmt, pv = 0, when = 'end', out = undefined) {
  return arrayForm('fvArray', wasm.zf_fv_array, ['rate', 'nper', 'pmt', 'pv'], rate, nper, pmt, pv, when, out);
}

/** pv over arrays: each argument a number or a Float64Array of one length. */
export function pvArray(rate, nper, pmt, fv = 0, when = 'end', out = undefined) {
  return arrayForm('pvArray', wasm.zf_pv_array, ['rate', 'nper', 'pmt', 'fv'], rate, nper, pmt, fv, when, out);
}

/** pmt over arrays: each argument a number or a Float64Array of one length. */
export function pmtArray(rate, nper, pv, fv = 0, when = 'end', out = undefined) {
  return arrayForm('pmtArray', wasm.zf_pmt_array, ['rate', 'nper', 'pv', 'fv'], rate, nper, pv, fv, when, out);
}

// ---- Cash flows and solvers ---------------------------------------------------
// zf_status, in the header's order.
const statusNames = ['ZF_OK', 'ZF_NO_ROOT', 'ZF_TOO_FEW_FLOWS', 'ZF_ONE_SIGN', 'ZF_NOT_FINITE', 'ZF_DATES_OUT_OF_ORDER',
  'ZF_BAD_ARGUMENT', 'ZF_TOO_SMALL'];
const badArgument = 6;

function statusError(fn, status, Kind) {
  const error = new Kind(`${fn}: ${zeroTerminated(wasm.zf_status_text(status))}`);
  error.code = statusNames[status];
  return error;
}

// A solver's status other than ZF_OK: NaN, or an Error with throwOnError.
// ZF_BAD_ARGUMENT is the caller's mistake: always a RangeError.
function failed(fn, status, options) {
  if (status === badArgument) {
    throw statusError(fn, status, RangeError);
  }
  if (options?.throwOnError) {
    throw statusError(fn, status, Error);
  }
  return Number.NaN;
}

function checkOptions(fn, options) {
  if (options !== undefined && (options === null || typeof options !== 'object')) {
    throw new TypeError(`${fn}: options must be an object such as { throwOnError: true }, not ${describe(options)}`);
  }
}

// Copies cash flows (a Float64Array or an array of numbers) into the
// module's memory from index `at` of heap on.
function putValues(fn, values, at) {
  if (values instanceof Float64Array) {
    heap.set(values, at);
    return;
  }
  for (let i = 0; i < values.length; ++i) {
    const value = values[i];
    if (typeof value !== 'number') {
      throw new TypeError(`${fn}: values[${i}] must be a number, not ${describe(value)}`);
    }
    heap[at + i] = value;
  }
}

function checkValues(fn, values) {
  if (!(values instanceof Float64Array) && !Array.isArray(values)) {
    throw new TypeError(`${fn}: values must be an array of numbers or a Float64Array, not ${describe(values)}`);
  }
  checkAttached(fn, 'values', values);
}

const millisecondsPerDay = 86400000;

// A day number for each date: a Date's local year, month and day, the day
// it names in every time zone; a number is a day number as it is.
function putDays(fn, dates, at, n) {
  if (!Array.isArray(dates) && !ArrayBuffer.isView(dates)) {
    throw new TypeError(`${fn}: dates must be an array of Date objects or day numbers, not ${describe(dates)}`);
  }
  checkAttached(fn, 'dates', dates);
  if (dates.length !== n) {
    throw new RangeError(`${fn}: ${dates.length} dates for ${n} values`);
  }
  for (let i = 0; i < n; ++i) {
    const date = dates[i];
    let day;
    if (date instanceof Date) {
      day = Date.UTC(date.getFullYear(), date.getMonth(), date.getDate()) / millisecondsPerDay;
      if (!Number.isSafeInteger(day)) {
        throw new RangeError(`${fn}: dates[${i}] is an invalid Date`);
      }
    } else if (typeof date === 'number' && Number.isSafeInteger(date)) {
      day = date;
    } else {
      throw new TypeError(`${fn}: dates[${i}] must be a Date or a whole day number, not ${describe(date)}`);
    }
    days[at + i] = BigInt(day);
  }
}

/** Net present value of flows at times 0, 1, ... (numpy-financial's npv). */
export function npv(rate, values) {
  if (typeof rate !== 'number') throw notANumberError('npv', 'rate', rate);
  checkValues('npv', values);
  const at = room(values.length);
  putValues('npv', values, at);
  return wasm.zf_npv(rate, at * 8, values.length);
}

/** Modified internal rate of return (numpy-financial's mirr). */
export function mirr(values, financeRate, reinvestRate) {
  checkValues('mirr', values);
  if (typeof financeRate !== 'number') throw notANumberError('mirr', 'financeRate', financeRate);
  if (typeof reinvestRate !== 'number') throw notANumberError('mirr', 'reinvestRate', reinvestRate);
  const at = room(values.length);
  putValues('mirr', values, at);
  return wasm.zf_mirr(at * 8, values.length, financeRate, reinvestRate);
}

/** Net present value of dated flows, actual/365 (the spreadsheets' XNPV). */
export function xnpv(rate, values, dates) {
  if (typeof rate !== 'number') throw notANumberError('xnpv', 'rate', rate);
  checkValues('xnpv', values);
  const n = values.length;
  const at = room(2 * n);
  putValues('xnpv', values, at);
  putDays('xnpv', dates, at + n, n);
  return wasm.zf_xnpv(rate, at * 8, (at + n) * 8, n);
}

/** Rate per period (numpy-financial's rate): NaN, or thrown, when there is none. */
export function rate(nper, pmt, pv, fv = 0, when = 'end', guess = 0.1, options = undefined) {
  if (typeof nper !== 'number') throw notANumberError('rate', 'nper', nper);
  if (typeof pmt !== 'number') throw notANumberError('rate', 'pmt', pmt);
  if (typeof pv !== 'number') throw notANumberError('rate', 'pv', pv);
  if (typeof fv !== 'number') throw notANumberError('rate', 'fv', fv);
  if (typeof guess !== 'number') throw notANumberError('rate', 'guess', guess);
  checkOptions('rate', options);
  const at = room(1);
  const status = wasm.zf_rate(nper, pmt, pv, fv, whenNumber(when, 'rate'), guess, at * 8);
  return status === 0 ? heap[at] : failed('rate', status, options);
}

/** Internal rate of return, the root nearest zero (numpy-financial's irr). */
export function irr(values, options = undefined) {
  checkValues('irr', values);
  checkOptions('irr', options);
  const at = room(values.length + 1);
  putValues('irr', values, at + 1);
  const status = wasm.zf_irr((at + 1) * 8, values.length, at * 8);
  return status === 0 ? heap[at] : failed('irr', status, options);
}

/** Every internal rate of return in (-1, inf), in increasing order. */
export function irrAll(values, options = undefined) {
  checkValues('irrAll', values);
  checkOptions('irrAll', options);
  const n = values.length;
  // A polynomial of degree n - 1 has at most n - 1 roots.
  const capacity = Math.max(n - 1, 1);
  const at = room(n + capacity + 1);
  putValues('irrAll', values, at);
  const roots = at + n;
  const countAt = (roots + capacity) * 8;
  const status = wasm.zf_irr_all(at * 8, n, roots * 8, capacity, countAt);
  const found = Array.from(heap.subarray(roots, roots + view.getUint32(countAt, true)));
  if (status !== 0) {
    failed('irrAll', status, options);
  }
  return found;
}

/** Internal rate of return of dated flows (the spreadsheets' XIRR). */
export function xirr(values, dates, guess = 0.1, options = undefined) {
  checkValues('xirr', values);
  if (typeof guess !== 'number') throw notANumberError('xirr', 'guess', guess);
  checkOptions('xirr', options);
  const n = values.length;
  const at = room(2 * n + 1);
  putValues('xirr', values, at + 1);
  putDays('xirr', dates, at + 1 + n, n);
  const status = wasm.zf_xirr((at + 1) * 8, (at + 1 + n) * 8, n, guess, at * 8);
  return status === 0 ? heap[at] : failed('xirr', status, options);
}

/**
 * A loan's schedule period by period: payment, interest, principal and
 * balance as Float64Arrays of nper elements, exact or in whole cents.
 */
export function amortizationSchedule(rate, nper, pv, options = undefined) {
  if (typeof rate !== 'number') throw notANumberError('amortizationSchedule', 'rate', rate);
  if (!Number.isSafeInteger(nper) || nper < 0) {
    throw new RangeError(`amortizationSchedule: nper must be a whole number of periods, not ${describe(nper)}`);
  }
  // Refused before taking memory for it.
  if (nper > maxFlows) {
    throw new RangeError(`amortizationSchedule: nper must be at most ${maxFlows} periods, not ${nper}`);
  }
  if (typeof pv !== 'number') throw notANumberError('amortizationSchedule', 'pv', pv);
  checkOptions('amortizationSchedule', options);
  const when = whenNumber(options?.when ?? 'end', 'amortizationSchedule');
  const cents = options?.cents ?? false;
  if (typeof cents !== 'boolean') {
    throw new TypeError(`amortizationSchedule: cents must be true or false, not ${describe(cents)}`);
  }
  const at = room(4 * nper);
  const status = wasm.zf_amortization_schedule(rate, nper, pv, when, cents ? 1 : 0, at * 8,
    (at + nper) * 8, (at + 2 * nper) * 8, (at + 3 * nper) * 8);
  if (status !== 0) {
    throw statusError('amortizationSchedule', status, RangeError);
  }
  const column = (k) => heap.slice(at + k * nper, at + (k + 1) * nper);
  return { payment: column(0), interest: column(1), principal: column(2), balance: column(3) };
}

// ---- The seventeen commands as numbers --------------------------------------
// The very double each command formats in its reply, one function per command
// of the library's table, taking its arguments in the usage line's order.
function commandFunction(name) {
  const call = wasm[`zf_command_${name}`];
  const arity = call.length;
  return (...args) => {
    if (args.length < arity) {
      throw new TypeError(`commands.${name}: ${arity} numbers needed, ${args.length} given`);
    }
    for (let i = 0; i < arity; ++i) {
      if (typeof args[i] !== 'number') {
        throw new TypeError(`commands.${name}: argument ${i + 1} must be a number, not ${describe(args[i])}`);
      }
    }
    return call(...args);
  };
}
export const commands = Object.freeze(Object.fromEntries(names.map((name) => [name, commandFunction(name)])));
