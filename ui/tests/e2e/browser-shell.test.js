// The page as a plain web page: empty state, theme, the "/" key, import, export, clearing and
// the scanner-script dialog.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { SCANNER_TEXT, dropFile, expectToast, golden, importByInput, newPage, openBrowser, stored } from './harness.js';

let b;
before(async () => {
  b = await openBrowser();
});
after(() => b?.close());

const REPORT = golden('four-games.json');
const visible = (page, sel) => page.locator(sel).isVisible();

describe('empty library in a browser', () => {
  test('shows the two-step guide, the browser controls and hides every data region', async () => {
    const page = await newPage(await b.context());
    await page.goto(b.url);
    assert.equal(await visible(page, '#emptyState'), true);
    assert.equal((await page.locator('#emptySteps li').allTextContents()).length, 2);
    assert.match(await page.locator('#emptySteps li').first().innerText(), /^Whole PC, every drive\./);
    for (const sel of ['#exportBtn', '#clearBtn', '#importBtn', '#scriptBtn', '#scanPanel'])
      assert.equal(await visible(page, sel), true, sel);
    for (const sel of ['#tabs', '#settingsBtn', '#siteBtn', '#splash', '#scanStat'])
      assert.equal(await visible(page, sel), false, sel);
    assert.equal(await page.locator('.needs-data:visible').count(), 0);
    assert.equal(await page.locator('#scanBtn').getAttribute('class'), 'btn primary');
    assert.equal(await visible(page, '#apiNotice'), false, 'Chromium offers a directory picker');
    assert.deepEqual(page.errors, []);
  });

  test('without a directory picker: the notice shows, folder buttons are disabled, import still works', async () => {
    const ctx = await b.context();
    await ctx.addInitScript(() => {
      delete Window.prototype.showDirectoryPicker;
      delete window.showDirectoryPicker;
    });
    const page = await newPage(ctx);
    await page.goto(b.url);
    assert.equal(await visible(page, '#apiNotice'), true);
    assert.match(
      await page.locator('#apiNotice').innerText(),
      /^This browser can't read folders directly\. Open this file in Chrome or Edge/,
    );
    assert.equal(await page.locator('#scanBtn').isDisabled(), true);
    assert.equal(await page.locator('#manualBtn').isDisabled(), true);
    await importByInput(page, REPORT);
    await expectToast(page, 'Imported 3 locations, 4 games.');
    assert.equal(await visible(page, '#emptyState'), false);
  });
});

describe('theme', () => {
  test('toggles from the system preference, persists, and survives a reload', async () => {
    const ctx = await b.context({ colorScheme: 'light' });
    const page = await newPage(ctx);
    await page.goto(b.url);
    const bg = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme ?? null), null);
    assert.equal(await bg(), 'rgb(243, 244, 247)', 'follows the light system scheme');
    await page.click('#themeBtn');
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'dark');
    assert.equal(await bg(), 'rgb(14, 17, 23)');
    assert.equal(await page.evaluate(() => localStorage.getItem('stowly.theme')), 'dark');
    await page.reload();
    assert.equal(
      await page.evaluate(() => document.documentElement.dataset.theme),
      'dark',
      'the choice outlives the run',
    );
    await page.click('#themeBtn');
    await page.click('#themeBtn');
    assert.equal(
      await page.evaluate(() => localStorage.getItem('stowly.theme')),
      'dark',
      'twice returns to the first theme',
    );
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.click('#themeBtn');
    assert.equal(await bg(), 'rgb(243, 244, 247)', 'an explicit light choice wins over a dark system');
  });
});

describe('"/" shortcut', () => {
  test('focuses and selects the search box, but types a slash in fields and does nothing in dialogs', async () => {
    const page = await newPage(await b.context());
    await page.goto(b.url);
    await page.fill('#search', 'abc');
    await page.locator('#search').blur();
    await page.keyboard.press('/');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'search');
    assert.deepEqual(
      await page.evaluate(() => [search.selectionStart, search.selectionEnd, search.value]),
      [0, 3, 'abc'],
      'selected, not typed',
    );
    await page.keyboard.press('End');
    await page.keyboard.press('/');
    assert.equal(await page.inputValue('#search'), 'abc/', 'inside the field "/" types');
    await page.locator('#search').blur();
    await page.click('#scriptBtn');
    await page.keyboard.press('/');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'search', 'a dialog is open');
    await page.keyboard.press('Control+/');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'search');
  });
});

describe('import', () => {
  test('by file input: toasts, saves and can import the same file twice', async () => {
    const page = await newPage(await b.context());
    await page.goto(b.url);
    await importByInput(page, REPORT);
    await expectToast(page, 'Imported 3 locations, 4 games.');
    let lib = await stored(page);
    assert.deepEqual(
      lib.locations.map((l) => l.client),
      ['steam', 'epic', 'riot'],
    );
    assert.deepEqual(lib.launchers, JSON.parse(REPORT).launchers);
    assert.equal(lib.drives.length, 2);
    assert.equal(await page.inputValue('#importFile'), '', 'input reset for the next pick');
    const firstIds = lib.locations.map((l) => l.id);
    await importByInput(page, REPORT);
    await expectToast(page, 'Imported 3 locations, 4 games.');
    lib = await stored(page);
    assert.equal(lib.locations.length, 3, 'a re-import replaces, it does not duplicate');
    assert.notDeepEqual(
      lib.locations.map((l) => l.id),
      firstIds,
    );
  });

  test('by dropping a .json file (any case); other files are refused', async () => {
    const page = await newPage(await b.context());
    await page.goto(b.url);
    await dropFile(page, REPORT, 'notes.txt');
    await expectToast(page, 'Drop a .json scan file.');
    assert.equal(await stored(page), null);
    await dropFile(page, REPORT, 'SCAN.JSON');
    await expectToast(page, 'Imported 3 locations, 4 games.');
    assert.equal((await stored(page)).locations.length, 3);
    assert.equal(page.url(), b.url, 'the drop never replaced the page');
  });

  test('each rejection shows its message and changes nothing', async () => {
    const page = await newPage(await b.context());
    await page.goto(b.url);
    await importByInput(page, REPORT);
    const before = await stored(page);
    const cases = [
      ['{"locations": [', 'That file is not valid JSON.'],
      ['{"games": []}', 'No "locations" array found in the file.'],
      [
        '{"locations": [{"client": "steam"}], "drives": [{"drive": "Z:"}], "launchers": {}}',
        'The file has no locations with games.',
      ],
    ];
    for (const [text, msg] of cases) {
      await importByInput(page, text);
      await expectToast(page, msg);
      assert.deepEqual(await stored(page), before, msg);
    }
  });
});

describe('export and clear', () => {
  test('export round-trips through import', async () => {
    const ctx = await b.context({ acceptDownloads: true });
    const page = await newPage(ctx);
    await page.goto(b.url);
    await importByInput(page, REPORT);
    const [dl] = await Promise.all([page.waitForEvent('download'), page.click('#exportBtn')]);
    assert.equal(dl.suggestedFilename(), 'stowly-export.json');
    const text = await readFile(await dl.path(), 'utf8');
    assert.match(text, /^\{\n {2}"generatedAt": "/, 'two-space indentation, generatedAt first');
    const doc = JSON.parse(text);
    assert.equal(doc.source, 'stowly');
    const lib = await stored(page);
    assert.deepEqual(
      doc.locations,
      lib.locations.map(({ client, path, source, scannedAt, games }) => ({ client, path, source, scannedAt, games })),
    );

    const fresh = await newPage(await b.context());
    await fresh.goto(b.url);
    await importByInput(fresh, text, 'stowly-export.json');
    await expectToast(fresh, 'Imported 3 locations, 4 games.');
    const again = await stored(fresh);
    // Every imported location takes the document's time, so the export's own time comes back.
    const strip = (l) => l.locations.map(({ id, source, scannedAt, ...rest }) => rest);
    assert.deepEqual(strip(again), strip(lib));
    assert.ok(again.locations.every((l) => l.scannedAt === doc.generatedAt && l.source === 'import'));
    assert.deepEqual([again.roots, again.drives], [lib.roots, lib.drives]);
  });

  test('"Clear all" asks, then drops locations, roots and drives but keeps shelf, info, icons and launchers', async () => {
    const seeded = {
      locations: [
        {
          id: 'l1',
          client: 'steam',
          path: 'D:\\S',
          source: 'browser',
          handleKey: 'S|D:\\S',
          games: [
            { name: 'A', path: 'D:\\S\\A', bytes: 1 },
            { name: 'B', path: 'D:\\S\\B', bytes: 2 },
          ],
        },
      ],
      roots: [{ client: 'steam', path: 'D:\\S', from: 'x', exists: true }],
      drives: [{ drive: 'D:', label: '', total: 9, free: 1 }],
      shelf: ['steam|d:\\s\\a'],
      meta: { 'steam|d:\\s\\a': { source: 'none', genres: [] } },
      icons: { 'launcher|steam': '' },
      launchers: { steam: 'C:\\steam.exe' },
      launchOverride: { 'steam|d:\\s\\a': { kind: 'exe', target: 'x' } },
    };
    const page = await newPage(await b.context(), { library: seeded });
    await page.goto(b.url);
    await page.click('#clearBtn');
    assert.equal(await page.locator('#confirmTitle').innerText(), 'Clear all locations?');
    assert.equal(
      await page.locator('#confirmText').innerText(),
      'This removes 1 locations and 2 games from the dashboard. Nothing on disk is touched.',
    );
    await page.keyboard.press('Escape');
    assert.equal((await stored(page)).locations.length, 1, 'Escape answers no');
    await page.click('#clearBtn');
    assert.equal(await page.locator('#confirmOk').innerText(), 'Clear all');
    await page.click('#confirmOk');
    await expectToast(page, 'Cleared.');
    const lib = await stored(page);
    assert.deepEqual([lib.locations, lib.roots, lib.drives], [[], [], []]);
    for (const k of ['shelf', 'meta', 'icons', 'launchers', 'launchOverride']) assert.deepEqual(lib[k], seeded[k], k);
    assert.equal(await visible(page, '#emptyState'), true);

    // A second "Clear all" on the now empty library asks nothing.
    await page.click('#clearBtn');
    assert.equal(await page.locator('#confirmDlg').isVisible(), false);
  });
});

describe('scanner script dialog', () => {
  test('shows the script as text, copies it and saves it as stowly-scan.ps1', async () => {
    const ctx = await b.context({ acceptDownloads: true, permissions: ['clipboard-read', 'clipboard-write'] });
    const page = await newPage(ctx);
    await page.goto(b.url);
    await page.click('#scriptBtn');
    assert.equal(await page.locator('#scriptDlg').isVisible(), true);
    assert.equal(await page.inputValue('#scriptText'), SCANNER_TEXT);
    assert.equal(await page.locator('#scriptDlg b').count(), 1, 'the script is text, never markup');
    await page.click('#scriptDlg [data-act="copy"]');
    await expectToast(page, 'Script copied. Paste it into a .ps1 file or a PowerShell window.');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), SCANNER_TEXT);
    const [dl] = await Promise.all([page.waitForEvent('download'), page.click('#scriptDlg [data-act="save"]')]);
    assert.equal(dl.suggestedFilename(), 'stowly-scan.ps1');
    assert.equal(await readFile(await dl.path(), 'utf8'), SCANNER_TEXT);
    await page.click('#scriptDlg button[value="close"]');
    assert.equal(await page.locator('#scriptDlg').isVisible(), false);
  });

  test('when the clipboard refuses, the whole script is selected for Ctrl+C', async () => {
    const ctx = await b.context();
    await ctx.addInitScript(() => {
      Object.defineProperty(navigator, 'clipboard', {
        value: { writeText: () => Promise.reject(new DOMException('denied', 'NotAllowedError')) },
      });
    });
    const page = await newPage(ctx);
    await page.goto(b.url);
    await page.click('#scriptBtn');
    await page.click('#scriptDlg [data-act="copy"]');
    await expectToast(page, 'Press Ctrl+C to copy the selected script.');
    assert.deepEqual(
      await page.evaluate(() => [document.activeElement.id, scriptText.selectionStart, scriptText.selectionEnd]),
      ['scriptText', 0, SCANNER_TEXT.length],
    );
  });
});

describe('a library larger than the storage quota', () => {
  // Local storage that refuses any value above `limit` characters, as a full quota does.
  const quota = (ctx, limit) =>
    ctx.addInitScript((max) => {
      const set = Storage.prototype.setItem;
      Storage.prototype.setItem = function (k, v) {
        if (String(v).length > max) throw new DOMException('full', 'QuotaExceededError');
        return set.call(this, k, v);
      };
    }, limit);
  const bigIcons = { 'launcher|steam': `data:image/png;base64,${'A'.repeat(20000)}`, 'launcher|epic': '' };
  const WARNING =
    'Your library could not be saved: the browser storage is full or unavailable. Changes made now may be lost when Stowly closes.';

  test('is saved without its icon cache, keeping locations, shelf and information', async () => {
    const ctx = await b.context();
    const page = await newPage(ctx, {
      library: {
        locations: [],
        shelf: ['steam|x'],
        meta: { 'steam|x': { source: 'none', genres: [] } },
        icons: bigIcons,
      },
    });
    // Installed after the seeding script, so only the page's own writes meet the quota.
    await quota(ctx, 12000);
    await page.goto(b.url);
    await importByInput(page, REPORT);
    await expectToast(page, 'Imported 3 locations, 4 games.');
    const lib = await stored(page);
    assert.equal(lib.locations.length, 3);
    assert.deepEqual(
      [lib.shelf, lib.meta, lib.icons],
      [['steam|x'], { 'steam|x': { source: 'none', genres: [] } }, {}],
    );
  });

  test('tells the user once when even that does not fit, and keeps working from memory', async () => {
    const ctx = await b.context();
    await quota(ctx, 100);
    const page = await newPage(ctx);
    await page.goto(b.url);
    const notices = [];
    await page.exposeFunction('__note', (t) => notices.push(t));
    await page.evaluate(() =>
      new MutationObserver(() => window.__note(document.getElementById('toast').textContent)).observe(
        document.getElementById('toast'),
        { childList: true, characterData: true, subtree: true },
      ),
    );
    await importByInput(page, REPORT);
    await expectToast(page, WARNING);
    await importByInput(page, REPORT);
    await expectToast(page, 'Imported 3 locations, 4 games.');
    await page.waitForTimeout(200);
    assert.equal(notices.filter((t) => t === WARNING).length, 1, notices.join(' | '));
    // Only the parts that fit were saved: not the locations.
    assert.deepEqual((await stored(page))?.locations ?? [], []);
    assert.equal(await page.locator('#tbody tr').count(), 4);
  });
});
