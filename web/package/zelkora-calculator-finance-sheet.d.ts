// zelkora-calculator-finance/sheet: the spreadsheet's financial functions.
// A date is a serial day number (days since 1899-12-30) or a Date (its local
// year, month and day). Every function throws an Error whose message is the
// spreadsheet's error value ("#NUM!", "#VALUE!", "#DIV/0!") where the
// spreadsheet gives one; docs/sheet.md states each one's formula and errors.

/** A serial day number or a Date. */
export type SheetDate = number | Date;

export interface Sheet {
  YEARFRAC(startDate: SheetDate, endDate: SheetDate, basis?: number): number;
  COUPDAYBS(settlement: SheetDate, maturity: SheetDate, frequency: number, basis?: number): number;
  COUPDAYS(settlement: SheetDate, maturity: SheetDate, frequency: number, basis?: number): number;
  COUPDAYSNC(settlement: SheetDate, maturity: SheetDate, frequency: number, basis?: number): number;
  COUPNCD(settlement: SheetDate, maturity: SheetDate, frequency: number, basis?: number): number;
  COUPNUM(settlement: SheetDate, maturity: SheetDate, frequency: number, basis?: number): number;
  COUPPCD(settlement: SheetDate, maturity: SheetDate, frequency: number, basis?: number): number;
  PRICE(settlement: SheetDate, maturity: SheetDate, rate: number, yld: number, redemption: number, frequency: number, basis?: number): number;
  YIELD(settlement: SheetDate, maturity: SheetDate, rate: number, pr: number, redemption: number, frequency: number, basis?: number): number;
  DURATION(settlement: SheetDate, maturity: SheetDate, coupon: number, yld: number, frequency: number, basis?: number): number;
  MDURATION(settlement: SheetDate, maturity: SheetDate, coupon: number, yld: number, frequency: number, basis?: number): number;
  ACCRINT(issue: SheetDate, firstInterest: SheetDate, settlement: SheetDate, rate: number, par: number, frequency: number, basis?: number, calcMethod?: boolean | number): number;
  ACCRINTM(issue: SheetDate, settlement: SheetDate, rate: number, par: number, basis?: number): number;
  ODDFPRICE(settlement: SheetDate, maturity: SheetDate, issue: SheetDate, firstCoupon: SheetDate, rate: number, yld: number, redemption: number, frequency: number, basis?: number): number;
  ODDFYIELD(settlement: SheetDate, maturity: SheetDate, issue: SheetDate, firstCoupon: SheetDate, rate: number, pr: number, redemption: number, frequency: number, basis?: number): number;
  ODDLPRICE(settlement: SheetDate, maturity: SheetDate, lastInterest: SheetDate, rate: number, yld: number, redemption: number, frequency: number, basis?: number): number;
  ODDLYIELD(settlement: SheetDate, maturity: SheetDate, lastInterest: SheetDate, rate: number, pr: number, redemption: number, frequency: number, basis?: number): number;
  DISC(settlement: SheetDate, maturity: SheetDate, pr: number, redemption: number, basis?: number): number;
  INTRATE(settlement: SheetDate, maturity: SheetDate, investment: number, redemption: number, basis?: number): number;
  RECEIVED(settlement: SheetDate, maturity: SheetDate, investment: number, discount: number, basis?: number): number;
  PRICEDISC(settlement: SheetDate, maturity: SheetDate, discount: number, redemption: number, basis?: number): number;
  YIELDDISC(settlement: SheetDate, maturity: SheetDate, pr: number, redemption: number, basis?: number): number;
  PRICEMAT(settlement: SheetDate, maturity: SheetDate, issue: SheetDate, rate: number, yld: number, basis?: number): number;
  YIELDMAT(settlement: SheetDate, maturity: SheetDate, issue: SheetDate, rate: number, pr: number, basis?: number): number;
  TBILLEQ(settlement: SheetDate, maturity: SheetDate, discount: number): number;
  TBILLPRICE(settlement: SheetDate, maturity: SheetDate, discount: number): number;
  TBILLYIELD(settlement: SheetDate, maturity: SheetDate, pr: number): number;
  SLN(cost: number, salvage: number, life: number): number;
  SYD(cost: number, salvage: number, life: number, per: number): number;
  DB(cost: number, salvage: number, life: number, period: number, month?: number): number;
  DDB(cost: number, salvage: number, life: number, period: number, factor?: number): number;
  VDB(cost: number, salvage: number, life: number, startPeriod: number, endPeriod: number, factor?: number, noSwitch?: boolean | number): number;
  AMORLINC(cost: number, datePurchased: SheetDate, firstPeriod: SheetDate, salvage: number, period: number, rate: number, basis?: number): number;
  AMORDEGRC(cost: number, datePurchased: SheetDate, firstPeriod: SheetDate, salvage: number, period: number, rate: number, basis?: number): number;
  FV(rate: number, nper: number, pmt: number, pv?: number, type?: number): number;
  PV(rate: number, nper: number, pmt: number, fv?: number, type?: number): number;
  PMT(rate: number, nper: number, pv: number, fv?: number, type?: number): number;
  NPER(rate: number, pmt: number, pv: number, fv?: number, type?: number): number;
  IPMT(rate: number, per: number, nper: number, pv: number, fv?: number, type?: number): number;
  PPMT(rate: number, per: number, nper: number, pv: number, fv?: number, type?: number): number;
  RATE(nper: number, pmt: number, pv: number, fv?: number, type?: number, guess?: number): number;
  NPV(rate: number, ...values: (number | readonly number[])[]): number;
  IRR(values: readonly number[], guess?: number): number;
  MIRR(values: readonly number[], financeRate: number, reinvestRate: number): number;
  XNPV(rate: number, values: readonly number[], dates: readonly SheetDate[]): number;
  XIRR(values: readonly number[], dates: readonly SheetDate[], guess?: number): number;
  CUMIPMT(rate: number, nper: number, pv: number, startPeriod: number, endPeriod: number, type: number): number;
  CUMPRINC(rate: number, nper: number, pv: number, startPeriod: number, endPeriod: number, type: number): number;
  ISPMT(rate: number, per: number, nper: number, pv: number): number;
  PDURATION(rate: number, pv: number, fv: number): number;
  RRI(nper: number, pv: number, fv: number): number;
  FVSCHEDULE(principal: number, schedule: readonly number[]): number;
  EFFECT(nominalRate: number, npery: number): number;
  NOMINAL(effectRate: number, npery: number): number;
  DOLLARDE(fractionalDollar: number, fraction: number): number;
  DOLLARFR(decimalDollar: number, fraction: number): number;
}

/** The spreadsheet's financial functions by name. */
export declare const sheet: Readonly<Sheet>;
