// A TypeScript user of the package as an ES module, compiled with tsc
// --noEmit --strict against its declarations: the calls type-check, and a
// wrong use does not.
import { calcFinance, calcLine, commands, helpBanner, irrAll, npv, pv } from 'zelkora-calculator-finance';
import type { TokenNote } from 'zelkora-calculator-finance';

const reply: string = calcFinance('pv 1000 0.05 10');
const banner: string = helpBanner();
const notes: TokenNote[] = calcLine('pv 1,000 0.05 10').notes;
const value: number = pv(0.05, 10, -100) + npv(0.05, new Float64Array([-100, 110])) + commands.roi(150, 100);
const roots: number[] = irrAll([-100, 230, -132]);
// @ts-expect-error a command line is a string
calcFinance(1000);
// @ts-expect-error the flows are numbers
npv(0.05, ['-100', '110']);
export { banner, notes, reply, roots, value };
