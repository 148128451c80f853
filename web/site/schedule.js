// A loan's amortization schedule in whole cents, as lenders keep it, for the
// lines that describe a loan: pmt, loan_balance and mortgage. Every figure is
// the library's (amortizationSchedule in cents mode: each payment rounded to
// the cent, interest rounded each period, the last payment adjusted so the
// balance ends at 0.00).
import { amortizationSchedule } from './zelkora-calculator-finance.js';

// More periods than this get no table (a century of monthly payments).
export const maxPeriods = 1200;

// The loan a result's line describes, from the numbers the library read, or
// null: { principal, rate, periods, marked, terms } with terms in words.
// The numbers are written as String writes them, their shortest form.
export function loanTerms(name, numbers) {
  const [principal, rate, count, made] = numbers;
  if (name === 'pmt' || name === 'loan_balance') {
    return {
      principal, rate, periods: count, marked: name === 'loan_balance' && Number.isInteger(made) ? made : null,
      terms: `${count} payments on ${principal} at ${rate} a period`,
    };
  }
  if (name === 'mortgage') {
    // The library's own monthly terms: annual_rate × (1/12) over years × 12.
    return {
      principal, rate: rate * (1 / 12), periods: count * 12, marked: null,
      terms: `${count * 12} monthly payments on ${principal} at ${rate} / 12 a month`,
    };
  }
  return null;
}

// The schedule's rows, each { period, payment, interest, principal, balance }
// in the sign the commands use (a positive principal is paid back with
// positive payments), or a reason there is none.
export function scheduleRows({ principal, rate, periods }) {
  if (!Number.isInteger(periods) || periods < 1) {
    return { reason: 'A schedule needs a whole number of payments.' };
  }
  if (periods > maxPeriods) {
    return { reason: `A schedule is shown for at most ${maxPeriods.toLocaleString('en-US')} payments.` };
  }
  let columns;
  try {
    columns = amortizationSchedule(rate, periods, principal, { cents: true });
  } catch (error) {
    return { reason: `No schedule: ${error.message}.` };
  }
  const rows = [];
  for (let k = 0; k < periods; ++k) {
    rows.push({
      period: k + 1,
      payment: -columns.payment[k],
      interest: -columns.interest[k],
      principal: -columns.principal[k],
      balance: columns.balance[k],
    });
  }
  return { rows };
}

// A whole number of cents as text, "-0.00" written "0.00".
export function cents(value) {
  const text = value.toFixed(2);
  return text === '-0.00' ? '0.00' : text;
}

const columns = ['period', 'payment', 'interest', 'principal', 'balance'];

export function scheduleCsv(rows) {
  const lines = ['Period,Payment,Interest,Principal,Balance'];
  for (const row of rows) {
    lines.push(columns.map((c) => (c === 'period' ? String(row[c]) : cents(row[c]))).join(','));
  }
  return `${lines.join('\r\n')}\r\n`;
}
