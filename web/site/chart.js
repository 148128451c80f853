// A line chart of a loan's balance after each payment, as an SVG element
// with both axes, their ticks and labels. It is drawn at the width it is
// shown at, one unit a CSS pixel, so that its labels keep their size on a
// phone.

const SVG = 'http://www.w3.org/2000/svg';
const margin = { top: 16, right: 20, bottom: 48, left: 84 };

function element(name, attributes = {}, text = '') {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) {
    node.setAttribute(key, String(value));
  }
  if (text) {
    node.textContent = text;
  }
  return node;
}

// About `count` round steps (1, 2 or 5 times a power of ten) covering
// [low, high].
function ticks(low, high, count) {
  if (high <= low) {
    return [low];
  }
  const raw = (high - low) / count;
  const power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 5, 10].map((f) => f * power).find((s) => s >= raw);
  const values = [];
  for (let v = Math.ceil(low / step) * step; v <= high + step * 1e-9; v += step) {
    values.push(Math.abs(v) < step * 1e-9 ? 0 : v);
  }
  return values;
}

const amount = new Intl.NumberFormat('en-US', { maximumFractionDigits: 2 });
const compact = new Intl.NumberFormat('en-US', { notation: 'compact', maximumFractionDigits: 1 });
const inCents = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2, useGrouping: false });

// points: [{ payment, balance }], in order of payment; marked: a payment
// number to single out, or null; width: in CSS pixels.
export function balanceChart(points, marked, width) {
  const height = Math.round(Math.min(320, Math.max(220, width * 0.5)));
  const plotWidth = width - margin.left - margin.right;
  const plotHeight = height - margin.top - margin.bottom;
  const first = points[0].payment;
  const last = points[points.length - 1].payment;
  const balances = points.map((p) => p.balance);
  const low = Math.min(0, ...balances);
  const high = Math.max(0, ...balances);
  const x = (payment) => margin.left + (last === first ? 0 : ((payment - first) / (last - first)) * plotWidth);
  const y = (balance) => margin.top + plotHeight - (high === low ? 0 : ((balance - low) / (high - low)) * plotHeight);

  const svg = element('svg', {
    viewBox: `0 0 ${width} ${height}`, role: 'img', class: 'chart',
    'aria-label': `Balance from ${amount.format(points[0].balance)} to ${amount.format(balances[balances.length - 1])} over ${last} payments`,
  });
  svg.append(element('title', {}, 'Balance after each payment'));

  const grid = element('g', { class: 'grid' });
  const labels = element('g', { class: 'tick-labels' });
  for (const value of ticks(low, high, 5)) {
    grid.append(element('line', { x1: margin.left, x2: margin.left + plotWidth, y1: y(value), y2: y(value) }));
    labels.append(element('text', { x: margin.left - 8, y: y(value), 'text-anchor': 'end', 'dominant-baseline': 'middle' },
      Math.abs(value) >= 1e6 ? compact.format(value) : amount.format(value)));
  }
  const paymentTicks = ticks(first, last, Math.max(3, Math.min(8, Math.floor(plotWidth / 70))));
  // The last payment labelled too, unless a round tick stands close to it.
  if (last - paymentTicks[paymentTicks.length - 1] > (last - first) / 16) {
    paymentTicks.push(last);
  }
  for (const value of paymentTicks) {
    grid.append(element('line', { x1: x(value), x2: x(value), y1: margin.top, y2: margin.top + plotHeight, class: 'vertical' }));
    labels.append(element('text', { x: x(value), y: margin.top + plotHeight + 18, 'text-anchor': 'middle' }, amount.format(value)));
  }
  svg.append(grid);

  const line = points.map((p, i) => `${i === 0 ? 'M' : 'L'}${x(p.payment).toFixed(2)},${y(p.balance).toFixed(2)}`).join('');
  svg.append(element('path', { class: 'area', d: `${line}L${x(last).toFixed(2)},${y(0)}L${x(first).toFixed(2)},${y(0)}Z` }));
  svg.append(element('path', { class: 'line', d: line }));

  const axes = element('g', { class: 'axes' });
  axes.append(element('line', { x1: margin.left, x2: margin.left + plotWidth, y1: y(0), y2: y(0) }));
  axes.append(element('line', { x1: margin.left, x2: margin.left, y1: margin.top, y2: margin.top + plotHeight }));
  svg.append(axes, labels);

  svg.append(element('text', { class: 'axis-title', x: margin.left + plotWidth / 2, y: height - 8, 'text-anchor': 'middle' },
    'Payment number'));
  svg.append(element('text', {
    class: 'axis-title', x: 0, y: 0, 'text-anchor': 'middle',
    transform: `translate(16 ${margin.top + plotHeight / 2}) rotate(-90)`,
  }, 'Balance'));

  const point = marked === null ? undefined : points.find((p) => p.payment === marked);
  if (point) {
    svg.append(element('circle', { class: 'mark', cx: x(point.payment), cy: y(point.balance), r: 5 },
      ''));
    const right = x(point.payment) > margin.left + plotWidth * 0.7;
    svg.append(element('text', {
      class: 'mark-label', x: x(point.payment) + (right ? -10 : 10), y: y(point.balance) - 10,
      'text-anchor': right ? 'end' : 'start',
    }, `after ${amount.format(point.payment)}: ${inCents.format(point.balance)}`));
  }
  return svg;
}
