// The background lookup in the page: the web services answer from fixtures through the
// stand-in bridge's fetch, and the page's clock moves only when a test moves it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, openBrowser, openStopped, stored } from './harness.js';
import { desktopHost } from './desktop-host.js';
import { desktopLibrary, KEYS } from '../fixtures/desktop-library.mjs';
import {
  APP_1002,
  APP_1010_MUSIC,
  APP_2010,
  SEARCH_ORBIT_10,
  WD_ENTITIES,
  WD_LABELS,
  WD_SEARCH,
} from '../fixtures/web-answers.mjs';

let b;
before(async () => {
  b = await openBrowser();
});
after(() => b?.close());

const WEB = [
  { match: 'appids=1002&', body: APP_1002 },
  { match: 'appids=1010&', body: APP_1010_MUSIC },
  { match: 'appids=2010&', body: APP_2010 },
  { match: 'SearchApps/Orbit%20Racer%2010', body: SEARCH_ORBIT_10 },
  { match: 'SearchApps/', body: [] },
  { match: 'search=Lantern', body: WD_SEARCH },
  { match: 'wbsearchentities', body: { search: [] } },
  { match: 'props=labels&', body: WD_LABELS },
  { match: 'props=claims', body: WD_ENTITIES },
];
/** Services that know nothing about any game. */
const NOTHING = [
  { match: 'appdetails', body: {} },
  { match: 'SearchApps/', body: [] },
  { match: 'wbsearchentities', body: { search: [] } },
];

const T0 = Date.UTC(2025, 5, 1);

/** Opens the page with its clock stopped; only the test moves it. */
async function open({ library = desktopLibrary(), web = WEB, ctx } = {}) {
  return openStopped(ctx ?? (await b.context()), b.url, { host: desktopHost({ web }), library, time: T0 });
}

const note = (page) => page.locator('#infoNote').textContent();
const waitNote = (page, text) =>
  page.waitForFunction((t) => document.getElementById('infoNote').textContent === t, text);
const fetched = (page) => page.evaluate(() => window.__fetches.map((f) => f.url));

test('1.5 s after start the games without information are looked up, largest first, paced, and stored', async () => {
  const page = await open();
  await page.clock.runFor(1300);
  assert.deepEqual(await fetched(page), [], 'nothing before 1.5 s');
  await page.clock.runFor(100);
  await waitNote(page, 'Game info: 1 of 4 looked up');
  const [first] = await page.evaluate(() => window.__fetches);
  assert.deepEqual(first, {
    url: 'https://store.steampowered.com/api/appdetails?appids=1002&l=en&filters=basic,genres,categories,developers,publishers,release_date,metacritic',
    init: {
      method: 'GET',
      headers: { Accept: 'application/json', 'User-Agent': 'Stowly/1.0 (desktop app; game metadata lookup)' },
    },
  });
  assert.equal((await fetched(page)).length, 1, 'the next game waits 1500 ms');
  assert.equal(
    await page.evaluate(() => getComputedStyle(document.getElementById('infoNote'), '::after').content),
    '" · "',
  );

  await page.clock.runFor(1500);
  await page.clock.runFor(400);
  await waitNote(page, 'Game info: 2 of 4 looked up');
  await page.clock.runFor(30000);
  await waitNote(page, 'Game info available for 3 of 4 games');
  const meta = (await stored(page)).meta;
  assert.deepEqual(Object.fromEntries(Object.entries(meta).map(([k, v]) => [k, [v.source, v.name]])), {
    [KEYS.orbit2]: ['steam', 'Orbit Racer 2'],
    [KEYS.orbit10]: ['steam', 'Orbit Racer 10'],
    [KEYS.arena]: ['none', 'Arena Tactics'],
    [KEYS.lantern]: ['wikidata', 'Lantern Keep'],
  });
  assert.deepEqual(await page.locator('#genreFilters .chip').evaluateAll((cs) => cs.map((c) => c.dataset.g).sort()), [
    'Action',
    'Action-Adventure',
    'Q3',
    'Racing',
    'Role-Playing',
  ]);
  // Nothing is looked up again at the next start.
  const page2 = await open({ library: { ...desktopLibrary(), meta } });
  await page2.clock.runFor(5000);
  assert.deepEqual(await fetched(page2), []);
  assert.equal(await note(page2), 'Game info available for 3 of 4 games');
});

test('a game put on the shelf during a run is looked up next', async () => {
  const page = await open({ web: NOTHING });
  // Start, and one store search for the first game.
  await page.clock.runFor(1400 + 400);
  await waitNote(page, 'Game info: 1 of 4 looked up');
  await page.locator('#tbody tr:has(.gname:text-is("Lantern Keep")) [data-act="shelf"]').click();
  await page.clock.runFor(1500);
  await page.clock.runFor(2000);
  const searched = (await fetched(page))
    .filter((u) => u.includes('SearchApps'))
    .map((u) => decodeURIComponent(u.split('/').pop()));
  assert.deepEqual(searched.slice(0, 2), ['Orbit Racer 2', 'Lantern Keep']);
  await page.clock.runFor(30000);
  await waitNote(page, '');
  assert.equal(Object.keys((await stored(page)).meta).length, 4);
});

test('the network going and coming back', async () => {
  const ctx = await b.context();
  const page = await open({ ctx });
  await ctx.setOffline(true);
  await waitNote(page, 'Offline. Game info will appear when the connection is back');
  await page.clock.runFor(3000);
  assert.deepEqual(await fetched(page), [], 'no run while offline');
  await ctx.setOffline(false);
  await page.waitForFunction(() => window.__fetches.length > 0);
  await page.clock.runFor(30000);
  await waitNote(page, 'Game info available for 3 of 4 games');
});

test('three failed lookups in a row: the run stops and reports offline', async () => {
  const page = await open({ web: [] });
  await page.clock.runFor(60000);
  await waitNote(page, 'Offline. Game info will appear when the connection is back');
  assert.deepEqual((await stored(page)).meta, {});
  assert.equal((await fetched(page)).filter((u) => u.includes('wbsearchentities')).length, 3);
});

test('in a browser: no lookup, no status line, no game or shelf controls', async () => {
  const ctx = await b.context();
  const page = await newPage(ctx, {
    library: desktopLibrary({
      shelf: [KEYS.orbit2],
      meta: { [KEYS.orbit2]: { source: 'steam', name: 'x', genres: ['Racing'], fetchedAt: 'x' } },
    }),
  });
  await page.goto(b.url);
  await page.waitForTimeout(1800);
  assert.equal(await note(page), '');
  assert.equal(await page.locator('#tbody [data-act]').count(), 0);
  for (const sel of ['#tabs', '#pageShelf', '#shelfAddBtn'])
    assert.equal(await page.locator(sel).isVisible(), false, sel);
  const box = await page.locator('#treemap').boundingBox();
  await page.mouse.click(box.x + 20, box.y + 20);
  assert.equal(await page.locator('#tip').isVisible(), true);
  assert.equal(await page.locator('#tip [data-act]').count(), 0);
  assert.deepEqual(page.errors, []);
});

test('a game whose lookup failed offers "Try again" in its details, which looks it up at once', async () => {
  // Every game but Orbit Racer 2 is known already, so the run asks for that one only, and fails.
  const known = (name) => ({ source: 'none', name, genres: [], fetchedAt: 'x' });
  const library = desktopLibrary({
    meta: { [KEYS.orbit10]: known('Orbit Racer 10'), [KEYS.lantern]: known('Lantern Keep'), [KEYS.arena]: known('A') },
  });
  const page = await open({ library, web: [] });
  await page.clock.runFor(6000);
  await page.waitForFunction(() => window.__fetches.some((f) => f.url.includes('wbsearchentities')));
  const row = page.locator('#tbody tr:has(.gname:text-is("Orbit Racer 2"))');
  await row.locator('[data-act="info"]').click();
  assert.match(await page.locator('#infoDlg .ibody').innerText(), /^Game info could not be looked up/);

  // The services answer now: the same button finds the record and the dialog shows it.
  await page.evaluate((web) => window.__web.push(...web), WEB);
  await page.click('#infoDlg [data-act="retry"]');
  await page.clock.runFor(3000);
  await page.locator('#infoDlg .fact').first().waitFor();
  assert.equal(await page.locator('#infoDlg [data-act="retry"]').count(), 0);
  assert.equal((await stored(page)).meta[KEYS.orbit2].source, 'steam');
  assert.equal(await page.evaluate(() => document.activeElement?.closest('dialog')?.id), 'infoDlg');

  // A game not looked up yet is not offered a retry.
  await page.keyboard.press('Escape');
  const fresh = await open({ library: desktopLibrary(), web: [] });
  await fresh.locator('#tbody tr:has(.gname:text-is("Arena Tactics")) [data-act="info"]').click();
  assert.equal(await fresh.locator('#infoDlg [data-act="retry"]').count(), 0);
});
