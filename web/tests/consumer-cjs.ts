// A TypeScript user in a project made by `tsc --init` (CommonJS, strict):
// compiled by tsc against the package's declarations and run by node. The
// calls type-check, and the wrong uses below do not.
import { amortizationSchedule, calcFinance, calcLine, commandNames, commands, irr, pmt, pvArray, xirr } from 'zelkora-calculator-finance';
import type { LineReply, Schedule, SolverError } from 'zelkora-calculator-finance';

const reply: string = calcFinance('pv 1000 0.05 10');
const line: LineReply = calcLine('mortgage 200000 6 30');
const kind: 'result' | 'usage' | 'unknown' | 'error' | 'banner' = line.kind;
const payment: number = pmt(0.05 / 12, 360, 200000, 0, 'end');
const batch: Float64Array = pvArray(new Float64Array([0.01, 0.02]), 10, -100);
const rate: number = irr([-100, 39, 59, 55, 20], { throwOnError: false });
const dated: number = xirr([-100, 110], [new Date('2024-01-01'), 19800]);
const monthly: number = commands.mortgage(200000, 0.06, 30);
try {
  const schedule: Schedule = amortizationSchedule(0.01, 12, 500, { cents: true, when: 'begin' });
  console.error(schedule.balance.length);
} catch (error) {
  console.error((error as SolverError).code);
}
// Wrong uses, which tsc refuses (never run).
function wrongUses(): void {
  // @ts-expect-error a command line is a string
  calcFinance(1000);
  // @ts-expect-error when is 'end' or 'begin'
  pmt(0.05, 10, 100, 0, 'middle');
  // @ts-expect-error no such command
  commands.npv(1, 2);
}
void wrongUses;
console.log(JSON.stringify([reply, payment, commandNames(), kind, batch.length, rate, dated, monthly]));
