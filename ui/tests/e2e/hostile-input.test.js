// Library texts are data, never markup: a report (and looked-up information) made entirely of
// markup must render as text in every panel, tooltip and title, in both modes, without running
// script or adding elements or attributes.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { expectToast, hostStandIn, importByInput, newPage, openBrowser } from './harness.js';
import { HOSTILE_ICON, bad, hostileInfo, hostileReport, hostileWeb } from '../fixtures/hostile.mjs';
import { desktopHost } from './desktop-host.js';

let b;
before(async () => {
  b = await openBrowser();
});
after(() => b?.close());

const REPORT = JSON.stringify(hostileReport());

/** The hostile report as a stored library; the markup client is kept as "other", as an import does. */
function hostileLibrary() {
  const r = hostileReport();
  return {
    locations: r.locations.map((l, i) => ({
      ...l,
      client: i === 0 ? 'steam' : 'other',
      id: `h${i}`,
      source: 'import',
      scannedAt: r.generatedAt,
      // What a full scan says of a location it could not see comes from the report too.
      ...(i === 0 ? { fullScan: true, notChecked: { reason: bad('unseen') } } : {}),
    })),
    roots: [],
    drives: r.drives,
    meta: {},
    icons: {},
    launchers: {},
    launchOverride: {},
  };
}

/** Visits every panel and state that shows library text. */
async function exercisePanels(page) {
  // Treemap tooltips: sweep the map so every sizeable rectangle fills the tooltip once.
  const canvas = page.locator('#treemap');
  await canvas.scrollIntoViewIfNeeded();
  const box = await canvas.boundingBox();
  for (let i = 1; i < 10; i++) {
    for (let j = 1; j < 6; j++) await page.mouse.move(box.x + (box.width * i) / 10, box.y + (box.height * j) / 6);
  }
  await page.mouse.click(box.x + box.width * 0.1, box.y + box.height * 0.5);
  assert.equal(await page.locator('#tip').isVisible(), true);
  await page.keyboard.press('Escape');

  // Every chip on and off again, so facets, summaries and the panels redraw under each filter.
  for (const sel of ['#filters .chip', '#driveFilters .chip', '#genreFilters .chip']) {
    for (const chip of await page.locator(sel).all()) {
      await chip.click();
      await chip.click();
    }
  }
  for (const th of await page.locator('#table th[data-k]').all()) await th.click();
  // Matrix headers and cells, each clicked twice (on, then off); the matrix redraws in between,
  // so each one is found again by its keys.
  await page.evaluate(() => {
    const SEL = '#matrix [data-client], #matrix [data-drive]';
    const keys = [...document.querySelectorAll(SEL)].map((e) => [e.dataset.client, e.dataset.drive]);
    for (const [c, d] of keys) {
      for (let k = 0; k < 2; k++) {
        [...document.querySelectorAll(SEL)].find((e) => e.dataset.client === c && e.dataset.drive === d)?.click();
      }
    }
  });
  await page.fill('#search', '<img src=x onerror="window.__pwned=1">');
  await page.waitForFunction(() => document.querySelector('#tbody tr.none'));
  await page.fill('#search', '');
  await page.waitForFunction(() => !document.querySelector('#tbody tr.none'));
  if (await page.locator('#clearBtn').isVisible()) {
    await page.click('#clearBtn');
    await page.keyboard.press('Escape');
  }
}

/** The game views of the desktop host: every game's detail dialog, the shelf and the picker. */
async function exerciseGameViews(page) {
  const rows = await page.locator('#tbody tr').count();
  for (let i = 0; i < rows; i++) {
    await page.locator(`#tbody tr >> nth=${i} >> [data-act="info"]`).click();
    assert.equal(await page.locator('#infoDlg').isVisible(), true);
    const store = page.locator('#infoDlg [data-act="store"]');
    if (await store.count()) await store.click();
    await page.keyboard.press('Escape');
  }
  await page.click('#tabs [data-page="shelf"]');
  for (const card of await page.locator('#shelfGrid .gcard').all()) await card.hover();
  await page.click('#shelfAddBtn');
  await page.fill('#pickSearch', '<img src=x onerror="window.__pwned=1">');
  await page.fill('#pickSearch', '');
  for (const chip of await page.locator('#pickGenres .chip').all()) {
    await chip.click();
    await chip.click();
  }
  await page.click('#pickAddAll');
  await page.click('#pickDone');
  assert.ok((await page.locator('#shelfGrid .gcard').count()) >= 4);
  // Give covers a moment to try their pictures and fall back.
  await page.waitForTimeout(300);
  await page.click('#tabs [data-page="installed"]');
}

async function assertInert(page) {
  const found = await page.evaluate(() => ({
    pwned: window.__pwned ?? null,
    injected: [...document.querySelectorAll('[data-injected]')].map((e) => e.outerHTML.slice(0, 80)),
    // The page's own: its script and the two data blocks beside it.
    scripts: [...document.scripts].map((s) => s.id || s.type || 'script'),
    handlers: [...document.querySelectorAll('*')]
      .filter((e) => [...e.attributes].some((a) => a.name.startsWith('on')))
      .map((e) => e.tagName),
  }));
  assert.deepEqual(found, { pwned: null, injected: [], scripts: ['fontData', 'scannerText', 'script'], handlers: [] });
  assert.deepEqual(page.errors, []);
}

test('browser mode: an imported hostile report stays text in every panel', async () => {
  const page = await newPage(await b.context());
  const dialogs = [];
  page.on('dialog', (d) => {
    dialogs.push(d.message());
    d.dismiss();
  });
  await page.goto(b.url);
  await importByInput(page, REPORT, '<img src=x onerror="window.__pwned=1">.json');
  await expectToast(page, 'Imported 2 locations, 4 games.');
  // The texts arrived as text: a game name is shown verbatim in the table.
  assert.match(await page.locator('#tbody .gname').first().textContent(), /^<img src=x data-injected="name\d"/);
  assert.equal(await page.locator('#rootsSec').isVisible(), true);
  await exercisePanels(page);
  await assertInert(page);
  assert.deepEqual(dialogs, []);
});

test('desktop mode: hostile report, looked-up information and launcher icons stay text', async () => {
  const ctx = await b.context();
  // The first check stays under way: a failed one would show its notice and move the map.
  const page = await newPage(ctx, { host: hostStandIn({ exe_icon: HOSTILE_ICON, scan_pc: { pending: true } }) });
  await page.goto(b.url);
  // Import through the page's own import, then attach hostile information to every game.
  await page.evaluate((text) => {
    const input = document.getElementById('importFile');
    const dt = new DataTransfer();
    dt.items.add(new File([text], 'scan.json'));
    input.files = dt.files;
    input.dispatchEvent(new Event('change'));
  }, REPORT);
  await page.waitForFunction(() => (window.__stored() ?? {}).icons?.['launcher|steam']);
  await page.evaluate((info) => {
    const lib = window.__stored();
    for (const loc of lib.locations) {
      for (const g of loc.games) lib.meta[`${loc.client}|${g.path.toLowerCase().replace(/[\\/]+$/, '')}`] = info;
    }
    lib.shelf = Object.keys(lib.meta).slice(0, 2);
    localStorage.setItem('stowly.v1', JSON.stringify(lib));
  }, hostileInfo());
  await page.reload();
  await page.waitForFunction(() => window.__hostCalls?.some((c) => c.name === 'app_ready'));
  assert.equal(await page.locator('#genreRow').isVisible(), true);
  // The logos arrive from exe_icon after the first render.
  await page.locator('#matrix th img.lg').first().waitFor();
  await exercisePanels(page);
  // A pinned tooltip with information and the desktop buttons.
  const box = await page.locator('#treemap').boundingBox();
  await page.mouse.click(box.x + box.width * 0.1, box.y + box.height * 0.5);
  assert.match(await page.locator('#tip .tline').innerText(), /data-injected="genre/);
  await page.click('#tip [data-act="shelf"]');
  await exerciseGameViews(page);
  await assertInert(page);
});

test('desktop mode: records looked up from hostile web answers stay text in the tooltip, the dialog and the shelf', async () => {
  const ctx = await b.context();
  const page = await newPage(ctx, {
    host: desktopHost({ web: hostileWeb() }),
    library: { ...hostileLibrary(), shelf: ['other|<b data-injected="shelfkey">\\gone'] },
  });
  const T0 = Date.UTC(2025, 5, 1);
  await page.clock.install({ time: T0 });
  await page.clock.pauseAt(T0 + 1000);
  await page.goto(b.url);
  await page.clock.runFor(60000);
  await page.waitForFunction(() => Object.keys(window.__stored().meta).length === 4);
  const meta = Object.values((await page.evaluate(() => window.__stored())).meta);
  assert.deepEqual(meta.map((m) => m.source).sort(), ['steam', 'steam', 'steam', 'wikidata']);
  assert.ok(
    meta.every((m) => /data-injected/.test(m.name)),
    'the hostile names were stored as they came',
  );
  await page.clock.resume();
  await exercisePanels(page);
  await exerciseGameViews(page);
  // Store pages go to the shell only as addresses on the services' own sites.
  const targets = await page.evaluate(() =>
    window.__hostCalls.filter((c) => c.name === 'launch_game').map((c) => c.args.spec.target),
  );
  assert.ok(targets.length >= 4, targets.join('\n'));
  for (const t of targets)
    assert.match(t, /^https:\/\/(store\.steampowered\.com\/app\/|www\.wikidata\.org\/wiki\/)[^"<>\s]+$/);
  assert.equal(await page.locator('#shelfGrid .gcard.missing .tn').textContent(), 'gone');
  assert.match(await page.locator('#locs .lnote').textContent(), /^Not checked <img src=x data-injected="unseen"/);
  await page.click('#settingsBtn');
  assert.match(await page.locator('#settingsBody .unseen small').textContent(), /^Not checked: <img src=x/);
  await assertInert(page);
});
