// What the stored library keeps across reloads when storage lets it down: a backup of an
// unreadable part with the games it points at, shown and removed in Settings, and an old library
// that has no room to move into parts.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { expectToast, hostStandIn, newPage, openBrowser, stored } from './harness.js';
import { fmtBytes } from '../../src/library/format.js';
import { gamesKey, hashRef } from '../../src/library/stored-games.js';

let b;
before(async () => {
  b = await openBrowser();
});
after(() => b?.close());

/** Seeds local storage on the first load of the context only, so reloads show what the page kept. */
const seed = (ctx, entries) =>
  ctx.addInitScript((list) => {
    if (sessionStorage.getItem('seeded-parts')) return;
    sessionStorage.setItem('seeded-parts', '1');
    for (const [k, v] of list) localStorage.setItem(k, v);
  }, entries);

const keysOf = (page) => page.evaluate(() => Object.keys(localStorage).sort());
const text = (page, sel) => page.evaluate((s) => document.querySelector(s)?.textContent ?? null, sel);

describe('a stored part the page cannot read', () => {
  const ref = hashRef('steam|e:\\old');
  const oldGames = JSON.stringify([{ name: 'Old', path: 'E:\\Old\\Old', bytes: 5 }]);
  // Cut short: the page cannot read it, but it still names the list of its folder's games.
  const damaged = `{"locations":[{"id":"o","client":"steam","path":"E:\\\\Old","gamesRef":"${ref}","gamesHash":"x"}`;
  const BACKUP = 'stowly.v2.locations.backup';
  const report = JSON.stringify({
    generatedAt: '2025-06-01T09:00:00Z',
    roots: [],
    drives: [],
    locations: [{ client: 'steam', path: 'C:\\Steam', games: [{ name: 'New', path: 'C:\\Steam\\New', bytes: 2 }] }],
  });

  test('is kept with its games across saves and reloads until Settings removes the backups', async () => {
    const ctx = await b.context();
    await seed(ctx, [
      ['stowly.v2.locations', damaged],
      [gamesKey(ref), oldGames],
    ]);
    const page = await newPage(ctx, { host: hostStandIn({ scan_pc: report }) });
    await page.goto(b.url);
    await expectToast(
      page,
      `Part of your stored library could not be read. It was kept as "${BACKUP}" in this app's storage, and that part was started anew.`,
    );
    // The first check stores the new library; the backup's games stay beside it.
    await page.waitForFunction(() => {
      try {
        return window.__stored().locations.length === 1;
      } catch {
        return false; // still the damaged part
      }
    });
    await page.reload();
    await page.waitForFunction(() => window.__hostCalls.some((c) => c.name === 'scan_pc'));
    assert.deepEqual(
      (await stored(page)).locations.map((l) => l.path),
      ['C:\\Steam'],
    );
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), gamesKey(ref)), oldGames);
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), BACKUP), damaged);

    await page.click('#settingsBtn');
    const size = 2 * (BACKUP.length + damaged.length + gamesKey(ref).length + oldGames.length);
    assert.equal(
      await text(page, '#settingsBody .sset:has([data-act="removeBackups"]) b'),
      `1 backup · ${fmtBytes(size)}`,
    );
    await page.click('#settingsBody [data-act="removeBackups"]');
    assert.equal(await text(page, '#confirmTitle'), 'Remove the backups?');
    // Cancelled, nothing goes.
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#settingsDlg').isVisible(), true);
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), BACKUP), damaged);
    await page.click('#settingsBody [data-act="removeBackups"]');
    await page.click('#confirmOk');
    await expectToast(page, 'Removed 1 backup.');
    await page.waitForFunction(() => !document.querySelector('#settingsBody [data-act="removeBackups"]'));
    const left = await keysOf(page);
    assert.deepEqual(
      left.filter((k) => k.includes('.backup') || k === gamesKey(ref)),
      [],
    );
    await page.reload();
    await page.waitForFunction(() => window.__hostCalls.some((c) => c.name === 'scan_pc'));
    assert.deepEqual(
      (await stored(page)).locations.map((l) => l.games.map((g) => g.name)),
      [['New']],
    );
    assert.equal(await page.locator('#toast').getAttribute('class'), null, 'nothing to report at start');
    assert.deepEqual(page.errors, []);
  });
});

describe('a library stored whole by an older page, with no room to move into parts', () => {
  const SAVE_FAILED =
    'Your library could not be saved: the browser storage is full or unavailable. Changes made now may be lost when Stowly closes.';
  const loc = (id) => ({
    id,
    client: 'steam',
    path: `D:\\${id}`,
    source: 'import',
    scannedAt: '2025-01-01T00:00:00Z',
    games: [{ name: `Game ${id}`, path: `D:\\${id}\\G`, bytes: 2 ** 30 }],
  });
  const library = { locations: ['a', 'b', 'c'].map(loc) };

  test('says so at start, writes no part beside it, and loses nothing it had at the next start', async () => {
    const ctx = await b.context();
    const page = await newPage(ctx, { library });
    // Room in all for what is stored at the first load and a little more, as a full quota leaves.
    await ctx.addInitScript(() => {
      const used = () => Object.keys(localStorage).reduce((n, k) => n + k.length + localStorage.getItem(k).length, 0);
      const total = Number(sessionStorage.getItem('quota') ?? used() + 120);
      sessionStorage.setItem('quota', String(total));
      const set = Storage.prototype.setItem;
      Storage.prototype.setItem = function (k, v) {
        const now = this.getItem(k);
        if (used() - (now === null ? 0 : k.length + now.length) + k.length + String(v).length > total)
          throw new DOMException('full', 'QuotaExceededError');
        return set.call(this, k, v);
      };
    });
    await page.goto(b.url);
    await expectToast(page, SAVE_FAILED);
    const ids = () => page.evaluate(() => [...document.querySelectorAll('.loc[data-loc]')].map((e) => e.dataset.loc));
    const pathOfA = () => page.inputValue('.loc[data-loc="a"] input[data-act="path"]');
    assert.deepEqual(await ids(), ['a', 'b', 'c']);
    // A change is not written beside the only complete copy, even where a part of it would fit.
    await page.fill('.loc[data-loc="a"] input[data-act="path"]', 'D:\\a2');
    await page.keyboard.press('Tab');
    await page.waitForFunction(() => !document.activeElement?.matches('input[data-act="path"]'));
    await expectToast(page, 'Path updated.');
    const keys = async () => (await keysOf(page)).filter((k) => k.startsWith('stowly.'));
    assert.deepEqual(await keys(), ['stowly.v1']);
    await page.reload();
    await expectToast(page, SAVE_FAILED);
    assert.deepEqual([await ids(), await pathOfA()], [['a', 'b', 'c'], 'D:\\a']);
    // Once the library is small enough, the next save moves it over as it is in memory.
    await page.fill('.loc[data-loc="a"] input[data-act="path"]', 'D:\\a2');
    await page.keyboard.press('Tab');
    await page.click('.loc[data-loc="b"] [data-act="remove"]');
    await page.click('#confirmOk');
    await page.waitForFunction(() => !document.querySelector('.loc[data-loc="b"]'));
    assert.equal((await keys()).includes('stowly.v1'), false);
    await page.reload();
    await page.locator('.loc[data-loc="c"]').waitFor();
    assert.deepEqual([await ids(), await pathOfA()], [['a', 'c'], 'D:\\a2']);
    assert.equal(await page.locator('#toast').getAttribute('class'), null, 'nothing to report at start');
    assert.deepEqual(page.errors, []);
  });
});
