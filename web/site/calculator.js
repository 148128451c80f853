// The calculator page: one command line, its reply with notes on what was
// read, the help banner for an empty line, earlier lines, and for the lines
// that describe a loan (pmt, loan_balance, mortgage) its amortization
// schedule in cents with a chart of the balance. Every figure is asked of
// the library; the page reads the reply's kind and numbers, never its text.
import { balanceChart } from './chart.js';
import { calcLine, commandNames, helpBanner } from './zelkora-calculator-finance.js';
import { cents, loanTerms, scheduleCsv, scheduleRows } from './schedule.js';

performance.mark('zelkora-ready');

const form = document.getElementById('calculator');
const input = document.getElementById('line');
const button = form.querySelector('button');
const reply = document.getElementById('reply');
const notes = document.getElementById('notes');
const help = document.getElementById('help');
const history = document.getElementById('history');
const chart = document.getElementById('chart');
const chartFigure = document.getElementById('chart-figure');
const schedule = document.getElementById('schedule');
const scheduleBody = schedule.querySelector('tbody');
const csvLink = document.getElementById('schedule-csv');

// The banner a line to a block, so that a line too wide for a phone wraps
// under its own indent; its text stays the banner's, line feeds included.
document.getElementById('banner').replaceChildren(...helpBanner().replace(/\n$/, '').split('\n').map((text) => {
  const line = document.createElement('span');
  line.className = 'banner-line';
  line.textContent = `${text}\n`;
  return line;
}));
// The suggestions: each command with its usage line, both from the library.
const commands = document.getElementById('commands');
for (const name of commandNames()) {
  const option = document.createElement('option');
  option.value = `${name} `;
  const usage = calcLine(name);
  option.label = usage.kind === 'usage' ? usage.text : name;
  commands.append(option);
}

// A note's message, its "quoted" token (the library's words start with it
// when the token is not wholly a number) set as code.
function noteItem(note) {
  const item = document.createElement('li');
  const quoted = `"${note.token}"`;
  if (note.message.startsWith(quoted)) {
    const code = document.createElement('code');
    code.textContent = note.token;
    item.append(code, note.message.slice(quoted.length));
  } else {
    item.append(note.message);
  }
  return item;
}

// At most this many points on the chart; longer loans are sampled.
const chartSteps = 600;
let chartPoints = null;
let chartMarked = null;

function drawChart() {
  if (!chartPoints) {
    return;
  }
  const width = Math.max(260, Math.floor(chartFigure.clientWidth));
  chartFigure.replaceChildren(balanceChart(chartPoints, chartMarked, width));
}
new ResizeObserver(() => {
  if (!chart.hidden) {
    drawChart();
  }
}).observe(chartFigure);

let csvUrl = null;

function hideLoan() {
  chart.hidden = true;
  schedule.hidden = true;
  chartPoints = null;
}

// The schedule's table and CSV, and the chart of its balances: the balance
// before the first payment, then after each one.
function showLoan(loan) {
  hideLoan();
  const { rows, reason } = scheduleRows(loan);
  document.getElementById('schedule-note').textContent = reason ?? `${loan.terms}, in whole cents: each payment `
    + 'and each period\'s interest rounded to the cent, the last payment adjusted so the balance ends at 0.00'
    + (loan.marked === null ? '.' : '; a balance here can differ by some cents from loan_balance\'s exact one.');
  scheduleBody.replaceChildren();
  csvLink.hidden = !rows;
  schedule.querySelector('.table-region').hidden = !rows;
  schedule.hidden = false;
  if (!rows) {
    return;
  }
  const fragment = document.createDocumentFragment();
  for (const row of rows) {
    const tr = document.createElement('tr');
    if (row.period === loan.marked) {
      tr.className = 'marked';
    }
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = String(row.period);
    tr.append(th);
    for (const value of [row.payment, row.interest, row.principal, row.balance]) {
      const td = document.createElement('td');
      td.textContent = cents(value);
      tr.append(td);
    }
    fragment.append(tr);
  }
  scheduleBody.append(fragment);
  if (csvUrl) {
    URL.revokeObjectURL(csvUrl);
  }
  csvUrl = URL.createObjectURL(new Blob([scheduleCsv(rows)], { type: 'text/csv' }));
  csvLink.href = csvUrl;

  const step = Math.max(1, rows.length / chartSteps);
  chartPoints = [{ payment: 0, balance: loan.principal }];
  for (let i = 1; ; ++i) {
    const k = Math.min(rows.length, Math.round(i * step));
    chartPoints.push({ payment: k, balance: rows[k - 1].balance });
    if (k === rows.length) {
      break;
    }
  }
  if (loan.marked !== null && loan.marked >= 0 && loan.marked <= rows.length
      && !chartPoints.some((p) => p.payment === loan.marked)) {
    chartPoints.push({ payment: loan.marked, balance: loan.marked === 0 ? loan.principal : rows[loan.marked - 1].balance });
    chartPoints.sort((a, b) => a.payment - b.payment);
  }
  chartMarked = loan.marked;
  document.getElementById('chart-note').textContent = `The balance column of the schedule below: ${loan.terms}.`;
  chart.hidden = false;
  drawChart();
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
  const answer = calcLine(line);
  // A line with no token: the banner alone, as the program shows it.
  reply.hidden = answer.kind === 'banner';
  reply.textContent = answer.kind === 'banner' ? '' : answer.text;
  reply.classList.toggle('error', answer.kind !== 'result');
  notes.replaceChildren(...answer.notes.map(noteItem));
  notes.hidden = answer.notes.length === 0;
  if (firstReply) {
    performance.mark('zelkora-first-reply');
    firstReply = false;
  }
  addToHistory(line, answer.kind === 'banner' ? '(the commands)' : answer.text);
  if (line !== '' && line !== lines[lines.length - 1]) {
    lines.push(line);
  }
  recalled = lines.length;
  typed = false;
  const loan = answer.kind === 'result' ? loanTerms(line.split(/[ \t\n]+/).find(Boolean), answer.numbers) : null;
  if (loan) {
    showLoan(loan);
  } else {
    hideLoan();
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
