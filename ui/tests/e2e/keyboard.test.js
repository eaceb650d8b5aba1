// The installed page from the keyboard alone, over a library of many folders: the jump past the
// panels to the games, sorting by the table's header buttons, a game's details from its row,
// every dialog closing on Escape, and the Locations and roots sections folded and kept folded.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, openBrowser, openStopped, stored } from './harness.js';
import { desktopHost } from './desktop-host.js';
import { desktopLibrary } from '../fixtures/desktop-library.mjs';

let b;
before(async () => {
  b = await openBrowser();
});
after(() => b?.close());

const T0 = Date.UTC(2025, 5, 1);

/** The fixture's three folders and twenty more on E:, one small game each, with declared roots. */
function manyFolders() {
  const lib = desktopLibrary({}, (g) => {
    if (g.name === 'Lantern Keep') return { ...g, lastPlayed: '2025-05-30T20:00:00Z' };
    if (g.name === 'Orbit Racer 10') return { ...g, lastPlayed: '2024-01-02T20:00:00Z' };
    return g;
  });
  for (let i = 1; i <= 20; i++) {
    lib.locations.push({
      id: `more${i}`,
      client: 'steam',
      path: `E:\\Lib${i}\\steamapps\\common`,
      source: 'import',
      scannedAt: '2025-06-01T10:00:00Z',
      games: [{ name: `Small ${i}`, path: `E:\\Lib${i}\\steamapps\\common\\Small ${i}`, bytes: i * 1024, files: 1 }],
    });
  }
  lib.roots = [
    { client: 'steam', path: 'D:\\SteamLibrary', from: 'libraryfolders.vdf', exists: true },
    { client: 'steam', path: 'E:\\Lib1', from: 'libraryfolders.vdf', exists: true },
  ];
  return lib;
}

const focused = (page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    return {
      text: el?.textContent?.trim() ?? '',
      act: el?.dataset?.act ?? null,
      id: el?.id ?? '',
      sortKey: el?.closest?.('th')?.dataset.k ?? null,
    };
  });
const sorts = (page) =>
  page.locator('#table th[aria-sort]').evaluateAll((els) => els.map((e) => [e.dataset.k, e.ariaSort]));
const firstRow = (page) => page.locator('#tbody tr').first().locator('.gname').textContent();
const inView = (page, sel) =>
  page.locator(sel).evaluate((el) => {
    const r = el.getBoundingClientRect();
    return r.top >= 0 && r.bottom <= innerHeight;
  });

describe('in the desktop host', () => {
  const open = async () =>
    openStopped(await b.context(), b.url, { host: desktopHost(), library: manyFolders(), time: T0 });

  test('the first Tab reaches "Jump to games", which lands on the first game; its details open and close', async () => {
    const page = await open();
    await page.locator('#tbody .gopen').first().waitFor();
    await page.keyboard.press('Tab');
    assert.deepEqual(await focused(page), { text: 'Jump to games', act: 'jump-games', id: '', sortKey: null });
    assert.equal(await inView(page, '.skip'), true, 'the link shows while it has the focus');
    await page.keyboard.press('Enter');
    assert.deepEqual(await focused(page), { text: 'Orbit Racer 2', act: 'open', id: '', sortKey: null });
    assert.equal(await inView(page, '#tbody tr:first-child'), true, 'the first game is in view');

    await page.keyboard.press('Enter');
    assert.equal(await page.locator('#infoDlg h2').innerText(), 'Orbit Racer 2');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#infoDlg').isVisible(), false);
    assert.equal((await focused(page)).text, 'Orbit Racer 2', 'the keyboard is back on the row');
  });

  test('header buttons sort by keyboard, aria-sort follows, ties read by name', async () => {
    const page = await open();
    await page.locator('#tbody .gopen').first().waitFor();
    assert.deepEqual(await sorts(page), [['bytes', 'descending']]);
    await page.locator('#tbody .gopen').first().focus();
    // From the first game back up into the header row: the last sortable column first.
    await page.keyboard.press('Shift+Tab');
    assert.equal((await focused(page)).sortKey, 'lastPlayed');
    await page.keyboard.press('Enter');
    assert.deepEqual(await sorts(page), [['lastPlayed', 'descending']]);
    assert.equal(await firstRow(page), 'Lantern Keep', 'most recently played first');
    assert.equal((await focused(page)).sortKey, 'lastPlayed', 'the focus stays on the header');
    await page.keyboard.press('Space');
    assert.deepEqual(await sorts(page), [['lastPlayed', 'ascending']]);
    // Never played: by name, "Small 2" before "Small 10".
    const names = await page.locator('#tbody .gname').allTextContents();
    assert.deepEqual(names.slice(0, 4), ['Arena Tactics', 'Orbit Racer 2', 'Small 1', 'Small 2']);
    assert.deepEqual(names.slice(-2), ['Orbit Racer 10', 'Lantern Keep']);

    for (let i = 0; i < 6; i++) await page.keyboard.press('Shift+Tab');
    assert.equal((await focused(page)).sortKey, 'name');
    await page.keyboard.press('Enter');
    assert.deepEqual(await sorts(page), [['name', 'ascending']]);
    assert.equal(await firstRow(page), 'Arena Tactics');
    assert.equal(await page.locator('#table th[data-k="name"] button').textContent(), 'Game▲');
  });

  test('a location card is one Tab stop; the arrows reach its buttons and Escape goes back', async () => {
    const page = await open();
    await page.locator('#locs .loc').first().waitFor();
    const cards = await page.locator('#locs .loc').count();
    const stops = await page
      .locator('#locs')
      .evaluate(
        (box) => [...box.querySelectorAll('a, button, input, [tabindex]')].filter((el) => el.tabIndex >= 0).length,
      );
    assert.equal(stops, cards, 'one Tab stop per card, none for the buttons inside');
    const first = page.locator('#locs .loc').first();
    await first.focus();
    await page.keyboard.press('Tab');
    assert.equal(
      await page.evaluate(() => document.activeElement?.closest('.loc') === document.querySelectorAll('#locs .loc')[1]),
      true,
      'Tab goes on to the next card',
    );
    await first.focus();
    await page.keyboard.press('ArrowDown');
    assert.equal((await focused(page)).act, 'relocate');
    await page.keyboard.press('ArrowRight');
    assert.equal((await focused(page)).act, 'remove');
    await page.keyboard.press('ArrowRight');
    assert.equal((await focused(page)).act, 'relocate', 'the buttons wrap round');
    await page.keyboard.press('Escape');
    assert.equal(await first.evaluate((el) => el === document.activeElement), true);
  });

  test('every dialog closes on Escape', async () => {
    const page = await open();
    await page.locator('#tbody .gopen').first().waitFor();
    const steps = [
      ['#infoDlg', () => page.locator('#tbody [data-act="info"]').first().click()],
      ['#settingsDlg', () => page.click('#settingsBtn')],
      ['#confirmDlg', () => page.locator('#tbody [data-act="uninstall"]').first().click()],
    ];
    for (const [dlg, openIt] of steps) {
      await openIt();
      await page.locator(dlg).waitFor();
      await page.keyboard.press('Escape');
      assert.equal(await page.locator(dlg).isVisible(), false, dlg);
    }
    assert.equal(await page.locator('dialog[open]').count(), 0);
  });

  test('the top bar link leaves the Shelf page for the games', async () => {
    const page = await open();
    await page.click('#tabs [data-page="shelf"]');
    await page.click('#jumpBtn');
    assert.equal(await page.locator('#pageInstalled').isVisible(), true);
    assert.equal((await focused(page)).text, 'Orbit Racer 2');
  });
});

describe('in a browser', () => {
  const open = async (ctx) => {
    const page = await newPage(ctx ?? (await b.context()), { library: manyFolders() });
    await page.goto(b.url);
    await page.locator('#tbody tr').first().waitFor();
    return page;
  };

  test('the jump lands on the games heading; the next Tab sorts', async () => {
    const page = await open();
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    assert.equal((await focused(page)).id, 'gamesHead');
    assert.equal(await inView(page, '#gamesHead'), true);
    await page.keyboard.press('Tab');
    assert.equal((await focused(page)).sortKey, 'name');
    assert.equal(await page.locator('#jumpBtn').isVisible(), true, 'and the top bar has the link too');
    // The script dialog closes on Escape too; a row opens nothing in a browser, which has no details.
    await page.click('#scriptBtn');
    await page.locator('#scriptDlg').waitFor();
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#scriptDlg').isVisible(), false);
    await page.click('#tbody tr:first-child td:nth-child(3)');
    assert.equal(await page.locator('dialog[open]').count(), 0);
  });

  test('Locations and the install roots fold by keyboard and stay folded after a reload', async () => {
    const ctx = await b.context();
    const page = await open(ctx);
    assert.equal(await page.locator('#locs .loc').count(), 23);
    const fold = (name) => page.locator(`button[data-fold="${name}"]`);
    for (const name of ['locations', 'roots']) assert.equal(await fold(name).getAttribute('aria-expanded'), 'true');

    await fold('locations').focus();
    await page.keyboard.press('Enter');
    await fold('roots').focus();
    await page.keyboard.press('Space');
    const check = async (expanded, when) => {
      for (const [name, body] of [
        ['locations', '#locs'],
        ['roots', '#roots'],
      ]) {
        assert.equal(await fold(name).getAttribute('aria-expanded'), String(expanded), `${when}: ${name}`);
        assert.equal(await page.locator(body).isVisible(), expanded, `${when}: ${body}`);
      }
    };
    await check(false, 'folded');
    assert.equal(await page.locator('#locsSub').textContent(), '23 locations');
    assert.deepEqual((await stored(page)).folded, { locations: true, roots: true });

    await page.reload();
    await page.locator('#tbody tr').first().waitFor();
    await check(false, 'after a reload');
    // Folded, the cards' stops are gone: from the Locations heading the next Tab is the roots'.
    await fold('locations').focus();
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.fold), 'roots');

    await fold('locations').click();
    await fold('roots').click();
    await check(true, 'opened again');
    assert.equal(await page.locator('#locs .loc').count(), 23);
    assert.equal(await page.locator('#locsSub').textContent(), '');
    await page.reload();
    await page.locator('#tbody tr').first().waitFor();
    await check(true, 'opened, after a reload');
    assert.deepEqual(page.errors, []);
  });
});

test('a search that finds nothing says so in the desktop host too, and its reset brings the games back', async () => {
  const page = await openStopped(await b.context(), b.url, {
    host: desktopHost(),
    library: manyFolders(),
    time: T0,
  });
  await page.fill('#search', 'counter strike');
  await page.clock.runFor(200);
  await page.locator('#tbody tr.none').waitFor();
  // textContent: the table is far below the view, where the page skips drawing it.
  assert.equal(await page.locator('#tbody td span').textContent(), "No games match 'counter strike'");
  await page.locator('#tbody [data-act="reset-filters"]').click();
  assert.equal(await page.locator('#tbody tr').count(), 24);
  assert.equal(await page.inputValue('#search'), '');
});
