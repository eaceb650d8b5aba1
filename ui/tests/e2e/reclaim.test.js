// The Reclaim page: the desktop page with its folder actions through the host, and the panel
// the browser shows, in both themes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { expectToast, fixture, importByInput, newPage, openBrowser, stored } from './harness.js';
import { desktopHost, hostCalls } from './desktop-host.js';
import { desktopLibrary } from '../fixtures/desktop-library.mjs';

const AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const GB = 1024 ** 3;
const T0 = Date.UTC(2025, 5, 1);

let b;
before(async () => {
  b = await openBrowser();
});
after(() => b?.close());

const HOSTILE = 'D:\\SteamLibrary\\steamapps\\common\\<img src=x onerror="window.__pwned=1">';
const LEFTOVERS = [
  {
    client: 'steam',
    path: 'D:\\SteamLibrary\\steamapps\\common\\Half-Life 2',
    kind: 'orphan',
    bytes: 3 * GB,
    files: 40,
    from: 'steamapps\\common',
  },
  {
    client: 'steam',
    path: 'D:\\SteamLibrary\\steamapps\\downloading\\1086940',
    kind: 'download',
    bytes: 2 * GB,
    files: 3,
    from: 'steamapps\\downloading',
  },
  {
    client: 'steam',
    path: 'C:\\Steam\\steamapps\\workshop\\content\\255710',
    kind: 'cache',
    bytes: 1 * GB,
    files: 9,
    from: 'steamapps\\workshop\\content',
  },
  { client: 'steam', path: HOSTILE, kind: 'orphan', bytes: 0.5 * GB, files: 1, from: 'steamapps\\common' },
];

/** The fixture report with leftovers and launcher records: Orbit Racer 2 unplayed for long. */
function report(leftovers = LEFTOVERS) {
  const doc = JSON.parse(fixture('report.json'));
  doc.generatedAt = '2025-06-01T00:00:00.0000000Z';
  for (const loc of doc.locations) {
    for (const g of loc.games) {
      if (g.name === 'Orbit Racer 2') g.lastPlayed = '2024-03-01T10:00:00.0000000Z';
      if (g.name === 'Orbit Racer 10') g.lastPlayed = '2025-05-20T10:00:00.0000000Z';
    }
  }
  doc.leftovers = leftovers;
  return JSON.stringify(doc);
}

async function openDesktop({ answers = {}, theme } = {}) {
  const ctx = await b.context({ viewport: { width: 1380, height: 900 } });
  const host = desktopHost({
    answers: { scan_pc: report(), recycle_path: { movedTo: 'the Recycle Bin' }, ...answers },
  });
  // The stored library is one an earlier run kept: its leftovers wait for this run's check.
  const library = desktopLibrary({ leftovers: LEFTOVERS.map((l) => ({ ...l, scannedAt: '2025-05-01T00:00:00Z' })) });
  const page = await newPage(ctx, { host, library, theme });
  await page.clock.install({ time: T0 });
  await page.clock.pauseAt(T0 + 1000);
  await page.goto(b.url);
  await page.clock.runFor(100);
  await page.waitForFunction(() => window.__hostCalls.some((c) => c.name === 'app_ready'));
  await page.click('#tabs [data-page="reclaim"]');
  return page;
}

const head = (page) => page.locator('#reclaimHead').textContent();
const item = (page, path) => page.locator('#reclaimBody .rcitem').filter({ hasText: path });
const groupTotals = (page) =>
  page
    .locator('#reclaimBody .rcgroup')
    .evaluateAll((gs) => gs.map((g) => [g.dataset.group, g.querySelector('.rctotal').textContent]));

/** The serious and critical violations inside the Reclaim page. */
async function axe(page) {
  // axe waits on timers of its own: the page's clock has to run for it.
  await page.clock.resume();
  await page.addScriptTag({ content: AXE });
  return page.evaluate(async () => {
    const { violations } = await window.axe.run('#pageReclaim', { resultTypes: ['violations'] });
    return violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')}`));
  });
}

describe('desktop', () => {
  test('groups with totals, one folder counted once, and a leftover moved after confirmation', async () => {
    const page = await openDesktop();
    // Before this run's check the stored leftovers show, but none can be moved yet (and the
    // stored games carry no play times).
    assert.equal(await head(page), 'Up to 6.5 GB can be freed');
    assert.equal(await page.locator('#reclaimBody [data-act="recycle"]').count(), 0);
    assert.equal(await item(page, 'Half-Life 2').locator('[data-act="open"]').count(), 1);

    await page.clock.runFor(1000);
    await page.waitForFunction(() => window.__hostCalls.some((c) => c.name === 'scan_pc'));
    await page.locator('#reclaimBody [data-act="recycle"]').first().waitFor();
    assert.deepEqual(await groupTotals(page), [
      ['leftovers', '6.50 GB'],
      ['stale', '50.0 GB'],
    ]);
    assert.equal(await page.locator('#tabReclaimN').textContent(), '5');
    assert.equal(await item(page, 'Orbit Racer 2').locator('.rcwhy').textContent(), 'Last played Mar 1, 2024');
    assert.equal(await item(page, '1086940').locator('.rcwhy').textContent(), 'Unfinished download');
    assert.equal(
      await item(page, '255710').locator('.rcwhy').textContent(),
      'Workshop content of a game no longer installed',
    );
    // Hostile folder names are text.
    assert.equal(
      await item(page, 'onerror').locator('.rcname').textContent(),
      '<img src=x onerror="window.__pwned=1">',
    );
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    // Games keep their own actions.
    assert.deepEqual(
      await item(page, 'Orbit Racer 2')
        .locator('button')
        .evaluateAll((bs) => bs.map((x) => x.dataset.act)),
      ['play', 'info', 'uninstall'],
    );

    // Cancelling moves nothing.
    await item(page, 'Half-Life 2').locator('[data-act="recycle"]').click();
    await page.locator('#confirmDlg[open]').waitFor();
    assert.match(
      await page.locator('#confirmText').textContent(),
      /^D:\\SteamLibrary\\steamapps\\common\\Half-Life 2\n3\.00 GB will be moved to the Recycle Bin/,
    );
    // The dialog tells its answer with its close event, a moment after it closes.
    await page.evaluate(() =>
      document.querySelector('#confirmDlg').addEventListener(
        'close',
        () => {
          window.__answered = true;
        },
        { once: true },
      ),
    );
    await page.click('#confirmDlg button[value="cancel"]');
    await page.waitForFunction(() => window.__answered);
    assert.equal((await hostCalls(page, 'recycle_path')).length, 0);

    // Keyboard only: the button takes Enter, the dialog's OK button too.
    await item(page, 'Half-Life 2').locator('[data-act="recycle"]').focus();
    await page.keyboard.press('Enter');
    await page.locator('#confirmDlg[open]').waitFor();
    await page.locator('#confirmOk').focus();
    await page.keyboard.press('Enter');
    await expectToast(page, 'Moved to the Recycle Bin: D:\\SteamLibrary\\steamapps\\common\\Half-Life 2');
    assert.deepEqual(
      (await hostCalls(page, 'recycle_path')).map((c) => c.args),
      [{ path: 'D:\\SteamLibrary\\steamapps\\common\\Half-Life 2', bytes: 3 * GB, files: 40 }],
    );
    assert.equal(await page.locator('#confirmDlg[open]').count(), 0);
    assert.equal(await item(page, 'Half-Life 2').count(), 0);
    assert.equal(await head(page), 'Up to 53.5 GB can be freed');
    assert.deepEqual(await groupTotals(page), [
      ['leftovers', '3.50 GB'],
      ['stale', '50.0 GB'],
    ]);
    assert.equal(await page.locator('#tabReclaimN').textContent(), '4');
    assert.equal(
      (await stored(page)).leftovers.some((l) => l.path.includes('Half-Life 2')),
      false,
    );

    await item(page, '1086940').locator('[data-act="open"]').click();
    assert.deepEqual(
      (await hostCalls(page, 'open_folder')).map((c) => c.args),
      [{ path: 'D:\\SteamLibrary\\steamapps\\downloading\\1086940' }],
    );
    assert.deepEqual(page.errors, []);
  });

  test('a refusal from the host leaves the entry where it is and says why', async () => {
    const page = await openDesktop({ answers: { recycle_path: { reject: 'Refusing to move a drive root: D:\\' } } });
    await page.clock.runFor(1000);
    await item(page, '1086940').locator('[data-act="recycle"]').click();
    await page.click('#confirmOk');
    await expectToast(page, 'Refusing to move a drive root: D:\\');
    assert.equal(await item(page, '1086940').count(), 1);
    assert.equal(await head(page), 'Up to 56.5 GB can be freed');
  });

  test('the drive and launcher filters of the installed page apply, from either page', async () => {
    const page = await openDesktop();
    await page.clock.runFor(1000);
    await page.locator('#reclaimBody [data-act="recycle"]').first().waitFor();
    await page.click('#reclaimFilters [data-rd="C:"]');
    assert.equal(await head(page), 'Up to 1.0 GB can be freed');
    assert.deepEqual(await groupTotals(page), [['leftovers', '1.00 GB']]);
    await page.click('#reclaimAll');
    assert.equal(await head(page), 'Up to 56.5 GB can be freed');
    // Chosen on the installed page, the launcher filter holds here too.
    await page.click('#tabs [data-page="installed"]');
    await page.click('#filters [data-c="riot"]');
    await page.click('#tabs [data-page="reclaim"]');
    assert.equal(await head(page), 'Up to 0.0 GB can be freed');
    assert.equal(await page.locator('#reclaimBody .rcnone').textContent(), 'Nothing to free under these filters.');
  });

  test('the unplayed threshold is a setting', async () => {
    const page = await openDesktop();
    await page.clock.runFor(1000);
    await page.locator('#reclaimBody [data-act="recycle"]').first().waitFor();
    assert.equal(await head(page), 'Up to 56.5 GB can be freed');
    await page.click('#settingsBtn');
    await page.selectOption('#staleMonths', '24');
    await page.keyboard.press('Escape');
    assert.equal(await head(page), 'Up to 6.5 GB can be freed');
    assert.equal((await stored(page)).reclaim.staleMonths, 24);
  });

  for (const theme of ['dark', 'light']) {
    test(`${theme} theme: the page passes axe`, async () => {
      const page = await openDesktop({ theme });
      await page.clock.runFor(1000);
      await page.locator('#reclaimBody [data-act="recycle"]').first().waitFor();
      assert.deepEqual(await axe(page), []);
    });
  }
});

describe('browser', () => {
  for (const theme of ['dark', 'light']) {
    test(`${theme} theme: an imported report shows the panel, without folder actions`, async () => {
      const page = await newPage(await b.context(), { theme });
      await page.clock.install({ time: T0 });
      await page.goto(b.url);
      assert.equal(await page.locator('#pageReclaim').isVisible(), false);
      await importByInput(page, report());
      await page.locator('#pageReclaim .rcgroup').first().waitFor();
      assert.equal(await head(page), 'Up to 56.5 GB can be freed');
      assert.equal(await page.locator('#reclaimBody button').count(), 0);
      assert.deepEqual(await axe(page), []);
      assert.deepEqual(page.errors, []);
    });
  }
});
