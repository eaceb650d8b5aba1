// The page inside the desktop host, with a stand-in bridge that answers from fixtures.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { dropFile, golden, hostStandIn, newPage, openBrowser, stored } from './harness.js';

let b;
before(async () => {
  b = await openBrowser();
});
after(() => b?.close());

const REPORT = JSON.parse(golden('four-games.json'));
const calls = (page, name) => page.evaluate((n) => window.__hostCalls.filter((c) => !n || c.name === n), name);
const library = (extra = {}) => ({
  locations: REPORT.locations.map((l, i) => ({ ...l, id: `loc${i}`, source: 'import', scannedAt: REPORT.generatedAt })),
  roots: [],
  drives: REPORT.drives,
  ...extra,
});

describe('boot in the desktop host', () => {
  test('empty library: one-step guide, scan panel shown, app_ready once after the first render, splash gone', async () => {
    // The first check stays under way, as it does on a real PC for a while.
    const page = await newPage(await b.context(), { host: hostStandIn({ scan_pc: { pending: true } }) });
    await page.goto(b.url);
    await page.waitForFunction(() => !document.getElementById('splash'), null, { timeout: 3000 });
    const ready = await calls(page, 'app_ready');
    assert.equal(ready.length, 1);
    assert.deepEqual(
      ready[0].seen,
      { emptyShown: true, installedCount: '' },
      'called after render had drawn the empty state',
    );
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains('is-native')), true);
    assert.deepEqual(await page.locator('#emptySteps li').allInnerTexts(), ['Looking for installed games on this PC…']);
    assert.equal(await page.locator('#scanPanel').isVisible(), true);
    assert.equal(await page.locator('#scanBtn').getAttribute('class'), 'btn', 'no primary style in the host');
    for (const sel of ['#exportBtn', '#clearBtn', '#importBtn', '#scriptBtn', '#apiNotice'])
      assert.equal(await page.locator(sel).isVisible(), false, sel);
    for (const sel of ['#tabs', '#settingsBtn', '#siteBtn'])
      assert.equal(await page.locator(sel).isVisible(), true, sel);
    await page.waitForTimeout(300);
    assert.equal((await calls(page, 'app_ready')).length, 1, 'never called twice');
    assert.deepEqual(page.errors, []);
  });

  test('a stored library: scan panel hidden, tab counts, app_ready sees the drawn page', async () => {
    const page = await newPage(await b.context(), {
      host: hostStandIn({ scan_pc: { pending: true } }),
      library: library({ shelf: ['steam|x'] }),
    });
    await page.goto(b.url);
    await page.waitForFunction(() => window.__hostCalls.some((c) => c.name === 'app_ready'));
    const [ready] = await calls(page, 'app_ready');
    assert.deepEqual(ready.seen, { emptyShown: false, installedCount: '4' });
    assert.equal(await page.locator('#scanPanel').isVisible(), false);
    assert.equal(await page.locator('#emptyState').isVisible(), false);
    assert.equal(await page.locator('#tabShelfN').innerText(), '1');
  });

  test('a failing app_ready is ignored', async () => {
    const page = await newPage(await b.context(), { host: hostStandIn({ app_ready: { reject: 'no window' } }) });
    await page.goto(b.url);
    await page.waitForFunction(() => !document.getElementById('splash'));
    assert.deepEqual(page.errors, []);
  });
});

describe('launcher logos', () => {
  test('fetched once per launcher on the next turn; a failure is kept as "" and not asked again', async () => {
    const ctx = await b.context();
    const host = hostStandIn({ exe_icon: { reject: 'no icon' } });
    const page = await newPage(ctx, {
      host,
      library: library({
        launchers: { steam: 'C:\\Steam\\steam.exe', epic: 'C:\\Epic\\epic.exe' },
        icons: { 'launcher|epic': 'data:image/png;base64,AA' },
      }),
    });
    await page.goto(b.url);
    await page.waitForFunction(() => window.__stored().icons['launcher|steam'] === '');
    assert.deepEqual(
      (await calls(page, 'exe_icon')).map((c) => c.args),
      [{ path: 'C:\\Steam\\steam.exe', size: 64 }],
    );
    await page.reload();
    await page.waitForFunction(() => window.__hostCalls.some((c) => c.name === 'app_ready'));
    await page.waitForTimeout(100);
    assert.deepEqual(await calls(page, 'exe_icon'), [], 'a remembered failure is not retried');
    assert.equal((await stored(page)).icons['launcher|epic'], 'data:image/png;base64,AA');
  });
});

describe('desktop-only behaviour', () => {
  test('the site link opens through launch_game and the page stays', async () => {
    const page = await newPage(await b.context(), { host: hostStandIn() });
    await page.goto(b.url);
    await page.click('#siteBtn');
    const [launch] = await calls(page, 'launch_game');
    assert.equal(launch.args.spec.kind, 'uri');
    assert.match(launch.args.spec.target, /^https:\/\//);
    assert.equal(page.url(), b.url);
  });

  test('dropped files are ignored; "/" does nothing on the Shelf page', async () => {
    const page = await newPage(await b.context(), { host: hostStandIn() });
    await page.goto(b.url);
    await dropFile(page, golden('four-games.json'), 'scan.json');
    await page.waitForTimeout(100);
    assert.equal(await stored(page), null);
    assert.equal(await page.evaluate(() => document.getElementById('toast').classList.contains('show')), false);

    await page.click('#tabs [data-page="shelf"]');
    assert.equal(await page.locator('#pageInstalled').isVisible(), false);
    assert.equal(await page.locator('#tabs [data-page="shelf"]').getAttribute('class'), 'tab on');
    await page.keyboard.press('/');
    assert.notEqual(await page.evaluate(() => document.activeElement?.id), 'search');
    await page.click('#tabs [data-page="installed"]');
    await page.keyboard.press('/');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'search');
  });
});
