// Page benchmark in headless Chromium with libraries of 200, 2,000 and 10,000 games (one
// location per 6⅔ games, as in a 2,000-game library over 300 locations). Prints medians, each
// as a ratio to a reference measured in the same page (JSON parse+stringify of the whole library
// as one text), and how each cost grows from 200 to 10,000 games. It sets goals, it is not a test.
//   node bench/page-bench.mjs            (SIZES=200,2000 RUNS=5 to narrow it)
import { fileURLToPath } from 'node:url';
import { buildPage } from '../ui/scripts/build.mjs';
import { newPage, openBrowser } from '../ui/tests/e2e/harness.js';
import { generateLibrary } from './page-library.js';

const SIZES = (process.env.SIZES ?? '200,2000,10000').split(',').map(Number);
const RUNS = Number(process.env.RUNS ?? 9);

const ROWS = [
  ['loadRenderMs', 'load() + first render()'],
  ['filterMs', 'filter click (first rows)'],
  ['filterCompleteMs', '  …with every row drawn'],
  ['headerMs', 'header click (sort)'],
  ['treemapMs', 'treemap draw'],
  ['shelfSaveMs', 'shelf change, saved', 0.2, 2000],
  ['importSaveMs', 'full-scan import, saved', 1, 2000],
  ['importMs', '  …read, merged, saved, redrawn'],
];

const html = await buildPage({ entry: fileURLToPath(new URL('./page-bench-entry.js', import.meta.url)) });
const b = await openBrowser({ html });
const results = {};
try {
  for (const games of SIZES) {
    const ctx = await b.context({ viewport: { width: 1440, height: 900 } });
    const page = await newPage(ctx, { library: generateLibrary({ games, locations: Math.max(1, Math.round(games * 0.15)) }) });
    await page.goto(b.url);
    await page.waitForFunction(() => window.__bench);
    results[games] = await page.evaluate((runs) => window.__bench.measure(runs), RUNS);
    if (page.errors.length) console.error('page errors:', page.errors);
    await ctx.close();
  }
} finally {
  await b.close();
}

const pad = (s, n) => String(s).padStart(n);
const ms = (x) => `${x.toFixed(1)} ms`;
console.log(`median of ${RUNS} runs; each cell: time, and its ratio to the reference of that size\n`);
console.log(`${''.padEnd(34)}${SIZES.map((n) => pad(`${n.toLocaleString('en')} games`, 22)).join('')}   growth`);
const line = (label, cells, tail = '') => console.log(`${label.padEnd(34)}${cells.map((c) => pad(c, 22)).join('')}${tail}`);
line('library', SIZES.map((n) => `${results[n].games} in ${results[n].locations} loc.`));
line('reference: JSON parse+stringify', SIZES.map((n) => ms(results[n].jsonMs)), growth('jsonMs'));

// Growth from the smallest to the largest library as a power of the games' ratio: 1 is linear.
function growth(key) {
  if (SIZES.length < 2) return '';
  const [a, z] = [SIZES[0], SIZES.at(-1)];
  const p = Math.log(results[z][key] / results[a][key]) / Math.log(z / a);
  return `   n^${p.toFixed(2)}${p <= 1.15 ? ' (linear or better)' : ' (faster than linear)'}`;
}

for (const [key, label, goal, at] of ROWS) {
  const cells = SIZES.map((n) => `${ms(results[n][key])} ${(results[n][key] / results[n].jsonMs).toFixed(2)}×`);
  line(label, cells, growth(key));
  if (goal && results[at]) {
    const ratio = results[at][key] / results[at].jsonMs;
    console.log(`${''.padEnd(34)}goal at ${at.toLocaleString('en')} games: at most ${goal}× — ${ratio <= goal ? 'met' : 'not met'} (${ratio.toFixed(2)}×)`);
  }
}
line('saved size (characters)', SIZES.map((n) => results[n].savedChars.toLocaleString('en')), growth('savedChars'));
line('  share of a 10 MiB quota', SIZES.map((n) => `${((results[n].savedChars / 5.2e6) * 100).toFixed(1)} %`));
