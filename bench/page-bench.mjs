// Page benchmark in headless Chromium with a 2,000-game library. Prints medians and their
// ratio to a reference measured in the same run; it sets goals, it is not a test.
//   node bench/page-bench.mjs
import { fileURLToPath } from 'node:url';
import { buildPage } from '../ui/scripts/build.mjs';
import { newPage, openBrowser } from '../ui/tests/e2e/harness.js';
import { generateLibrary } from './page-library.js';

const html = await buildPage({ entry: fileURLToPath(new URL('./page-bench-entry.js', import.meta.url)) });
const b = await openBrowser({ html });
try {
  const ctx = await b.context({ viewport: { width: 1440, height: 900 } });
  const page = await newPage(ctx, { library: generateLibrary() });
  await page.goto(b.url);
  await page.waitForFunction(() => window.__bench);
  const r = await page.evaluate(() => window.__bench.library());
  r.filterCompleteMs = await page.evaluate(() => window.__bench.clickToCompleteTable());
  const ms = (x) => `${x.toFixed(2)} ms`;
  console.log(`library: ${r.games} games in ${r.locations} locations`);
  console.log(`load() + first render():${ms(r.loadRenderMs)}  (${(r.loadRenderMs / r.jsonRoundTripMs).toFixed(1)}× JSON parse+stringify of the stored text, ${ms(r.jsonRoundTripMs)})`);
  console.log(`save():                 ${ms(r.saveMs)}  (${(r.saveMs / r.jsonRoundTripMs).toFixed(1)}× the same reference)`);
  console.log(`filter click (render):  ${ms(r.filterClickMs)}  (${(r.filterClickMs / r.jsonRoundTripMs).toFixed(1)}× reference; goal under 100 ms)`);
  console.log(`  …until all 2,000 rows are in: ${ms(r.filterCompleteMs)} (rows past the first 200 follow in slices, between which input is handled)`);
  console.log(`header click (table):   ${ms(r.headerClickMs)}  (${(r.headerClickMs / r.jsonRoundTripMs).toFixed(1)}× reference)`);
  console.log(`treemap draw:           ${ms(r.treemapMs)}  (${(r.treemapMs / r.jsonRoundTripMs).toFixed(1)}× reference; goal under 16 ms)`);
  console.log(`saved size:              ${r.savedChars.toLocaleString('en')} characters (${((r.savedChars / 5.2e6) * 100).toFixed(1)} % of a 10 MiB local-storage quota)`);
  if (page.errors.length) console.error('page errors:', page.errors);
} finally {
  await b.close();
}
