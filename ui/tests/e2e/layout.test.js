// The page's frame at the narrowest window it is made for.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { golden, hostStandIn, newPage, openBrowser } from './harness.js';

let b;
before(async () => {
  b = await openBrowser();
});
after(() => b?.close());

const REPORT = JSON.parse(golden('four-games.json'));
const library = {
  locations: REPORT.locations.map((l, i) => ({ ...l, id: `loc${i}`, source: 'import', scannedAt: REPORT.generatedAt })),
  roots: [],
  drives: REPORT.drives,
  shelf: ['steam|x'],
};

/** The header's shown controls, each with its box, and whether any text inside one wraps. */
const headerBoxes = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('.topbar .brand, .topbar .tab, .topbar .actions > *')]
      .filter((el) => el.getClientRects().length)
      .map((el) => {
        const r = el.getBoundingClientRect();
        const line = parseFloat(getComputedStyle(el).lineHeight) || 20;
        return {
          name: el.textContent.trim().replace(/\s+/g, ' '),
          top: r.top,
          bottom: r.bottom,
          right: r.right,
          tall: r.height > line * 2.6,
        };
      }),
  );

for (const [mode, host] of [
  ['desktop', () => hostStandIn({ scan_pc: { pending: true } })],
  ['browser', () => undefined],
]) {
  for (const width of [1024, 1280]) {
    test(`${mode}, ${width} px: the header is one row, nothing in it wraps or runs off`, async () => {
      const page = await newPage(await b.context({ viewport: { width, height: 800 } }), { host: host(), library });
      await page.goto(b.url);
      await page.locator('#stats .tile').first().waitFor();
      const boxes = await headerBoxes(page);
      assert.ok(
        boxes.some((x) => x.name === 'Theme'),
        JSON.stringify(boxes),
      );
      if (mode === 'desktop') assert.ok(boxes.some((x) => x.name.startsWith('Reclaim')));
      // One row: every control overlaps the vertical band of every other.
      const top = Math.max(...boxes.map((x) => x.top));
      const bottom = Math.min(...boxes.map((x) => x.bottom));
      assert.ok(top < bottom, `controls on more than one row: ${JSON.stringify(boxes)}`);
      for (const x of boxes) {
        assert.equal(x.tall, false, `${x.name} wraps`);
        assert.ok(x.right <= width, `${x.name} runs off at ${x.right}`);
      }
    });
  }
}
