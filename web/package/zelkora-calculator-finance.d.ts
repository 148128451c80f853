/**
 * Runs one command line and returns its reply, synchronously.
 *
 * The line is a command name, then up to four numbers, separated by spaces,
 * tabs or line feeds (`"pv 1000 0.05 10"`); tokens after the fifth are
 * ignored, a token that is not a number counts as 0, and a zero character
 * ends the line. The reply is one line of at most 79 characters:
 *
 * - `"Title: value (description)"`, the value with two decimals
 *   (`"Present Value: 613.91 (Value today of future cash flow)"`; `inf`,
 *   `-inf` and `nan` for what the arithmetic gives);
 * - the command's usage line (`"Usage: pv future_value rate periods"`) when
 *   too few numbers are given;
 * - `"Unknown function: NAME"` for a name that is not a command, cut to 79
 *   characters;
 * - `"ERROR!"` for a line with no token, a line longer than 79 bytes as
 *   UTF-8, or a value too long to show.
 *
 * Nothing is printed, nothing is kept between calls, nothing is allocated.
 *
 * @throws {TypeError} when `line` is not a string.
 */
export function calcFinance(line: string): string;

/**
 * What kind of reply a line got: a result, the command's usage line, an
 * unknown command, `ERROR!` (a line too long, a value too wide), or a line
 * with no token, for which a host shows the help banner.
 */
export type ReplyKind = 'result' | 'usage' | 'unknown' | 'error' | 'banner';

/** A note on one number token of a result's line: one for each token that has any. */
export interface TokenNote {
  /** The token as written, e.g. `"1,000"`. */
  token: string;
  /** Where it starts in the line, in bytes of UTF-8. */
  offset: number;
  /** What the library read it as, e.g. 1. */
  value: number;
  /**
   * `'not-a-number'`: the token is not wholly a number (`abc` is read as 0,
   * `1,000` as 1, `5%` as 5); `'rate-percent'`: a rate of 1 or more, which
   * the library takes as a fraction (6 is 600 %).
   */
  reason: 'not-a-number' | 'rate-percent';
  /** Every reason the token has, `reason` first: `6%` as a rate has both. */
  reasons: ('not-a-number' | 'rate-percent')[];
  /**
   * In the library's words, as the zelkora-finance program shows them after
   * "note: ", numbers in their shortest form:
   * `"1,000" was read as 1`, `a rate of 6 means 600 %; write 0.06 for 6 %`,
   * `"6%" was read as 6; a rate of 6 means 600 %; write 0.06 for 6 %`.
   */
  message: string;
}

export interface LineReply {
  kind: ReplyKind;
  /** The reply, the very text calcFinance returns for the line. */
  text: string;
  /** The result's value (the double shown with two decimals); NaN for any other kind. */
  value: number;
  /** The numbers the command read, in the usage line's order, as the library read them; for a result only. */
  numbers: number[];
  /** Notes on the numbers read, for a result only; empty when every token is wholly a number. */
  notes: TokenNote[];
}

/**
 * Runs one command line as calcFinance does and returns the reply with its
 * kind, the result's value, the numbers read and notes on them.
 *
 * @example calcLine('mortgage 200000 6 30').notes[0].message
 *   // 'a rate of 6 means 600 %; write 0.06 for 6 %'
 * @throws {TypeError} when `line` is not a string.
 */
export function calcLine(line: string): LineReply;

/**
 * The help banner: every command with its arguments, several lines of text
 * ending in a line feed. The native library writes it to standard output for
 * an empty line; here it is only returned.
 */
export function helpBanner(): string;

/** The seventeen command names, in the library's table order (a new array each call). */
export function commandNames(): string[];

/**
 * When payments fall: at the end of each period (`'end'` or 0, the default)
 * or at its beginning (`'begin'` or 1). numpy-financial's other words
 * (`'finish'`, `'start'`, `'beginning'`, `'e'`, `'b'`) are taken too; anything
 * else is a RangeError.
 */
export type When = 'end' | 'begin' | 0 | 1 | 'finish' | 'start' | 'beginning' | 'e' | 'b';

// The closed forms: numpy-financial's signatures, defaults and signs (money
// paid out is negative). Each returns NaN where numpy-financial does, and
// throws a TypeError for an argument that is not a number, a RangeError for a
// `when` that is not one of the above.

/**
 * Future value: `-pv * t - pmt * (1 + rate * when) / rate * (t - 1)`,
 * t = (1 + rate) ^ nper; `-(pv + pmt * nper)` at rate 0.
 * @example fv(0.05 / 12, 10 * 12, -100, -100) // 15692.928894335748
 */
export function fv(rate: number, nper: number, pmt: number, pv?: number, when?: When): number;

/**
 * Present value: `-(fv + pmt * f) / t`, t = (1 + rate) ^ nper,
 * f = (1 + rate * when) * (t - 1) / rate (nper at rate 0).
 * @example pv(0.05 / 12, 10 * 12, -100, 15692.93) // -100.00067131625819
 */
export function pv(rate: number, nper: number, pmt: number, fv?: number, when?: When): number;

/**
 * Payment per period: `-(fv + pv * t) / f`, t and f as for pv.
 * @example pmt(0.075 / 12, 12 * 15, 200000) // -1854.0247200054619
 */
export function pmt(rate: number, nper: number, pv: number, fv?: number, when?: When): number;

/**
 * Number of periods; NaN where no number of periods reaches fv.
 * @example nper(0.07 / 12, -150, 8000) // 64.07334877066185
 */
export function nper(rate: number, pmt: number, pv: number, fv?: number, when?: When): number;

/**
 * Interest part of the payment in period per (1 to nper; NaN outside).
 * @example ipmt(0.0824 / 12, 1, 12, 2500) // -17.166666666666668
 */
export function ipmt(rate: number, per: number, nper: number, pv: number, fv?: number, when?: When): number;

/** Principal part of the payment in period per: pmt - ipmt. */
export function ppmt(rate: number, per: number, nper: number, pv: number, fv?: number, when?: When): number;

// The array forms: element i of the result is the scalar function of element
// i of each array argument (a number stands for every element, as numpy
// broadcasts it), with the same bits. The arrays cross into WebAssembly once
// each (per 1,048,576 elements). All array arguments must have one length
// (RangeError otherwise) and at least one must be a Float64Array (TypeError
// otherwise); `out`, when given, is a Float64Array of that length that
// receives the results and is returned.

/** fv over arrays. */
export function fvArray(rate: number | Float64Array, nper: number | Float64Array, pmt: number | Float64Array,
  pv?: number | Float64Array, when?: When, out?: Float64Array): Float64Array;
/** pv over arrays. */
export function pvArray(rate: number | Float64Array, nper: number | Float64Array, pmt: number | Float64Array,
  fv?: number | Float64Array, when?: When, out?: Float64Array): Float64Array;
/** pmt over arrays. */
export function pmtArray(rate: number | Float64Array, nper: number | Float64Array, pv: number | Float64Array,
  fv?: number | Float64Array, when?: When, out?: Float64Array): Float64Array;

/** Cash flows: an array of numbers or a Float64Array, at most 1,000,000 of them. */
export type Flows = readonly number[] | Float64Array;

/**
 * Dates of cash flows: Date objects, each counted as the calendar day of its
 * local year, month and day (`new Date(2008, 0, 1)` is 1 January 2008 in
 * every time zone; `new Date('2008-01-01')` is UTC midnight, which west of
 * Greenwich is still 31 December locally), or whole day numbers of any
 * epoch (only differences count).
 */
export type Dates = readonly (Date | number)[];

/**
 * How a solver reports that it has no answer: by default it returns NaN
 * (irrAll: the roots it found, possibly none); with `throwOnError: true` it
 * throws an Error whose `code` is the library's status name (`'ZF_NO_ROOT'`,
 * `'ZF_TOO_FEW_FLOWS'`, `'ZF_ONE_SIGN'`, `'ZF_NOT_FINITE'`,
 * `'ZF_DATES_OUT_OF_ORDER'`) and whose message says it in words.
 */
export interface SolverOptions {
  throwOnError?: boolean;
}

/** The Error a solver throws with `throwOnError`, or a RangeError for `ZF_BAD_ARGUMENT`. */
export interface SolverError extends Error {
  code: 'ZF_NO_ROOT' | 'ZF_TOO_FEW_FLOWS' | 'ZF_ONE_SIGN' | 'ZF_NOT_FINITE' | 'ZF_DATES_OUT_OF_ORDER'
    | 'ZF_BAD_ARGUMENT' | 'ZF_TOO_SMALL';
}

/**
 * Net present value of flows at times 0, 1, ..., the first not discounted
 * (numpy-financial's; spreadsheets discount it once). NaN for no flows.
 * @example npv(0.08, [-40000, 5000, 8000, 12000, 30000]) // 3065.2226681795255
 */
export function npv(rate: number, values: Flows): number;

/**
 * Modified internal rate of return; NaN when the flows are not of both signs.
 * @example mirr([-4500, -800, 800, 800, 600, 600, 800, 800, 700, 3000], 0.08, 0.055) // 0.0665971750315535
 */
export function mirr(values: Flows, financeRate: number, reinvestRate: number): number;

/**
 * Net present value of dated flows, as spreadsheets define XNPV:
 * sum of values[i] / (1 + rate) ^ ((day[i] - day[0]) / 365).
 * @throws {RangeError} when dates and values differ in length.
 */
export function xnpv(rate: number, values: Flows, dates: Dates): number;

/**
 * Rate per period at which nper payments of pmt repay pv to fv: the root
 * nearest guess, a double next to the exact root; NaN (or thrown) when there
 * is none.
 * @example rate(10, 0, -3500, 10000) // 0.1106908537142689
 */
export function rate(nper: number, pmt: number, pv: number, fv?: number, when?: When, guess?: number,
  options?: SolverOptions): number;

/**
 * Internal rate of return: the rate in (-1, inf) that makes npv zero, with
 * several the one nearest zero; NaN (or thrown) when there is none.
 * @example irr([-100, 39, 59, 55, 20]) // 0.28094842115996066
 */
export function irr(values: Flows, options?: SolverOptions): number;

/** Every internal rate of return in (-1, inf), in increasing order; empty when there is none. */
export function irrAll(values: Flows, options?: SolverOptions): number[];

/**
 * Internal rate of return of dated flows, as spreadsheets define XIRR: the
 * root nearest guess (0.1 by default); NaN (or thrown) when there is none or
 * a date comes before the first.
 */
export function xirr(values: Flows, dates: Dates, guess?: number, options?: SolverOptions): number;

export interface ScheduleOptions {
  when?: When;
  /**
   * As lenders do it: the payment rounded to the cent, each period's interest
   * rounded to the cent (halves away from zero), the last payment adjusted so
   * that the balance ends at exactly 0.00. Default false: the exact schedule
   * of pmt, ipmt and ppmt.
   */
  cents?: boolean;
}

/** A schedule's columns, one element per period (period k + 1 at index k). */
export interface Schedule {
  /** The payment, negative for a positive pv (money paid out). */
  payment: Float64Array;
  interest: Float64Array;
  principal: Float64Array;
  /** What is still owed after the period's payment: positive, ending at 0. */
  balance: Float64Array;
}

/**
 * A loan of pv repaid in nper equal payments at rate per period, period by
 * period.
 * @example amortizationSchedule(0.01, 12, 500, { cents: true }).payment[0] // -44.42
 * @throws {RangeError} for an nper that is not a whole number from 1 to
 *   1,000,000 (refused before any memory is taken), a rate or pv that is not
 *   finite, a bad `when`.
 * @throws {TypeError} for a `cents` that is not a boolean.
 */
export function amortizationSchedule(rate: number, nper: number, pv: number, options?: ScheduleOptions): Schedule;

/**
 * The seventeen commands as numbers: the very double calcFinance formats in
 * its reply for the same numbers, the arguments in the usage line's order
 * (`commands.pv(1000, 0.05, 10)` is 613.9132535407591, shown as 613.91 by
 * `calcFinance('pv 1000 0.05 10')`). They follow the commands' conventions,
 * not numpy-financial's: no signs flipped.
 * @throws {TypeError} for too few arguments or one that is not a number.
 */
export const commands: Readonly<{
  pv(futureValue: number, rate: number, periods: number): number;
  fv(presentValue: number, rate: number, periods: number): number;
  pmt(principal: number, rate: number, periods: number): number;
  ci(principal: number, rate: number, time: number, compoundingPeriods: number): number;
  si(principal: number, rate: number, time: number): number;
  mortgage(principal: number, annualRate: number, years: number): number;
  eff_rate(nominalRate: number, compoundingPeriods: number): number;
  annuity_pv(payment: number, rate: number, periods: number): number;
  annuity_fv(payment: number, rate: number, periods: number): number;
  loan_balance(principal: number, rate: number, periods: number, paymentsMade: number): number;
  depreciation_sl(cost: number, salvageValue: number, lifeYears: number): number;
  depreciation_db(cost: number, rate: number, year: number): number;
  break_even(fixedCosts: number, pricePerUnit: number, variableCostPerUnit: number): number;
  roe(netIncome: number, shareholdersEquity: number): number;
  roi(gain: number, cost: number): number;
  debt_equity(totalDebt: number, totalEquity: number): number;
  bond_price(faceValue: number, couponRate: number, marketRate: number, periods: number): number;
}>;
