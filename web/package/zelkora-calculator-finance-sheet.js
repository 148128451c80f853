// zelkora-calculator-finance/sheet: the spreadsheet's financial functions,
// compiled to WebAssembly apart from the package's main module (so that each
// stays small) and started when this entry is first imported.
//
//   import { sheet } from 'zelkora-calculator-finance/sheet';
//   sheet.PRICE(new Date(2008, 1, 15), new Date(2017, 10, 15), 0.0575, 0.065, 100, 2); // 94.6343616213221
//   sheet.NPV(0.1, [-10000, 3000, 4200, 6800]);                                      // 1188.4434123352228
//
// The spreadsheet's names in capitals, its arguments in its order and its
// defaults. Dates are serial day numbers (days since 1899-12-30) or Date
// objects, whose local year, month and day count. An error value is thrown
// as an Error whose message is its text ("#NUM!", "#VALUE!", "#DIV/0!").
// The results are the C library's (sheet.h), bit for bit; docs/sheet.md
// states each function's formula, errors and accuracy.

const sheetWasmBase64 = '@ZELKORA_SHEET_WASM_BASE64@';

const sheetBytes =
  typeof Buffer === 'function'
    ? Buffer.from(sheetWasmBase64, 'base64')
    : Uint8Array.from(atob(sheetWasmBase64), (c) => c.charCodeAt(0));
let sheetMemory;
// The C library's one system call, never made by these functions: dropped.
function sheetWrite(fd, iovs, count, written) {
  new DataView(sheetMemory.buffer).setUint32(written, 0, true);
  return 0;
}
const lib = new WebAssembly.Instance(new WebAssembly.Module(sheetBytes), {
  wasi_snapshot_preview1: { fd_write: sheetWrite },
}).exports;
sheetMemory = lib.memory;
lib._initialize?.();

const resultAddress = lib.zelkora_sheet_result();
const scratch = lib.zelkora_sheet_scratch();
const errorTexts = ['', '#NUM!', '#VALUE!', '#DIV/0!'];
const msPerDay = 86400000;
const epochDays = 25569; // 1970-01-01 as a serial

function valueError() {
  return new Error('#VALUE!');
}

// A number argument: numbers and booleans, as spreadsheets take them.
function number(x) {
  if (typeof x === 'number') return x;
  if (typeof x === 'boolean') return x ? 1 : 0;
  throw valueError();
}

// A date: a serial, or a Date by its local calendar day.
function serial(x) {
  if (x instanceof Date) {
    const t = x.getTime();
    if (Number.isNaN(t)) throw valueError();
    return Date.UTC(x.getFullYear(), x.getMonth(), x.getDate()) / msPerDay + epochDays;
  }
  return number(x);
}

function answer(status) {
  if (status !== 0) throw new Error(errorTexts[status] ?? '#VALUE!');
  return new Float64Array(sheetMemory.buffer, resultAddress, 1)[0];
}

// Room for `count` 8-byte values from scratch on.
function room(count) {
  const end = scratch + 8 * count;
  const have = sheetMemory.buffer.byteLength;
  if (end > have) sheetMemory.grow(Math.ceil((end - have) / 65536));
}

function list(values) {
  if (!Array.isArray(values) && !ArrayBuffer.isView(values)) throw valueError();
  const flat = Array.from(values).flat(Infinity).map(number);
  return flat;
}

// values at scratch, dates (if any) after them; returns their addresses.
function place(values, dates) {
  room(values.length + (dates ? dates.length : 0) + 1);
  new Float64Array(sheetMemory.buffer, scratch, values.length).set(values);
  if (!dates) return [scratch, 0];
  const at = scratch + 8 * values.length;
  const d = new BigInt64Array(sheetMemory.buffer, at, dates.length);
  dates.forEach((x, i) => {
    const s = Math.trunc(serial(x));
    if (!Number.isFinite(s)) throw valueError();
    d[i] = BigInt(s);
  });
  return [scratch, at];
}

// Each function of numbers and dates: its arguments in order, name[:date][=default].
const table = {
  YEARFRAC: 'start_date:date end_date:date basis=0',
  COUPDAYBS: 'settlement:date maturity:date frequency basis=0',
  COUPDAYS: 'settlement:date maturity:date frequency basis=0',
  COUPDAYSNC: 'settlement:date maturity:date frequency basis=0',
  COUPNCD: 'settlement:date maturity:date frequency basis=0',
  COUPNUM: 'settlement:date maturity:date frequency basis=0',
  COUPPCD: 'settlement:date maturity:date frequency basis=0',
  PRICE: 'settlement:date maturity:date rate yld redemption frequency basis=0',
  YIELD: 'settlement:date maturity:date rate pr redemption frequency basis=0',
  DURATION: 'settlement:date maturity:date coupon yld frequency basis=0',
  MDURATION: 'settlement:date maturity:date coupon yld frequency basis=0',
  ACCRINT: 'issue:date first_interest:date settlement:date rate par frequency basis=0 calc_method=1',
  ACCRINTM: 'issue:date settlement:date rate par basis=0',
  ODDFPRICE: 'settlement:date maturity:date issue:date first_coupon:date rate yld redemption frequency basis=0',
  ODDFYIELD: 'settlement:date maturity:date issue:date first_coupon:date rate pr redemption frequency basis=0',
  ODDLPRICE: 'settlement:date maturity:date last_interest:date rate yld redemption frequency basis=0',
  ODDLYIELD: 'settlement:date maturity:date last_interest:date rate pr redemption frequency basis=0',
  DISC: 'settlement:date maturity:date pr redemption basis=0',
  INTRATE: 'settlement:date maturity:date investment redemption basis=0',
  RECEIVED: 'settlement:date maturity:date investment discount basis=0',
  PRICEDISC: 'settlement:date maturity:date discount redemption basis=0',
  YIELDDISC: 'settlement:date maturity:date pr redemption basis=0',
  PRICEMAT: 'settlement:date maturity:date issue:date rate yld basis=0',
  YIELDMAT: 'settlement:date maturity:date issue:date rate pr basis=0',
  TBILLEQ: 'settlement:date maturity:date discount',
  TBILLPRICE: 'settlement:date maturity:date discount',
  TBILLYIELD: 'settlement:date maturity:date pr',
  SLN: 'cost salvage life',
  SYD: 'cost salvage life per',
  DB: 'cost salvage life period month=12',
  DDB: 'cost salvage life period factor=2',
  VDB: 'cost salvage life start_period end_period factor=2 no_switch=0',
  AMORLINC: 'cost date_purchased:date first_period:date salvage period rate basis=0',
  AMORDEGRC: 'cost date_purchased:date first_period:date salvage period rate basis=0',
  FV: 'rate nper pmt pv=0 type=0',
  PV: 'rate nper pmt fv=0 type=0',
  PMT: 'rate nper pv fv=0 type=0',
  NPER: 'rate pmt pv fv=0 type=0',
  IPMT: 'rate per nper pv fv=0 type=0',
  PPMT: 'rate per nper pv fv=0 type=0',
  RATE: 'nper pmt pv fv=0 type=0 guess=0.1',
  CUMIPMT: 'rate nper pv start_period end_period type',
  CUMPRINC: 'rate nper pv start_period end_period type',
  ISPMT: 'rate per nper pv',
  PDURATION: 'rate pv fv',
  RRI: 'nper pv fv',
  EFFECT: 'nominal_rate npery',
  NOMINAL: 'effect_rate npery',
  DOLLARDE: 'fractional_dollar fraction',
  DOLLARFR: 'decimal_dollar fraction',
};

function define(name, signature) {
  const params = signature.split(' ').map((p) => {
    const [head, fallback] = p.split('=');
    const [argName, kind] = head.split(':');
    return { name: argName, date: kind === 'date', fallback: fallback === undefined ? undefined : Number(fallback) };
  });
  const call = lib[`zf_sheet_${name.toLowerCase()}`];
  const f = {
    [name](...args) {
      const c = params.map((p, i) => {
        const x = i < args.length && args[i] !== undefined ? args[i] : p.fallback;
        if (x === undefined) throw valueError();
        return p.date ? serial(x) : number(x);
      });
      return answer(call(...c, resultAddress));
    },
  }[name];
  return f;
}

const functions = {};
for (const [name, signature] of Object.entries(table)) functions[name] = define(name, signature);

functions.NPV = function NPV(rate, ...values) {
  const v = list(values);
  const [at] = place(v);
  return answer(lib.zf_sheet_npv(number(rate), at, v.length, resultAddress));
};
functions.IRR = function IRR(values, guess = 0.1) {
  const v = list(values);
  const [at] = place(v);
  return answer(lib.zf_sheet_irr(at, v.length, number(guess), resultAddress));
};
functions.MIRR = function MIRR(values, financeRate, reinvestRate) {
  const v = list(values);
  const [at] = place(v);
  return answer(lib.zf_sheet_mirr(at, v.length, number(financeRate), number(reinvestRate), resultAddress));
};
functions.XNPV = function XNPV(rate, values, dates) {
  const v = list(values);
  if (!Array.isArray(dates) || dates.length !== v.length) throw new Error('#NUM!');
  const [at, dat] = place(v, dates);
  return answer(lib.zf_sheet_xnpv(number(rate), at, dat, v.length, resultAddress));
};
functions.XIRR = function XIRR(values, dates, guess = 0.1) {
  const v = list(values);
  if (!Array.isArray(dates) || dates.length !== v.length) throw new Error('#NUM!');
  const [at, dat] = place(v, dates);
  return answer(lib.zf_sheet_xirr(at, dat, v.length, number(guess), resultAddress));
};
functions.FVSCHEDULE = function FVSCHEDULE(principal, schedule) {
  const v = list(schedule);
  const [at] = place(v);
  return answer(lib.zf_sheet_fvschedule(number(principal), at, v.length, resultAddress));
};

/** The spreadsheet's financial functions by name: sheet.PRICE(...), sheet.XIRR(...), ... */
export const sheet = Object.freeze(functions);
