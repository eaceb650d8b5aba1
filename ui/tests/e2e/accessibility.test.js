// axe-core over the filled dashboard, in both themes and both modes: no serious or critical
// violation (text contrast, keyboard reach, names of controls).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { hostStandIn, newPage, openBrowser } from './harness.js';
import { KEYS, desktopLibrary } from '../fixtures/desktop-library.mjs';

const AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

let b;
before(async () => {
  b = await openBrowser();
});
after(() => b?.close());

/** The serious and critical violations on the page as it is, one line per element. */
async function violations(page) {
  await page.addScriptTag({ content: AXE });
  return page.evaluate(async () => {
    const { violations: found } = await window.axe.run(document, { resultTypes: ['violations'] });
    return found
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .flatMap((v) =>
        v.nodes.map((n) => `${v.id}: ${n.target.join(' ')} ${n.failureSummary.split('\n').slice(-1)[0]}`),
      );
  });
}

for (const theme of ['dark', 'light']) {
  for (const mode of ['desktop', 'browser']) {
    test(`${theme} theme, ${mode}: the dashboard and the shelf pass axe`, async () => {
      const ctx = await b.context({ viewport: { width: 1380, height: 900 } });
      const library = desktopLibrary({
        shelf: [KEYS.orbit2, KEYS.lantern],
        meta: {
          [KEYS.orbit2]: {
            source: 'steam',
            steamAppId: '1002',
            name: 'Orbit Racer 2',
            genres: ['Racing'],
            fetchedAt: 'x',
          },
        },
      });
      const page = await newPage(ctx, {
        library,
        theme,
        ...(mode === 'desktop' ? { host: hostStandIn({ scan_pc: { pending: true } }) } : {}),
      });
      await page.goto(b.url);
      await page.locator('#tbody tr').first().waitFor();
      assert.deepEqual(await violations(page), []);
      if (mode === 'desktop') {
        await page.click('#tabs [data-page="shelf"]');
        await page.locator('#shelfGrid .gcard').first().waitFor();
        assert.deepEqual(await violations(page), []);
      }
    });
  }
}
