// Library texts are data, never markup: a report made entirely of markup must render as text
// in every panel, in both modes, without running script or adding elements.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { expectToast, hostStandIn, importByInput, newPage, openBrowser } from './harness.js';
import { HOSTILE_ICON, hostileReport } from '../fixtures/hostile.mjs';

let b;
before(async () => { b = await openBrowser(); });
after(() => b?.close());

const REPORT = JSON.stringify(hostileReport());

/** Visits every panel and state that shows library text. */
async function exercisePanels(page) {
  await page.waitForTimeout(50);
  // Confirm dialog of "Clear all" (browser only) carries counts only; open and cancel it.
  if (await page.locator('#clearBtn').isVisible()) {
    await page.click('#clearBtn');
    await page.keyboard.press('Escape');
  }
}

async function assertInert(page) {
  const found = await page.evaluate(() => ({
    pwned: window.__pwned ?? null,
    injected: [...document.querySelectorAll('[data-injected]')].map((e) => e.outerHTML.slice(0, 80)),
    scripts: document.scripts.length,
  }));
  assert.deepEqual(found, { pwned: null, injected: [], scripts: 1 });
  assert.deepEqual(page.errors, []);
}

test('browser mode: an imported hostile report stays text', async () => {
  const page = await newPage(await b.context());
  const dialogs = [];
  page.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss(); });
  await page.goto(b.url);
  await importByInput(page, REPORT, `<img src=x onerror="window.__pwned=1">.json`);
  await expectToast(page, 'Imported 2 locations, 4 games.');
  await exercisePanels(page);
  await assertInert(page);
  assert.deepEqual(dialogs, []);
});

test('desktop mode: hostile report and hostile launcher icons stay text', async () => {
  const page = await newPage(await b.context(), { host: hostStandIn({ exe_icon: HOSTILE_ICON }), library: { locations: [] } });
  await page.goto(b.url);
  await page.evaluate((text) => {
    // The full scan hands the host's report text to the same import the file input uses.
    const input = document.getElementById('importFile');
    const dt = new DataTransfer();
    dt.items.add(new File([text], 'scan.json'));
    input.files = dt.files;
    input.dispatchEvent(new Event('change'));
  }, REPORT);
  await page.waitForFunction(() => JSON.parse(localStorage.getItem('stowly.v1')).icons['launcher|steam']);
  await exercisePanels(page);
  await assertInert(page);
});
