// The desktop page on a Linux machine: the host's check answers a Linux report (mount points,
// a card, Proton prefixes on the internal drive, Heroic, Lutris and Flatpak games, Linux
// leftovers, a card that is not inserted), and the page shows and acts on it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { expectToast, fixture, importByInput, newPage, openBrowser, stored } from './harness.js';
import { desktopHost, hostCalls } from './desktop-host.js';

const T0 = Date.UTC(2027, 0, 4);
const REPORT = fixture('linux-report.json');
const STEAM = '/home/deck/.local/share/Steam/steamapps';
const PREFIX = `${STEAM}/compatdata/1091500`;

let b;
before(async () => {
  b = await openBrowser();
});
after(() => b?.close());

const RING = '/run/media/deck/SDCARD/steamapps/common/ELDEN RING';
const OLD_KEY = 'steam|/run/media/deck/sdcard/steamapps/common/elden ring';

// What an earlier check kept: a library on a card that is now out of its slot, and the card
// game the user put on the shelf.
const LIBRARY = {
  locations: [
    {
      id: 'sdcard',
      client: 'steam',
      path: '/run/media/deck/SDCARD/steamapps/common',
      source: 'import',
      scannedAt: '2026-12-01T00:00:00.000Z',
      fullScan: true,
      games: [{ name: 'Elden Ring', path: RING, bytes: 5, files: 1, lastModified: null }],
    },
    {
      id: 'oldcard',
      client: 'steam',
      path: '/run/media/deck/OLDCARD/steamapps/common',
      source: 'import',
      scannedAt: '2026-12-01T00:00:00.000Z',
      fullScan: true,
      games: [
        {
          name: 'Portal 2',
          path: '/run/media/deck/OLDCARD/steamapps/common/Portal 2',
          bytes: 12 * 1024 ** 3,
          files: 900,
          lastModified: null,
        },
      ],
    },
  ],
  roots: [],
  // An earlier page stored mount points upper-cased and game keys lower-cased.
  drives: [{ drive: '/RUN/MEDIA/DECK/SDCARD', label: 'SDCARD', total: 1, free: 0 }],
  shelf: [OLD_KEY],
  meta: {
    [OLD_KEY]: {
      source: 'steam',
      steamAppId: '1245620',
      name: 'ELDEN RING',
      genres: ['Action RPG'],
      fetchedAt: '2026-12-01T00:00:00Z',
    },
  },
  icons: {},
  launchers: {},
  launchOverride: {},
};

/** The page after its first check of this run has imported the Linux report. */
async function openLinux(answers = {}) {
  const ctx = await b.context({ viewport: { width: 1380, height: 900 } });
  const host = desktopHost({
    answers: {
      scan_pc: REPORT,
      launch_game: null,
      uninstall_game: 'Flatpak removed the app',
      recycle_path: {},
      list_dir: { dirs: ['pfx'], files: ['version'] },
      ...answers,
    },
  });
  const page = await newPage(ctx, { host, library: LIBRARY });
  await page.clock.install({ time: T0 });
  await page.clock.pauseAt(T0 + 1000);
  await page.goto(b.url);
  await page.clock.runFor(100);
  await page.waitForFunction(() => window.__hostCalls.some((c) => c.name === 'app_ready'));
  await page.clock.runFor(1000);
  await page.locator('#tbody tr:has(.gname:text-is("SuperTuxKart"))').waitFor();
  return page;
}

const row = (page, name) => page.locator(`#tbody tr:has(.gname:text-is("${name}"))`);
const rowButton = (page, name, act) => row(page, name).locator(`[data-act="${act}"]`);
const dialog = async (page) => ({
  title: await page.locator('#confirmTitle').textContent(),
  text: await page.locator('#confirmText').textContent(),
  ok: await page.locator('#confirmOk').textContent(),
});

describe('a Linux machine', () => {
  test('drives by label, the card marked, and a card game’s prefix on the internal drive', async () => {
    const page = await openLinux();
    const bars = await page
      .locator('#byDrive .brow')
      .evaluateAll((rows) =>
        rows.map((r) => [r.querySelector('.bname').textContent, r.querySelector('.bval').firstChild.textContent]),
      );
    // Internal: Hades 15.0 + its prefix 0.5, Elden Ring's prefix 6.2 and cache 1.1, Hollow
    // Knight 9.0, Celeste 1.2 = 33.0 GB; the card holds the game folder alone.
    assert.deepEqual(bars, [
      ['SDCARD removable', '50.0 GB games'],
      ['Internal', '33.0 GB games'],
      ['/run/media/deck/OLDCARD', '12.0 GB'],
      ['/', '717 MB games'],
    ]);
    assert.equal(await row(page, 'Elden Ring').locator('td.mono').first().textContent(), 'SDCARD (removable)');
    assert.deepEqual(await page.locator('#matrix th.rh').evaluateAll((hs) => hs.map((h) => h.textContent)), [
      'SDCARD removable',
      'Internal',
      '/run/media/deck/OLDCARD',
      '/',
    ]);
    assert.deepEqual(await page.locator('#matrix th.ch').evaluateAll((hs) => hs.map((h) => h.textContent)), [
      'Steam',
      'Heroic',
      'Lutris',
      'Flatpak',
    ]);
    assert.deepEqual(
      await page
        .locator('#driveFilters .chip')
        .evaluateAll((cs) => cs.map((c) => c.firstChild?.nextSibling?.textContent)),
      ['SDCARD (removable)', 'Internal', '/run/media/deck/OLDCARD', '/'],
    );

    // The Internal chip keeps the card game, by its prefix and cache there.
    await page.locator('#driveFilters .chip[data-d="/home"]').click();
    assert.equal(await row(page, 'Elden Ring').count(), 1);
    assert.deepEqual(await page.locator('#byDrive .bname').evaluateAll((ns) => ns.map((n) => n.textContent)), [
      'Internal',
    ]);

    await row(page, 'Elden Ring').locator('.gname').click();
    assert.equal(
      await page.locator('#infoDlg .iprint').textContent(),
      'Proton prefix 6.20 GB on Internal, shader cache 1.10 GB on Internal',
    );
    assert.deepEqual(page.errors, []);
  });

  test('a Flatpak game starts and uninstalls through the host by its app id, after asking', async () => {
    const page = await openLinux();
    await rowButton(page, 'SuperTuxKart', 'play').click();
    await expectToast(page, 'Starting SuperTuxKart…');
    assert.deepEqual(
      (await hostCalls(page, 'launch_game')).map((c) => c.args.spec),
      [{ kind: 'flatpak', target: 'net.supertuxkart.SuperTuxKart', args: null, cwd: null }],
    );

    await rowButton(page, 'SuperTuxKart', 'uninstall').click();
    assert.deepEqual(await dialog(page), {
      title: 'Uninstall SuperTuxKart?',
      text:
        'Flatpak removes the app net.supertuxkart.SuperTuxKart right away. This cannot be undone from here.'
        + ' It uses 717 MB. Files on disk are removed by the uninstaller, not by Stowly.',
      ok: 'Uninstall',
    });
    assert.deepEqual(await hostCalls(page, 'uninstall_game'), [], 'nothing is sent before the answer');
    await page.click('#confirmOk');
    await expectToast(page, 'Flatpak removed the app. The list refreshes on the next check.');
    assert.deepEqual(
      (await hostCalls(page, 'uninstall_game')).map((c) => c.args),
      [{ spec: { kind: 'flatpak', target: 'net.supertuxkart.SuperTuxKart', args: null, cwd: null } }],
    );
  });

  test('Heroic and Lutris games show their launchers’ hints and send nothing', async () => {
    const page = await openLinux();
    const cases = [
      ['Hollow Knight', 'Open Heroic and uninstall it there'],
      ['Celeste', 'Open Lutris and uninstall it there'],
    ];
    for (const [name, text] of cases) {
      await rowButton(page, name, 'uninstall').click();
      assert.deepEqual(await dialog(page), { title: `Uninstall ${name}`, text, ok: 'OK' });
      await page.click('#confirmOk');
    }
    await page.waitForTimeout(50);
    assert.deepEqual(await hostCalls(page, 'uninstall_game'), []);
    assert.deepEqual(await hostCalls(page, 'launch_game'), []);
  });

  test('a library an earlier page stored keeps its shelf and game info through the check', async () => {
    const page = await openLinux();
    assert.equal(await row(page, 'Elden Ring').count(), 1, 'one row for the game');
    assert.equal(await rowButton(page, 'Elden Ring', 'shelf').textContent(), 'On shelf');
    const lib = await stored(page);
    assert.deepEqual(lib.shelf, [`steam|${RING}`]);
    assert.equal(lib.meta[`steam|${RING}`]?.name, 'ELDEN RING');
    assert.deepEqual(lib.drives.map((d) => d.drive).sort(), ['/', '/home', '/run/media/deck/SDCARD']);
    await page.click('#tabs [data-page="shelf"]');
    // The card finds its game: it is not drawn as one that went missing.
    await page.locator('#shelfGrid .gcard').first().waitFor();
    assert.deepEqual(
      await page
        .locator('#shelfGrid .gcard')
        .evaluateAll((cs) => cs.map((c) => [c.dataset.key, c.classList.contains('missing')])),
      [[`steam|${RING}`, false]],
    );
  });

  test('a library on a card that is not inserted keeps its games and says so', async () => {
    const page = await openLinux();
    assert.equal(await row(page, 'Portal 2').count(), 1);
    const card = page.locator('.loc[data-loc="oldcard"] .lnote');
    assert.equal(await card.textContent(), 'Kept on a card that is not inserted');
    await page.click('#settingsBtn');
    const unseen = await page.locator('#settingsDlg .unseen small').evaluateAll((s) => s.map((x) => x.textContent));
    assert.deepEqual(unseen, ['on a card that is not inserted', 'Kept: on a card that is not inserted']);
  });

  test('Reclaim offers the Linux leftovers for the Trash, naming the saves a prefix holds', async () => {
    const page = await openLinux();
    await page.click('#tabs [data-page="reclaim"]');
    const item = page.locator('#reclaimBody .rcitem').filter({ hasText: PREFIX });
    await item.locator('[data-act="recycle"]').waitFor();
    assert.equal(await item.locator('.rcwhy').textContent(), 'May hold saves of a game without cloud saves');
    assert.equal(await item.locator('[data-act="recycle"]').textContent(), 'Move to Trash');
    assert.equal(
      await page.locator('#reclaimBody .rcnote').textContent(),
      'Moved folders go to the Trash: their space returns when the Trash is emptied.',
    );
    assert.equal(await page.locator('#reclaimMoveSel').textContent(), 'Move selected to Trash');
    assert.deepEqual(
      await page.locator('#reclaimBody .rcsec span:first-child').evaluateAll((s) => s.map((x) => x.textContent)),
      [
        'Flatpak · Data of removed Flatpak apps',
        'Heroic · Prefixes of games no longer installed',
        'Steam · Unfinished downloads',
        'Steam · Caches and workshop content',
        'Steam · Prefixes of games no longer installed',
      ],
    );

    await item.locator('[data-act="recycle"]').click();
    await page.locator('#confirmDlg[open]').waitFor();
    const asked = await dialog(page);
    assert.equal(asked.title, 'Move this folder to the Trash?');
    assert.equal(asked.ok, 'Move to Trash');
    assert.match(
      asked.text,
      /\nIt may hold saves of a game without cloud saves: pfx\/drive_c\/users\/steamuser\/AppData\/Local\/CD Projekt Red, pfx\/drive_c\/users\/steamuser\/Saved Games hold files\./,
    );
    assert.doesNotMatch(asked.text, /Recycle Bin/);
    await page.click('#confirmOk');
    await expectToast(page, `Moved to the Trash: ${PREFIX}`);
    assert.deepEqual(
      (await hostCalls(page, 'recycle_path')).map((c) => c.args),
      [{ path: PREFIX, bytes: 4294967296, files: 5000 }],
    );
    assert.equal(
      (await stored(page)).leftovers.some((l) => l.path === PREFIX),
      false,
    );
    assert.deepEqual(page.errors, []);
  });
});

describe('a Linux report in a plain browser', () => {
  test('imports with its drives, launchers, footprints and the Trash in the Reclaim panel', async () => {
    const page = await newPage(await b.context({ viewport: { width: 1380, height: 900 } }));
    await page.goto(b.url);
    await importByInput(page, REPORT);
    await expectToast(page, 'Imported 5 locations, 5 games.');
    assert.deepEqual(await page.locator('#byDrive .bname').evaluateAll((ns) => ns.map((n) => n.textContent)), [
      'SDCARD removable',
      'Internal',
      '/',
    ]);
    assert.deepEqual(await page.locator('#filters .chip').evaluateAll((cs) => cs.map((c) => c.textContent)), [
      'Steam72.8 GB',
      'Heroic9.00 GB',
      'Lutris1.20 GB',
      'Flatpak717 MB',
    ]);
    const lib = await stored(page);
    assert.equal(lib.locations[1].games[0].footprint.length, 2, 'the footprint is stored with its game');
    assert.equal(
      await page.locator('#pageReclaim .rcnote').textContent(),
      'Moved folders go to the Trash: their space returns when the Trash is emptied.',
    );
    assert.deepEqual(page.errors, []);
  });
});
