// A TypeScript user of the package, compiled with tsc --noEmit --strict
// against its declarations: the calls type-check, and a wrong use does not.
import { calcFinance, helpBanner } from 'zelkora-calculator-finance';

const reply: string = calcFinance('pv 1000 0.05 10');
const banner: string = helpBanner();
// @ts-expect-error a command line is a string
calcFinance(1000);
export { banner, reply };
