// The calculator page: one command line, its reply, the help banner while
// the line is empty, earlier lines, and for loan_balance and mortgage a chart
// of the balance after each payment, every value asked of the library.
import { balanceChart } from './chart.js';
import { calcFinance, helpBanner } from './zelkora-calculator-finance.js';

performance.mark('zelkora-ready');

const form = document.getElementById('calculator');
const input = document.getElementById('line');
const button = form.querySelector('button');
const reply = document.getElementById('reply');
const help = document.getElementById('help');
const history = document.getElementById('history');
const chart = document.getElementById('chart');

// The banner names every command and its arguments: the suggestions come
// from it, so the page holds no list of its own.
const banner = helpBanner();
document.getElementById('banner').textContent = banner;
const commands = document.getElementById('commands');
for (const [, name, usage] of banner.matchAll(/^ {2}(\S+)(.*?)\s+- /gm)) {
  const option = document.createElement('option');
  option.value = `${name} `;
  option.label = `${name}${usage}`;
  commands.append(option);
}

// "Title: value (description)": the value as written, or undefined for a
// usage line, an unknown command or ERROR!.
function resultValue(text) {
  return /^[^:]+: (\S+) \(/.exec(text)?.[1];
}

// At most this many library calls for one chart; longer loans are sampled.
const chartSteps = 600;

// The balance after payment k, k = 0 .. periods, for loan_balance
// principal rate periods, each one a call of loan_balance.
function balances(principal, rate, periods) {
  const count = Math.floor(periods);
  const step = Math.max(1, count / chartSteps);
  const points = [];
  for (let i = 0; ; ++i) {
    const payment = Math.min(count, Math.round(i * step));
    const value = Number(resultValue(calcFinance(`loan_balance ${principal} ${rate} ${periods} ${payment}`)));
    if (Number.isFinite(value)) {
      points.push({ payment, balance: value });
    }
    if (payment === count) {
      return points;
    }
  }
}

function showChart(tokens) {
  chart.hidden = true;
  const [name, principal, rate, periods, made] = tokens;
  let points;
  let marked = null;
  let note;
  if (name === 'loan_balance') {
    const n = Number.parseFloat(periods);
    if (!(n >= 1 && n <= 1e6)) {
      return;
    }
    points = balances(principal, rate, periods);
    const k = Number.parseFloat(made);
    marked = Number.isInteger(k) ? k : null;
    note = `Each point is loan_balance ${principal} ${rate} ${periods} k, for k = 0 to ${Math.floor(n)}.`;
  } else if (name === 'mortgage') {
    // The library's own monthly terms: annual_rate × (1/12) over years × 12
    // months, written so that it reads back the same doubles.
    const monthlyRate = String(Number.parseFloat(rate) * (1 / 12));
    const months = Number.parseFloat(periods) * 12;
    if (!(months >= 1 && months <= 1e6) || !Number.isFinite(Number(monthlyRate))) {
      return;
    }
    points = balances(principal, monthlyRate, String(months));
    note = `Each point is loan_balance ${principal} ${monthlyRate} ${months} k, for k = 0 to ${Math.floor(months)}: the monthly rate and the number of months of the mortgage.`;
  } else {
    return;
  }
  if (points.length < 2) {
    return;
  }
  document.getElementById('chart-figure').replaceChildren(balanceChart(points, marked));
  document.getElementById('chart-note').textContent = note;
  chart.hidden = false;
}

function addToHistory(line, text) {
  const item = document.createElement('li');
  const asked = document.createElement('button');
  asked.type = 'button';
  asked.className = 'line';
  asked.textContent = line === '' ? '(empty line)' : line;
  asked.title = 'Put this line back in the field';
  asked.addEventListener('click', () => {
    input.value = line;
    typed = true;
    showHelpIfEmpty();
    input.focus();
  });
  const answered = document.createElement('span');
  answered.className = 'answer';
  answered.textContent = text;
  item.append(asked, answered);
  history.prepend(item);
  document.getElementById('earlier').hidden = false;
}

function showHelpIfEmpty() {
  help.hidden = input.value.trim() !== '';
}

// Earlier lines for Up and Down. While a line of one's own is being typed the
// arrows stay with the suggestions; on an empty or recalled line they walk
// the earlier ones.
const lines = [];
let recalled = 0;
let typed = false;

let firstReply = true;
form.addEventListener('submit', (event) => {
  event.preventDefault();
  const line = input.value;
  const text = calcFinance(line);
  reply.textContent = text;
  reply.classList.toggle('error', resultValue(text) === undefined);
  if (firstReply) {
    performance.mark('zelkora-first-reply');
    firstReply = false;
  }
  addToHistory(line, text);
  if (line !== '' && line !== lines[lines.length - 1]) {
    lines.push(line);
  }
  recalled = lines.length;
  typed = false;
  if (resultValue(text) !== undefined) {
    showChart(line.trim().split(/[ \t\n]+/));
  } else {
    chart.hidden = true;
  }
  input.value = '';
  showHelpIfEmpty();
});

input.addEventListener('keydown', (event) => {
  if (typed && input.value !== '') {
    return;
  }
  if (event.key === 'ArrowUp' && recalled > 0) {
    input.value = lines[--recalled];
  } else if (event.key === 'ArrowDown' && recalled < lines.length) {
    ++recalled;
    input.value = recalled === lines.length ? '' : lines[recalled];
  } else {
    return;
  }
  event.preventDefault();
  typed = false;
  input.setSelectionRange(input.value.length, input.value.length);
  showHelpIfEmpty();
});

input.addEventListener('input', () => {
  typed = true;
  showHelpIfEmpty();
});

input.disabled = false;
button.disabled = false;
reply.textContent = 'Ready. Try pv 1000 0.05 10 or mortgage 200000 0.06 30.';
input.focus();
