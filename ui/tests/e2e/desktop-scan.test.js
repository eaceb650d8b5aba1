// Scanning inside the desktop host: folder scans through list_dir, read_text and measure_dir
// answered from real folders on disk, the full-scan schedule on a clock the test moves, and the
// Settings dialog.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { expectToast, newPage, openBrowser, stored } from './harness.js';
import { fakeDrives, scanHost } from './scan-host.js';
import { DRIVE, LOOSE, PROGRAM_FILES, treeSize } from '../fixtures/folder-layouts.mjs';
import { fmtBytes } from '../../src/library/format.js';

let b;
let drives;
before(async () => {
  b = await openBrowser();
  drives = fakeDrives({ C: { 'Program Files (x86)': PROGRAM_FILES }, D: DRIVE, E: { Loose: LOOSE } });
});
after(async () => {
  await b?.close();
  drives?.remove();
});

const T0 = Date.UTC(2025, 5, 1, 9, 0);
const STAGE = 'Asking each launcher where its games are (registry and config files, read-only)…';
const STAT = /^Checked at \d\d\D\d\d( [AP]M)? · checks again every 15 min$/;

/** Opens the page in the host; with `clock` its time moves only when the test says so. */
async function open({ library, clock = false, measureDelayMs = 0, init } = {}) {
  const ctx = await b.context();
  await scanHost(ctx, drives, { measureDelayMs });
  if (init) await ctx.addInitScript(init);
  const page = await newPage(ctx, library === undefined ? {} : { library });
  if (clock) {
    await page.clock.install({ time: T0 });
    await page.clock.pauseAt(T0 + 3000);
  }
  await page.goto(b.url);
  if (clock) await page.clock.runFor(100);
  await page.waitForFunction(() => window.__hostCalls.some((c) => c.name === 'app_ready'));
  return page;
}

const calls = (page, name) => page.evaluate((n) => window.__hostCalls.filter((c) => c.name === n), name);
const scans = async (page) => (await calls(page, 'scan_pc')).length;
const waitScans = (page, n) =>
  page.waitForFunction((k) => window.__hostCalls.filter((c) => c.name === 'scan_pc').length === k, n);
const answer = (page, text) => page.evaluate((t) => window.__scan.answer(t), text);
const emit = (page, line) => page.evaluate((l) => window.__emit('scan-line', l), line);
const text = (page, sel) => page.evaluate((s) => document.querySelector(s).textContent, sel);
const visible = (page, sel) => page.locator(sel).isVisible();

/** Lets the page finish what the last event started; its timers are stopped, messages are not. */
const settle = (page) =>
  page.evaluate(async () => {
    for (let i = 0; i < 3; i++) {
      await new Promise((resolve) => {
        const ch = new MessageChannel();
        ch.port1.onmessage = resolve;
        ch.port2.postMessage(0);
      });
    }
  });

/** Every drive the tests' reports put games on, each with a size as the scanner reports it. */
const DRIVES = ['C:', 'D:', 'E:', 'F:', 'G:'].map((drive) => ({ drive, label: '', total: 2 ** 40, free: 2 ** 39 }));

/** A scan report: [client, path, game names] per location. */
const report = (locs, extra = {}) =>
  JSON.stringify({
    generatedAt: '2025-06-01T09:00:00Z',
    roots: [],
    drives: DRIVES,
    locations: locs.map(([client, path, names]) => ({
      client,
      path,
      games: names.map((n) => ({ name: n, path: `${path}\\${n}`, bytes: 2 ** 30 })),
    })),
    ...extra,
  });

/** The first automatic scan of a real-time page, answered as a failure so folder scans may run. */
async function firstScanFails(page) {
  await waitScans(page, 1);
  await page.evaluate(() => window.__scan.fail('no scanner in this test'));
  await page.waitForFunction(() => !document.getElementById('settingsBtn').classList.contains('busy'));
}

/** A library holding one game the user added, which no scan may take away. */
const ownGogLibrary = () => ({
  locations: [
    {
      id: 'mine',
      client: 'gog',
      path: 'G:\\GOG',
      source: 'import',
      scannedAt: '2025-01-01T00:00:00Z',
      games: [{ name: 'Kept', path: 'G:\\GOG\\Kept', bytes: 5 }],
    },
  ],
});

describe('folder scan in the desktop host', () => {
  test('the picked folder is named by its full path, so its own children never match parent rules', async () => {
    const page = await open();
    await firstScanFails(page);
    await page.evaluate(() => {
      window.__pick = 'C:\\Program Files (x86)\\GOG Galaxy';
    });
    await page.click('#scanBtn');
    await page.locator('#scanDlg').waitFor();
    assert.deepEqual(
      (await calls(page, 'pickFolder')).map((c) => c.args),
      ['Pick a drive or a game folder'],
    );
    assert.equal(await text(page, '#scanTitle'), 'Describe this folder');
    assert.equal(await page.inputValue('#rootPath'), 'C:\\Program Files (x86)\\GOG Galaxy');
    await page.keyboard.press('Escape');

    await page.evaluate(() => {
      window.__pick = 'C:\\Program Files (x86)';
    });
    await page.click('#scanBtn');
    await page.locator('#scanDlg').waitFor();
    assert.equal(await text(page, '#scanTitle'), '1 library found in "C:\\Program Files (x86)"');
    assert.equal(await page.inputValue('#rootPath'), 'C:\\Program Files (x86)');
    await page.click('#scanDlg button[value="ok"]');
    await expectToast(page, 'Added 1 location, 1 games, 10.0 B.');
    const [loc] = (await stored(page)).locations;
    assert.deepEqual(
      [loc.client, loc.path, loc.source, loc.handleKey],
      [
        'gog',
        'C:\\Program Files (x86)\\GOG Galaxy\\Games',
        'browser',
        'C:\\Program Files (x86)|C:\\Program Files (x86)',
      ],
    );
    assert.deepEqual(
      loc.games.map((g) => [g.name, g.path, g.bytes, g.files]),
      [['Gwent', 'C:\\Program Files (x86)\\GOG Galaxy\\Games\\Gwent', 10, 1]],
    );
    assert.ok(Date.parse(loc.games[0].lastModified) > Date.UTC(2020, 0, 1));
    assert.deepEqual(
      (await calls(page, 'measure_dir')).map((c) => c.args),
      [{ path: 'C:\\Program Files (x86)\\GOG Galaxy\\Games\\Gwent' }],
    );
    assert.ok((await calls(page, 'list_dir')).every((c) => c.args.path.startsWith('C:\\Program Files (x86)')));

    // Rescan finds the folder again through the stored record, without the folder dialog.
    await page.click(`.loc[data-loc="${loc.id}"] [data-act="rescan"]`);
    await page.locator('#scanDlg').waitFor();
    assert.equal(await page.inputValue('#rootPath'), 'C:\\Program Files (x86)');
    assert.equal((await calls(page, 'pickFolder')).length, 2);
    await page.click('#scanDlg button[value="ok"]');
    await page.waitForFunction((id) => !window.__stored().locations.some((l) => l.id === id), loc.id);
    assert.equal((await stored(page)).locations.length, 1);
    assert.deepEqual(page.errors, []);
  });

  test('a whole drive: every layout found through the host, Steam names from manifests', async () => {
    const page = await open();
    await firstScanFails(page);
    await page.evaluate(() => {
      window.__pick = 'D:\\';
    });
    await page.click('#scanBtn');
    await page.locator('#scanDlg').waitFor();
    assert.equal(await text(page, '#scanTitle'), '5 libraries found in "D:\\"');
    await page.press('#rootPath', 'Enter');
    await page.waitForFunction(() => (window.__stored() ?? { locations: [] }).locations.length === 5);
    const lib = await stored(page);
    // The host lists names sorted, so the walk order is fixed here.
    assert.deepEqual(
      lib.locations.map((l) => `${l.client} ${l.path} ${l.games.map((g) => g.name).join(',')}`),
      [
        'gog D:\\GOG Games Broken,The Witcher',
        'xbox D:\\XboxGames ',
        'battlenet D:\\Games Overwatch',
        'steam D:\\SteamLibrary\\steamapps\\common Half-Life,Portal',
        'riot D:\\a\\b\\c\\d\\Riot Games VALORANT',
      ],
    );
    assert.equal(lib.locations[3].games[0].bytes, treeSize(DRIVE.SteamLibrary.steamapps.common.hl).bytes);
    assert.match(await text(page, '#hintText'), /names 1 other library: E:\\SteamLibrary\./);
  });

  test('a folder that cannot be read is no empty folder: named when it fails mid-walk, and a rescan changes nothing', async () => {
    const page = await open();
    await firstScanFails(page);
    try {
      // Riot's folder lies below D:\a, which cannot be listed: the other layouts are found.
      drives.deny('D:\\a');
      await page.evaluate(() => {
        window.__pick = 'D:\\';
      });
      await page.click('#scanBtn');
      await page.locator('#scanDlg').waitFor();
      assert.equal(await text(page, '#scanTitle'), '4 libraries found in "D:\\"');
      await page.press('#rootPath', 'Enter');
      const bytes = [DRIVE['GOG Games'], DRIVE.Games, DRIVE.SteamLibrary.steamapps.common]
        .map((t) => treeSize(t).bytes)
        .reduce((a, n) => a + n, 0);
      await expectToast(page, `Added 4 locations, 5 games, ${fmtBytes(bytes)}; 1 folder could not be read: D:\\a`);
      const before = await stored(page);
      const steam = before.locations.find((l) => l.client === 'steam');

      // The whole drive is gone now: a rescan says so before any dialog and keeps the location.
      drives.deny('D:\\');
      await page.click(`.loc[data-loc="${steam.id}"] [data-act="rescan"]`);
      await expectToast(page, 'Could not read D:\\: Access is denied. (os error 5)');
      assert.equal(await page.evaluate(() => document.getElementById('scanDlg').open), false);
      assert.deepEqual(await stored(page), before);
      assert.equal(await visible(page, '#progress'), false);

      // A folder that does not exist is said to be unreadable too, not offered as empty.
      await page.evaluate(() => {
        window.__pick = 'F:\\Gone';
      });
      await page.click('#settingsBtn');
      await page.click('#settingsBody [data-act="manual"]');
      await expectToast(page, 'Could not read F:\\Gone: The system cannot find the path specified. (os error 3)');
      assert.deepEqual(await stored(page), before);
      assert.deepEqual(page.errors, []);
    } finally {
      drives.deny();
    }
  });

  test('a single game described by hand is named by its full path and lives in its parent', async () => {
    const page = await open();
    await firstScanFails(page);
    await page.evaluate(() => {
      window.__pick = 'E:\\Loose\\Alpha';
    });
    await page.click('#manualBtn');
    await page.locator('#scanDlg').waitFor();
    await page.selectOption('#manMode', 'game');
    await page.selectOption('#manClient', 'itch');
    await page.click('#scanDlg button[value="ok"]');
    await expectToast(page, `Added 1 location, 1 games, ${treeSize(LOOSE.Alpha).bytes} B.`);
    const [loc] = (await stored(page)).locations;
    assert.deepEqual(
      [loc.client, loc.path, loc.kind, loc.games[0].name, loc.games[0].path],
      ['itch', 'E:\\Loose', 'game', 'E:\\Loose\\Alpha', 'E:\\Loose\\Alpha'],
    );
  });

  test('"Stop scan" while measuring takes effect before the next game and changes nothing', async () => {
    const page = await open({ measureDelayMs: 400 });
    await firstScanFails(page);
    await page.evaluate(() => {
      window.__pick = 'E:\\Loose';
    });
    await page.click('#manualBtn');
    await page.click('#scanDlg button[value="ok"]');
    await page.waitForFunction(() => /\(1 of 2\)$/.test(document.getElementById('pstage').textContent));
    assert.equal(await visible(page, '#cancelBtn'), true);
    await page.click('#cancelBtn');
    assert.equal(await text(page, '#pstage'), 'Stopping…');
    await expectToast(page, 'Scan stopped. Nothing was changed.');
    assert.equal((await calls(page, 'measure_dir')).length, 1);
    assert.equal(await stored(page), null, 'nothing was saved');
    assert.equal(await visible(page, '#progress'), false);
    assert.equal(await page.locator('#scanBtn').isEnabled(), true);
  });

  test('a failing folder dialog is reported and starts nothing', async () => {
    const page = await open();
    await firstScanFails(page);
    await page.evaluate(() => {
      window.__pick = { reject: 'dialog broke' };
    });
    await page.click('#scanBtn');
    await expectToast(page, 'Could not open folder: dialog broke');
    assert.equal(await visible(page, '#scanDlg'), false);
  });
});

describe('the full-scan schedule', () => {
  test('first scan at 600 ms shows and streams on an empty library; later ones are quiet, every 15 min and on return', async () => {
    const page = await open({ clock: true });
    // The host shows its window after boot: that first showing starts nothing ahead of time.
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    await page.clock.runFor(400);
    assert.equal(await scans(page), 0);
    await page.clock.runFor(200);
    await waitScans(page, 1);
    assert.equal(await text(page, '#pstage'), STAGE);
    assert.equal(await visible(page, '#progress'), true);
    assert.equal(await visible(page, '#cancelBtn'), true, 'a shown full scan can be stopped');
    assert.equal(await page.locator('#settingsBtn').getAttribute('class'), 'btn native-only busy');
    for (const line of ['  Steam: 2 games  ', '', '   ', 'Epic: 1 game']) await emit(page, line);
    assert.equal(await text(page, '#pcur'), 'Epic: 1 game');
    assert.equal(await text(page, '#plog'), 'Steam: 2 games\nEpic: 1 game\n');
    await page.screenshot({ path: `${process.env.STOWLY_SHOTS ?? '/tmp'}/full-scan-first.png` });
    await answer(page, report([['steam', 'C:\\Steam', ['Alpha', 'Beta']]]));
    await page.waitForFunction(() => document.getElementById('scanPanel').hidden);
    assert.equal(await visible(page, '#emptyState'), false);
    assert.equal(await visible(page, '#progress'), false);
    assert.match(await text(page, '#scanStat'), STAT);
    assert.equal(await page.evaluate(() => window.__listeners['scan-line'].length), 0, 'listening only during a scan');
    assert.equal(await page.locator('#toast').getAttribute('class'), null, 'no toast for a first library');
    assert.equal(await page.locator('#settingsBtn').getAttribute('class'), 'btn native-only');

    // Return to the window: a scan only when 15 minutes have passed since the last start. The
    // first start came 600 ms after boot, so that moment falls between two minute checks.
    await page.clock.runFor(14 * 60000);
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    assert.equal(await scans(page), 1);
    await page.clock.runFor(70000);
    assert.equal(await scans(page), 1, 'the minute check before the 15 minutes were up did nothing');
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    await waitScans(page, 2);
    assert.equal(await visible(page, '#progress'), false, 'a later scan runs unseen');
    const held = await text(page, '#pcur');
    await emit(page, 'Unseen line');
    assert.equal(await text(page, '#pcur'), held);
    await answer(
      page,
      report([
        ['steam', 'C:\\Steam', ['Alpha', 'Beta', 'Gamma']],
        ['epic', 'D:\\Epic', ['Delta']],
      ]),
    );
    await expectToast(page, '2 new games found.');

    // The minute check starts the next one once 15 minutes have passed.
    await page.clock.runFor(14 * 60000 + 30000);
    assert.equal(await scans(page), 2);
    await page.clock.runFor(90000);
    await waitScans(page, 3);
    await answer(
      page,
      report([
        ['steam', 'C:\\Steam', ['Alpha', 'Beta', 'Gamma', 'Omega']],
        ['epic', 'D:\\Epic', ['Delta']],
      ]),
    );
    await expectToast(page, 'New: Omega');
    assert.deepEqual(page.errors, []);
  });

  test('the chosen interval is kept and honoured: hourly, then off; a library without a choice checks every 15 min', async () => {
    const seeded = { locations: [], roots: [], drives: [], shelf: [], autoCheck: { every: '1h' } };
    const page = await open({ clock: true, library: seeded });
    await page.clock.runFor(600);
    await waitScans(page, 1);
    await answer(page, report([['steam', 'C:\\Steam', ['Alpha']]]));
    await page.waitForFunction(() => document.getElementById('scanStat').textContent !== '');
    assert.match(await text(page, '#scanStat'), /· checks again every hour$/);
    // Neither the minute checks nor a return to the window start one before the hour is up.
    await page.clock.runFor(59 * 60000);
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    assert.equal(await scans(page), 1);
    await page.clock.runFor(2 * 60000);
    await waitScans(page, 2);
    await answer(page, report([['steam', 'C:\\Steam', ['Alpha']]]));
    await settle(page);

    // Off, chosen in Settings and stored with the library: nothing starts by itself any more.
    await page.click('#settingsBtn');
    assert.equal(await page.locator('#checkEvery').inputValue(), '1h');
    await page.selectOption('#checkEvery', 'off');
    assert.equal((await stored(page)).autoCheck.every, 'off');
    assert.match(await text(page, '#settingsBody .stext small'), /· automatic checks are off$/);
    await page.clock.runFor(25 * 3600000);
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    assert.equal(await scans(page), 2);
    // "Check now" still looks.
    await page.click('#settingsBody [data-act="check"]');
    await waitScans(page, 3);
    await answer(page, report([['steam', 'C:\\Steam', ['Alpha']]]));
    await settle(page);

    // Off from the start: no first check either, unless the library is empty and would show nothing.
    const filled = JSON.parse(report([['steam', 'C:\\Steam', ['Alpha']]])).locations.map((l, i) => ({
      ...l,
      id: `l${i}`,
      source: 'import',
      scannedAt: 'x',
    }));
    const off = await open({ clock: true, library: { ...seeded, locations: filled, autoCheck: { every: 'off' } } });
    await off.clock.runFor(2 * 3600000);
    assert.equal(await scans(off), 0);
    const offEmpty = await open({ clock: true, library: { ...seeded, autoCheck: { every: 'off' } } });
    await offEmpty.clock.runFor(600);
    await waitScans(offEmpty, 1);
    await answer(offEmpty, report([['steam', 'C:\\Steam', ['Alpha']]]));
    await offEmpty.clock.runFor(2 * 3600000);
    assert.equal(await scans(offEmpty), 1);
    // A library stored before the choice existed: every 15 minutes.
    const old = await open({ clock: true, library: { locations: [], roots: [], drives: [], shelf: [] } });
    await old.clock.runFor(600);
    await waitScans(old, 1);
    await answer(old, report([['steam', 'C:\\Steam', ['Alpha']]]));
    await old.clock.runFor(15 * 60000 + 60000);
    await waitScans(old, 2);
    assert.deepEqual([...page.errors, ...off.errors, ...offEmpty.errors, ...old.errors], []);
  });

  test('an automatic check waits while a game of the library runs and runs at background priority once it has closed', async () => {
    const seeded = { locations: [], roots: [], drives: [], shelf: [] };
    const page = await open({ clock: true, library: seeded });
    await page.clock.runFor(600);
    await waitScans(page, 1);
    assert.deepEqual((await calls(page, 'scan_pc'))[0].args, { automatic: true });
    assert.deepEqual(await calls(page, 'running_games'), [], 'an empty library has no game to wait for');
    await answer(page, report([['steam', 'C:\\Steam', ['Alpha', 'Beta']]]));
    await settle(page);

    // Alpha is played: the minute check marks it, and the check due at 15 minutes waits for it.
    await page.evaluate(() => {
      window.__running = ['C:\\Steam\\Alpha'];
    });
    await page.clock.runFor(60000);
    await page.waitForFunction(() => document.querySelectorAll('#tbody .running').length === 1);
    assert.equal(await text(page, '#tbody tr:has(.running) .gname'), 'Alpha');
    await page.clock.runFor(15 * 60000);
    assert.equal(await scans(page), 1);
    await page.waitForFunction(() => document.getElementById('scanStat').textContent === 'Waiting: Alpha is running');
    await page.click('#settingsBtn');
    assert.equal(await text(page, '#settingsBody .stext b'), 'Waiting: Alpha is running');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('settingsDlg').open);
    await page.click('#tbody tr:has(.running) .gopen');
    await page.waitForFunction(() => document.getElementById('infoDlg').open);
    assert.equal(await text(page, '#infoDlg .irow .running'), 'Running');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('infoDlg').open);
    await page.clock.runFor(3 * 60000);
    assert.equal(await scans(page), 1, 'every minute it asks again, and waits on');
    assert.ok((await calls(page, 'running_games')).length >= 4);

    // Closed: the next minute's check runs it, in the background, and the mark goes.
    await page.evaluate(() => {
      window.__running = [];
    });
    await page.clock.runFor(60000);
    await waitScans(page, 2);
    assert.deepEqual((await calls(page, 'scan_pc'))[1].args, { automatic: true });
    await page.waitForFunction(() => document.querySelectorAll('#tbody .running').length === 0);
    await answer(page, report([['steam', 'C:\\Steam', ['Alpha', 'Beta']]]));
    await settle(page);

    // "Check now" runs at once and at normal priority, even while a game runs.
    await page.evaluate(() => {
      window.__running = ['C:\\Steam\\Beta'];
    });
    await page.click('#settingsBtn');
    await page.click('#settingsBody [data-act="check"]');
    await waitScans(page, 3);
    assert.equal((await calls(page, 'scan_pc'))[2].args, null);
    await answer(page, report([['steam', 'C:\\Steam', ['Alpha', 'Beta']]]));
    assert.deepEqual(page.errors, []);
  });

  test('folders left out of the check: their locations, games and leftovers are not imported', async () => {
    const seeded = { locations: [], roots: [], drives: [], shelf: [], autoCheck: { leaveOut: ['D:\\Old'] } };
    const page = await open({ clock: true, library: seeded });
    await page.clock.runFor(600);
    await waitScans(page, 1);
    const leftover = (path) => ({ client: 'steam', kind: 'download', path, bytes: 2 ** 20, files: 3 });
    const withOld = () =>
      report(
        [
          ['steam', 'C:\\Steam', ['Alpha', 'Beta']],
          ['gog', 'D:\\Old\\GOG', ['Gamma']],
          ['epic', 'D:\\Older', ['Delta']],
        ],
        { leftovers: [leftover('D:\\Old\\steamapps\\downloading\\1'), leftover('C:\\Steam\\downloading\\2')] },
      );
    await answer(page, withOld());
    await page.waitForFunction(() => document.getElementById('scanStat').textContent !== '');
    const lib = await stored(page);
    assert.deepEqual(
      lib.locations.map((l) => [l.client, l.path]),
      [
        ['steam', 'C:\\Steam'],
        ['epic', 'D:\\Older'],
      ],
    );
    assert.deepEqual(
      lib.leftovers.map((l) => l.path),
      ['C:\\Steam\\downloading\\2'],
    );

    // Left out in Settings through the folder dialog: one game of a location goes with the next check.
    await page.click('#settingsBtn');
    await page.evaluate(() => {
      window.__pick = 'C:\\Steam\\Beta';
    });
    await page.click('#settingsBody [data-act="leaveOut"]');
    await page.waitForFunction(() => document.querySelectorAll('#settingsBody .leaveout li').length === 2);
    assert.deepEqual(await page.locator('#settingsBody .leaveout .mono').allTextContents(), [
      'D:\\Old',
      'C:\\Steam\\Beta',
    ]);
    await page.click('#settingsBody [data-act="check"]');
    await waitScans(page, 2);
    await answer(page, withOld());
    await settle(page);
    assert.deepEqual(
      (await stored(page)).locations.map((l) => [l.path, l.games.map((g) => g.name)]),
      [
        ['C:\\Steam', ['Alpha']],
        ['D:\\Older', ['Delta']],
      ],
    );
    // Checked again: the next check brings the folder's games in.
    await page.click('#settingsBody [data-act="keepIn"][data-path="D:\\\\Old"]');
    assert.deepEqual((await stored(page)).autoCheck.leaveOut, ['C:\\Steam\\Beta']);
    await page.click('#settingsBody [data-act="check"]');
    await waitScans(page, 3);
    await answer(page, withOld());
    await settle(page);
    assert.deepEqual(
      (await stored(page)).locations.map((l) => l.path),
      ['C:\\Steam', 'D:\\Old\\GOG', 'D:\\Older'],
    );
    assert.deepEqual(page.errors, []);
  });

  test('no scan while a folder scan runs; a rejected report counts as a check; stale full-scan locations go, imported ones stay', async () => {
    const imported = {
      id: 'mine',
      client: 'gog',
      path: 'G:\\GOG',
      source: 'import',
      scannedAt: '2025-01-01T00:00:00Z',
      games: [{ name: 'Kept', path: 'G:\\GOG\\Kept', bytes: 5 }],
    };
    const page = await open({ clock: true, library: { locations: [imported] } });
    await page.clock.runFor(600);
    await waitScans(page, 1);
    assert.equal(await visible(page, '#progress'), false, 'quiet on a library with locations');
    await answer(
      page,
      report([
        ['steam', 'C:\\Steam', ['A']],
        ['epic', 'C:\\Epic', ['Uninstalled']],
      ]),
    );
    await page.waitForFunction(() => window.__stored().locations.length === 3);
    await expectToast(page, '2 new games found.');

    // A folder scan holds the running mark from detection through its dialog.
    // With a library the scan panel is hidden; Settings offers the folder scans.
    await page.evaluate(() => {
      window.__pick = 'E:\\Loose';
    });
    await page.click('#settingsBtn');
    await page.click('#settingsBody [data-act="manual"]');
    await page.locator('#scanDlg').waitFor();
    assert.equal(await page.locator('#settingsDlg').isVisible(), false);
    await page.clock.runFor(17 * 60000);
    assert.equal(await scans(page), 1, 'skipped while the folder scan runs');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('scanDlg').open);
    // The folder scan has ended once its progress panel has gone again.
    await page.waitForFunction(() => document.getElementById('scanPanel').hidden);
    await settle(page);
    const statBefore = await text(page, '#scanStat');
    assert.match(statBefore, STAT);
    await page.clock.runFor(60000);
    await waitScans(page, 2);
    await answer(page, 'not json');
    await expectToast(page, 'That file is not valid JSON.');
    assert.equal(await text(page, '#scanStat'), statBefore, 'a rejected report is no finished check');
    assert.equal(
      await text(page, '#scanFailText'),
      'The check for installed games failed: That file is not valid JSON.',
    );

    // The next report no longer lists the Epic folder: its last game was uninstalled.
    await page.click('#settingsBtn');
    await page.click('#settingsBody [data-act="check"]');
    await waitScans(page, 3);
    await answer(page, report([['steam', 'C:\\Steam', ['A']]]));
    await page.waitForFunction(() => window.__stored().locations.length === 2);
    const lib = await stored(page);
    assert.deepEqual(
      lib.locations.map((l) => [l.client, l.path, !!l.fullScan]),
      [
        ['gog', 'G:\\GOG', false],
        ['steam', 'C:\\Steam', true],
      ],
    );
    assert.equal(await visible(page, '#scanFail'), false, 'a check that worked clears the failure');
  });
});

describe('a first scan shows what it finds', () => {
  const LINES = [
    'Steam',
    '     16.3 GB  Cyberpunk 2077   [steamapps\\appmanifest]',
    '     12.0 GB  ELDEN RING   [steamapps\\appmanifest]',
    'GOG Galaxy',
    '  1,030.5 GB  Baldurs Gate 3   [default folder]',
  ];
  const CLOSING = [
    'Leftovers',
    '      0.8 GB  C:\\Steam\\steamapps\\temp\\294100   [download, steamapps\\temp]',
    '',
    'Done: 2 locations, 3 games, 1,058.8 GB, 2 declared install roots.',
    'Saved to C:\\Users\\P\\AppData\\Local\\com.tarnwick.stowly\\scan-1.json. Import it in Stowly.',
  ];
  const rows = (page) => page.$$eval('#tbody tr .gname', (td) => td.map((x) => x.textContent));

  test('games fill the tiles and table as their lines come; the report replaces them and a summary closes', async () => {
    const page = await open({ clock: true });
    await page.clock.runFor(600);
    await waitScans(page, 1);
    for (const line of LINES) await emit(page, line);
    assert.equal(await visible(page, '#emptyState'), false, 'no "Nothing scanned yet" once games are found');
    assert.equal(await text(page, '#pstage'), 'Reading GOG Galaxy · 3 games, 1.03 TB so far');
    assert.equal(await text(page, '#pcur'), 'Baldurs Gate 3 · 1.01 TB');
    assert.deepEqual(await rows(page), ['Baldurs Gate 3', 'Cyberpunk 2077', 'ELDEN RING']);
    assert.equal(await text(page, '#tabInstalledN'), '3');
    assert.equal(await page.locator('#tbody [data-act]').count(), 0, 'nothing acts on an announced game');
    assert.equal(await visible(page, '#cancelBtn'), true, 'a shown full scan can be stopped');
    await page.screenshot({ path: `${process.env.STOWLY_SHOTS ?? '/tmp'}/full-scan-filling.png` });

    for (const line of CLOSING) await emit(page, line);
    assert.equal(await text(page, '#pstage'), 'Looking for leftovers · 3 games, 1.03 TB so far');
    assert.equal(await text(page, '#pcur'), 'Looking for leftovers · 3 games, 1.03 TB so far');
    assert.doesNotMatch(await text(page, '#plog'), /Saved to|Done:/);
    await page.click('#settingsBtn');
    assert.equal(await text(page, '#settingsBody .stext small'), 'Looking for leftovers · 3 games, 1.03 TB so far');
    await page.keyboard.press('Escape');

    await answer(
      page,
      report(
        [
          ['steam', 'D:\\SteamLibrary\\steamapps\\common', ['Cyberpunk 2077', 'ELDEN RING']],
          ['gog', 'E:\\GOG Games', ["Baldur's Gate 3"]],
        ],
        {
          roots: [
            { client: 'steam', path: 'F:\\SteamLibrary', from: 'libraryfolders.vdf', exists: false },
            { client: 'gog', path: 'E:\\GOG Games', from: 'registry', exists: true },
          ],
          leftovers: [
            { client: 'steam', path: 'C:\\Steam\\steamapps\\temp\\294100', kind: 'download', bytes: 2 ** 29 },
          ],
        },
      ),
    );
    await page.waitForFunction(() => document.getElementById('scanPanel').hidden);
    assert.deepEqual((await rows(page)).sort(), ["Baldur's Gate 3", 'Cyberpunk 2077', 'ELDEN RING']);
    assert.equal(await page.locator('#tbody [data-act="play"]').count(), 3);
    assert.equal(
      await text(page, '#hintText'),
      'Found 3 games from 2 launchers, 3.00 GB. 1 install folder a launcher declares is missing on disk. 1 leftover (512 MB) worth a look on the Reclaim page.',
    );
    assert.deepEqual(page.errors, []);
  });

  test('"Stop scan" ends the first scan as stopped: no import, no failure, and the next check runs on schedule', async () => {
    const page = await open({ clock: true });
    await page.clock.runFor(600);
    await waitScans(page, 1);
    for (const line of LINES) await emit(page, line);
    assert.deepEqual(await rows(page), ['Baldurs Gate 3', 'Cyberpunk 2077', 'ELDEN RING']);
    assert.equal(await text(page, '#cancelBtn'), 'Stop scan');

    // A stop the host refuses leaves the scan running, and says why.
    await page.evaluate(() => {
      window.__scan.stopFails = 'the host is busy';
    });
    await page.click('#cancelBtn');
    await expectToast(page, 'Could not stop the scan: the host is busy');
    const toastShown = async () => /\bshow\b/.test((await page.locator('#toast').getAttribute('class')) ?? '');
    await page.clock.runFor(3000);
    assert.equal(await toastShown(), false);
    assert.equal(await text(page, '#pstage'), 'Reading GOG Galaxy · 3 games, 1.03 TB so far');
    assert.equal(await visible(page, '#progress'), true);

    await page.evaluate(() => {
      window.__scan.stopFails = null;
    });
    await page.click('#cancelBtn');
    await page.waitForFunction(() => document.getElementById('progress').hidden);
    assert.equal((await calls(page, 'stop_scan')).length, 2);
    assert.deepEqual(await rows(page), [], 'the announced games go with the stopped scan');
    assert.equal(await stored(page), null, 'nothing was imported or saved');
    assert.match(await text(page, '#scanStat'), /^Check stopped at \d\d\D\d\d( [AP]M)?$/);
    assert.equal(await visible(page, '#scanFail'), false, 'a stop is no failure');
    assert.equal(await text(page, '#emptyTitle'), 'The check was stopped');
    await page.click('#settingsBtn');
    assert.equal(await text(page, '#settingsBody .stext b'), 'The last check was stopped');
    assert.equal(await page.getAttribute('#settingsBody .led', 'class'), 'led due');
    await page.keyboard.press('Escape');
    await settle(page);
    assert.equal(await toastShown(), false, 'no toast for a stop');

    // The stopped check started 600 ms after boot: the minute check after its 15 minutes starts the next.
    await page.clock.runFor(14 * 60000 - 3000);
    assert.equal(await scans(page), 1);
    await page.clock.runFor(2 * 60000);
    await waitScans(page, 2);
    await answer(page, report([['steam', 'C:\\Steam', ['Alpha']]]));
    await page.waitForFunction(() => document.getElementById('tabInstalledN').textContent === '1');
    assert.match(await text(page, '#scanStat'), STAT);
    assert.deepEqual(page.errors, []);
  });

  test('a failed first scan leaves no announced game; a quiet check never shows the closing lines in Settings', async () => {
    const page = await open({ clock: true });
    await page.clock.runFor(600);
    await waitScans(page, 1);
    for (const line of LINES) await emit(page, line);
    await page.evaluate(() => window.__scan.fail('scanner exited with exit code: 1. boom'));
    await page.waitForFunction(() => !document.getElementById('scanFail').hidden);
    assert.deepEqual(await rows(page), []);
    assert.equal(await visible(page, '#emptyState'), true);

    await page.click('#scanFail [data-act="retry"]');
    await waitScans(page, 2);
    await answer(page, report([['steam', 'C:\\Steam', ['A']]]));
    await page.waitForFunction(() => document.getElementById('tabInstalledN').textContent === '1');

    await page.click('#settingsBtn');
    await page.click('#settingsBody [data-act="check"]');
    await waitScans(page, 3);
    for (const line of ['Steam', '      1.0 GB  A   [steamapps\\appmanifest]', ...CLOSING.slice(2)])
      await emit(page, line);
    await page.clock.runFor(5000);
    assert.equal(await text(page, '#settingsBody .stext small'), 'A · 1.00 GB');
    assert.deepEqual(await rows(page), ['A'], 'a quiet check announces nothing in the table');
    await answer(page, report([['steam', 'C:\\Steam', ['A']]]));
    assert.deepEqual(page.errors, []);
  });
});

describe('a location moves only on purpose', () => {
  const STEAM = 'D:\\SteamLibrary\\steamapps\\common';
  const library = () => ({
    locations: [
      {
        id: 'steam',
        client: 'steam',
        path: STEAM,
        source: 'import',
        fullScan: true,
        scannedAt: '2025-01-01T00:00:00Z',
        games: ['hl', 'Portal'].map((n) => ({ name: n, path: `${STEAM}\\${n}`, bytes: 2 ** 30 })),
      },
      {
        id: 'mine',
        client: 'other',
        path: 'E:\\Loose',
        source: 'browser',
        scannedAt: '2025-01-01T00:00:00Z',
        games: [{ name: 'Alpha', path: 'E:\\Loose\\Alpha', bytes: 5 }],
      },
    ],
  });
  const pick = (page, path) => page.evaluate((p) => (window.__pick = p), path);
  const paths = async (page) => (await stored(page)).locations.map((l) => [l.id, l.path, l.games.map((g) => g.path)]);

  test('paths are text; Relocate checks the folder, shows what moves and undoes; a check never counts a moved copy twice', async () => {
    const page = await open({ clock: true, library: library() });
    await page.clock.runFor(600);
    await waitScans(page, 1);
    await answer(page, report([['steam', STEAM, ['hl', 'Portal']]]));
    await page.waitForFunction(() => !document.getElementById('settingsBtn').classList.contains('busy'));
    assert.equal(await page.locator('#locs input').count(), 0, 'no path is a text box in the host');
    assert.deepEqual(await page.locator('#locs .lfoot > span:first-child').allTextContents(), [
      'Found by the automatic check',
      'Added from a folder',
    ]);
    const before = await paths(page);
    // The check's import gave the Steam folder a new id.
    const steam = (await stored(page)).locations.find((l) => l.client === 'steam').id;
    const relocate = async (id, path) => {
      await pick(page, path);
      await page.click(`.loc[data-loc="${id === 'steam' ? steam : id}"] [data-act="relocate"]`);
    };
    const steamNow = async () => (await paths(page)).find((l) => l[0] === steam);

    // A folder that is not there, and one that another location already counts.
    await relocate('steam', 'D:\\SteamLibrary\\steamapps\\commonx');
    await expectToast(
      page,
      'Could not read D:\\SteamLibrary\\steamapps\\commonx: The system cannot find the path specified. (os error 3)',
    );
    await relocate('steam', 'E:\\Loose');
    await expectToast(
      page,
      'E:\\Loose is already in your library as Other / manual: both locations would count the same games. The path was not changed.',
    );
    assert.equal(await page.evaluate(() => document.getElementById('confirmDlg').open), false);
    assert.deepEqual(await paths(page), before);

    // An existing folder: what moves is shown first; Cancel changes nothing.
    await relocate('steam', 'D:\\SteamLibrary\\steamapps');
    assert.equal(await text(page, '#confirmTitle'), 'Relocate this location?');
    assert.equal(
      await text(page, '#confirmText'),
      `Steam at ${STEAM} will be looked for at D:\\SteamLibrary\\steamapps: 2 games move with it. Not in that folder: hl, Portal. You can undo this on the card.`,
    );
    await page.click('#confirmDlg button[value="cancel"]');
    assert.deepEqual(await paths(page), before);

    await relocate('steam', 'D:\\SteamLibrary\\steamapps');
    await page.click('#confirmOk');
    await expectToast(page, 'Path updated.');
    assert.deepEqual(await steamNow(), [
      steam,
      'D:\\SteamLibrary\\steamapps',
      ['D:\\SteamLibrary\\steamapps\\hl', 'D:\\SteamLibrary\\steamapps\\Portal'],
    ]);
    await page.click(`.loc[data-loc="${steam}"] [data-act="undo"]`);
    await expectToast(page, 'Move undone.');
    assert.deepEqual(await paths(page), before);

    // Moved by mistake again, then the next check still finds the games where they were.
    await relocate('steam', 'D:\\SteamLibrary\\steamapps');
    await page.click('#confirmOk');
    await expectToast(page, 'Path updated.');
    await page.click('#settingsBtn');
    await page.click('#settingsBody [data-act="check"]');
    await waitScans(page, 2);
    await answer(page, report([['steam', STEAM, ['hl', 'Portal']]]));
    await page.waitForFunction(() => !document.getElementById('settingsBtn').classList.contains('busy'));
    assert.equal(await text(page, '#tabInstalledN'), '3');
    assert.deepEqual(
      (await stored(page)).locations.map((l) => [l.client, l.path]),
      [
        ['other', 'E:\\Loose'],
        ['steam', STEAM],
      ],
    );
    assert.deepEqual(page.errors, []);
  });

  test('"Add a folder manually" takes the picked folder\'s own path; a folder already held is asked about and keeps its titles', async () => {
    const held = {
      locations: [
        {
          id: 'held',
          client: 'gog',
          path: 'E:\\Loose',
          source: 'import',
          scannedAt: '2025-01-01T00:00:00Z',
          games: [{ name: 'Alpha: The Game', path: 'E:\\Loose\\Alpha', bytes: 1, from: 'registry: GOG.com\\Games' }],
        },
      ],
    };
    const page = await open({ library: held });
    await firstScanFails(page);
    await pick(page, 'E:\\Loose');
    await page.click('#settingsBtn');
    await page.click('#settingsBody [data-act="manual"]');
    await page.locator('#scanDlg').waitFor();
    assert.equal(await page.locator('#rootPath').getAttribute('readonly'), '');
    assert.equal(await page.inputValue('#rootPath'), 'E:\\Loose');
    await page.press('#rootPath', 'Enter');
    await page.locator('#confirmDlg').waitFor();
    assert.equal(await text(page, '#confirmTitle'), 'Already in your library as GOG Galaxy — scan it again?');
    await page.click('#confirmOk');
    await expectToast(page, `Added 1 location, 2 games, ${fmtBytes(treeSize(LOOSE).bytes)}.`);
    assert.deepEqual(
      (await stored(page)).locations.map((l) => [l.client, l.path, l.games.map((g) => g.name).sort()]),
      [['gog', 'E:\\Loose', ['Alpha: The Game', 'Beta']]],
    );
    assert.deepEqual(page.errors, []);
  });
});

describe('a check that cannot see everything keeps what it missed', () => {
  const MISSED = /^Checked at \d\d\D\d\d( [AP]M)? · 1 library could not be read$/;
  const STEAM_E = 'E:\\SteamLibrary\\steamapps\\common';
  /** The "not checked" note of the card for `path`, or null when it has none. */
  const note = (page, path) =>
    page.evaluate(
      (p) =>
        [...document.querySelectorAll('#locs .loc')]
          .find((c) => c.querySelector('.path').textContent === p)
          ?.querySelector('.lnote')?.textContent ?? null,
      path,
    );
  const paths = async (page) => (await stored(page)).locations.map((l) => [l.client, l.path]);
  async function checkNow(page, n) {
    await page.click('#settingsBtn');
    await page.click('#settingsBody [data-act="check"]');
    await waitScans(page, n);
  }

  test('an unreadable library and a missing drive keep their games, once said; a clean check retires them', async () => {
    const page = await open({ clock: true });
    await page.clock.runFor(600);
    await waitScans(page, 1);
    await answer(
      page,
      report([
        ['steam', 'C:\\Steam', ['A']],
        ['steam', STEAM_E, ['B']],
        ['epic', 'D:\\Epic', ['Uninstalled']],
      ]),
    );
    await page.waitForFunction(() => (window.__stored() ?? { locations: [] }).locations.length === 3);

    // Steam's library on E: cannot be listed, and the Epic game was uninstalled meanwhile.
    await checkNow(page, 2);
    const unreadable = [{ client: 'steam', path: 'E:\\SteamLibrary', reason: 'Access is denied.' }];
    await answer(page, report([['steam', 'C:\\Steam', ['A']]], { unreadable }));
    await page.waitForFunction(() => window.__stored().locations.length === 2);
    assert.deepEqual(await paths(page), [
      ['steam', STEAM_E],
      ['steam', 'C:\\Steam'],
    ]);
    assert.equal(await note(page, STEAM_E), 'Not checked E:\\SteamLibrary could not be read: Access is denied.');
    assert.equal(await note(page, 'C:\\Steam'), null);
    assert.match(await text(page, '#scanStat'), MISSED);
    assert.match(
      await text(page, '#settingsBody .stext small'),
      /· 1 library could not be read · next in about 15 min$/,
    );
    assert.deepEqual(await page.$$eval('#settingsBody .unseen li', (li) => li.map((x) => x.textContent)), [
      'Steam E:\\SteamLibraryE:\\SteamLibrary could not be read: Access is denied.',
      `Steam ${STEAM_E}Not checked: E:\\SteamLibrary could not be read: Access is denied.`,
    ]);
    await page.keyboard.press('Escape');

    // The next check does not get to the drive at all: still kept, for that reason, and no toast
    // says anything about it.
    await page.clock.runFor(15 * 60000 + 60000);
    await waitScans(page, 3);
    await answer(page, report([['steam', 'C:\\Steam', ['A']]], { drives: DRIVES.filter((d) => d.drive !== 'E:') }));
    await page.waitForFunction(
      (p) =>
        window
          .__stored()
          .locations.find((l) => l.path === p)
          ?.notChecked?.reason.startsWith('E:'),
      STEAM_E,
    );
    assert.equal(await note(page, STEAM_E), 'Not checked E: was not connected or not ready at the last check');
    assert.match(await text(page, '#scanStat'), STAT);
    await settle(page);
    assert.equal(await page.locator('#toast').getAttribute('class'), null, 'kept games are never toasted back');

    // The first check that sees the drive and reads Steam cleanly retires the library.
    await page.clock.runFor(15 * 60000 + 60000);
    await waitScans(page, 4);
    await answer(page, report([['steam', 'C:\\Steam', ['A']]]));
    await page.waitForFunction(() => window.__stored().locations.length === 1);
    assert.deepEqual(await paths(page), [['steam', 'C:\\Steam']]);
    assert.deepEqual(page.errors, []);
  });

  test('a check that finds no location at all retires nothing; the second in a row does', async () => {
    const page = await open({ clock: true, library: ownGogLibrary() });
    await page.clock.runFor(600);
    await waitScans(page, 1);
    await answer(page, report([['steam', 'C:\\Steam', ['A']]]));
    await page.waitForFunction(() => window.__stored().locations.length === 2);
    await checkNow(page, 2);
    await answer(page, report([]));
    await page.waitForFunction(() => window.__stored().locations.some((l) => l.notChecked));
    assert.deepEqual(await paths(page), [
      ['gog', 'G:\\GOG'],
      ['steam', 'C:\\Steam'],
    ]);
    assert.match(await note(page, 'C:\\Steam'), /^Not checked The last check found no games at all/);
    assert.equal(await text(page, '#tabInstalledN'), '2');
    await page.keyboard.press('Escape');
    await page.clock.runFor(15 * 60000 + 60000);
    await waitScans(page, 3);
    await answer(page, report([]));
    await page.waitForFunction(() => window.__stored().locations.length === 1);
    assert.deepEqual(await paths(page), [['gog', 'G:\\GOG']]);
  });
});

describe('every outcome of a scan shows, and a stop or a restart loses nothing', () => {
  test('"Stop scan" while the only game is measured: nothing saved, nothing added', async () => {
    const page = await open({ measureDelayMs: 600 });
    await firstScanFails(page);
    await page.evaluate(() => {
      window.__pick = 'E:\\Loose\\Alpha';
    });
    await page.click('#manualBtn');
    await page.selectOption('#manMode', 'game');
    await page.click('#scanDlg button[value="ok"]');
    await page.waitForFunction(() => /\(1 of 1\)$/.test(document.getElementById('pstage').textContent));
    await page.click('#cancelBtn');
    await expectToast(page, 'Scan stopped. Nothing was changed.');
    assert.equal(await stored(page), null, 'nothing was saved');
    assert.equal(await page.evaluate(() => document.querySelectorAll('#locs .loc').length), 0);
  });

  test("full-scan locations survive a restart with their mark; a moved one is the user's own", async () => {
    const page = await open({ clock: true });
    await page.clock.runFor(600);
    await waitScans(page, 1);
    await answer(
      page,
      report([
        ['steam', 'C:\\Steam', ['A']],
        ['epic', 'D:\\Epic', ['B']],
        ['gog', 'E:\\GOG', ['C']],
      ]),
    );
    await page.waitForFunction(() => (window.__stored() ?? { locations: [] }).locations.length === 3);
    // The user relocates the GOG folder: from now on it is theirs.
    const gog = (await stored(page)).locations.find((l) => l.client === 'gog');
    await page.evaluate(() => {
      window.__pick = 'E:\\Loose';
    });
    await page.click(`.loc[data-loc="${gog.id}"] [data-act="relocate"]`);
    await page.click('#confirmDlg button[value="ok"]');
    await expectToast(page, 'Path updated.');

    await page.reload();
    await page.clock.runFor(700);
    await waitScans(page, 1);
    // The next report lists only Steam: Epic's folder goes, the moved GOG folder stays.
    await answer(page, report([['steam', 'C:\\Steam', ['A']]]));
    await page.waitForFunction(() => window.__stored().locations.length === 2);
    assert.deepEqual(
      (await stored(page)).locations.map((l) => [l.client, l.path]),
      [
        ['gog', 'E:\\Loose'],
        ['steam', 'C:\\Steam'],
      ],
    );
  });

  test('two single games in one folder are both kept, and the toast counts what was added', async () => {
    const page = await open();
    await firstScanFails(page);
    for (const [name, toastText] of [
      ['Alpha', `Added 1 location, 1 games, ${treeSize(LOOSE.Alpha).bytes} B.`],
      ['Beta', 'Added 0 locations, 1 games, 64.0 B.'],
    ]) {
      await page.evaluate((n) => {
        window.__pick = `E:\\Loose\\${n}`;
      }, name);
      await page.click('#manualBtn');
      await page.selectOption('#manMode', 'game');
      await page.selectOption('#manClient', 'itch');
      await page.click('#scanDlg button[value="ok"]');
      await expectToast(page, toastText);
    }
    const { locations } = await stored(page);
    assert.deepEqual(
      locations.map((l) => [l.path, l.games.map((g) => g.path)]),
      [['E:\\Loose', ['E:\\Loose\\Alpha', 'E:\\Loose\\Beta']]],
    );
    assert.equal(await text(page, '#tabInstalledN'), '2');
  });

  test('a failing first check says so, with its error and a retry; a PC without games says so once', async () => {
    const page = await open({ clock: true });
    await page.clock.runFor(600);
    await waitScans(page, 1);
    await page.evaluate(() => window.__scan.fail('The scanner could not start (code 5)'));
    await page.waitForFunction(() => !document.getElementById('scanFail').hidden);
    assert.equal(
      await text(page, '#scanFailText'),
      'The check for installed games failed: The scanner could not start (code 5)',
    );
    assert.equal(await text(page, '#emptyTitle'), 'The check did not finish');
    assert.equal(await text(page, '#scanStat'), '');
    await page.click('#settingsBtn');
    assert.equal(await text(page, '#settingsBody .stext b'), 'The last check failed');
    assert.equal(await page.getAttribute('#settingsBody .led', 'class'), 'led bad');
    await page.keyboard.press('Escape');

    await page.click('#scanFail [data-act="retry"]');
    await waitScans(page, 2);
    assert.equal(await visible(page, '#scanFail'), false, 'the failure goes while the check runs again');
    assert.equal(await text(page, '#pstage'), STAGE);
    await answer(page, JSON.stringify({ generatedAt: '2025-06-01T09:00:00Z', roots: [], drives: [], locations: [] }));
    await page.waitForFunction(() => document.getElementById('emptyTitle').textContent === 'No games found');
    assert.match(
      await text(page, '#emptySteps'),
      /^No installed games were found on this PC\. .*Scan a drive or folder/,
    );
    assert.match(await text(page, '#scanStat'), STAT);
    // The next checks on a PC without games show no message at all.
    await page.clock.runFor(15 * 60000 + 60000);
    await waitScans(page, 3);
    await answer(page, JSON.stringify({ locations: [] }));
    await settle(page);
    assert.equal(await page.locator('#toast').getAttribute('class'), null, 'no toast for a PC without games');
    assert.deepEqual(page.errors, []);
  });

  test('folders picked while the full scan runs are each scanned after it, in the order picked', async () => {
    const page = await open();
    await waitScans(page, 1);
    for (const [path, act] of [
      ['C:\\Program Files (x86)', 'scan'],
      ['E:\\Loose', 'manual'],
    ]) {
      await page.evaluate((p) => {
        window.__pick = p;
      }, path);
      await page.click('#settingsBtn');
      await page.click(`#settingsBody [data-act="${act}"]`);
      await expectToast(page, 'The folder will be scanned as soon as the check for installed games ends.');
    }
    assert.equal(await visible(page, '#scanDlg'), false);
    await answer(page, report([['steam', 'C:\\Steam', ['A']]]));
    await page.locator('#scanDlg').waitFor();
    assert.equal(await text(page, '#scanTitle'), '1 library found in "C:\\Program Files (x86)"');
    await page.click('#scanDlg button[value="ok"]');
    // The second pick's scan starts when the first one ends.
    await page.waitForFunction(() => document.getElementById('rootPath')?.value === 'E:\\Loose');
    assert.equal(await text(page, '#scanTitle'), 'Describe this folder');
    await page.click('#scanDlg button[value="ok"]');
    await page.waitForFunction(() => window.__stored().locations.some((l) => l.path === 'E:\\Loose'));
    assert.equal((await stored(page)).locations.filter((l) => l.path.startsWith('C:\\Program Files (x86)')).length, 1);
  });

  test('a folder scan on a filled library shows its progress and a reachable "Stop scan"', async () => {
    const lib = ownGogLibrary();
    const page = await open({ library: lib, measureDelayMs: 600 });
    await waitScans(page, 1);
    await answer(page, report([['steam', 'C:\\Steam', ['A']]]));
    await page.waitForFunction(() => !document.getElementById('settingsBtn').classList.contains('busy'));
    assert.equal(await visible(page, '#scanPanel'), false);
    await page.evaluate(() => {
      window.__pick = 'E:\\Loose';
    });
    await page.click('#settingsBtn');
    await page.click('#settingsBody [data-act="manual"]');
    await page.click('#scanDlg button[value="ok"]');
    await page.waitForFunction(() => /\(1 of 2\)$/.test(document.getElementById('pstage').textContent));
    assert.equal(await visible(page, '#progress'), true);
    await page.locator('#cancelBtn').focus();
    await page.keyboard.press('Enter');
    await expectToast(page, 'Scan stopped. Nothing was changed.');
    assert.deepEqual(
      (await stored(page)).locations.map((l) => l.path),
      ['G:\\GOG', 'C:\\Steam'],
    );
    assert.equal(await visible(page, '#scanPanel'), false, 'the panel goes with the scan');
  });
});

describe('background redraws', () => {
  test("keep the focused card button, chip and table button; another window's save is taken up", async () => {
    const lib = ownGogLibrary();
    const page = await open({ clock: true, library: lib });
    await page.clock.runFor(600);
    await waitScans(page, 1);
    const relocate = '.loc[data-loc="mine"] [data-act="relocate"]';
    await page.focus(relocate);
    // The quiet scan's import redraws the whole page under the focus.
    await answer(page, report([['steam', 'C:\\Steam', ['A']]]));
    await page.waitForFunction(() => document.getElementById('tabInstalledN').textContent === '2');
    const focused = (sel) => page.evaluate((s) => document.activeElement?.matches(s) ?? false, sel);
    assert.equal(await focused(relocate), true);

    // Another window saves; its storage event redraws this one.
    const otherWindowSaves = (shelf, announced = true) =>
      page.evaluate(
        ([sh, ev]) => {
          // A shelf change saves the shelf's part alone.
          localStorage.setItem('stowly.v2.shelf', JSON.stringify({ shelf: sh }));
          if (ev) window.dispatchEvent(new StorageEvent('storage', { key: 'stowly.v2.shelf' }));
        },
        [shelf, announced],
      );
    for (const [sel, shelf] of [
      ['#filters [data-c="steam"]', ['steam|c:\\steam\\a']],
      ['#tbody [data-key="steam|c:\\\\steam\\\\a"] [data-act="info"]', []],
    ]) {
      await page.focus(sel);
      await otherWindowSaves(shelf);
      await page.waitForFunction(
        (n) => document.getElementById('tabShelfN').textContent === n,
        shelf.length ? '1' : '',
      );
      assert.equal(await focused(sel), true, sel);
    }
    // A save whose event has not arrived yet: the next change here still lands on top of it.
    await otherWindowSaves(['steam|c:\\steam\\a'], false);
    await page.click('.loc[data-loc="mine"] [data-act="remove"]');
    await page.click('#confirmDlg button[value="ok"]');
    await page.waitForFunction(() => window.__stored().locations.length === 1);
    assert.deepEqual((await stored(page)).shelf, ['steam|c:\\steam\\a']);
    assert.deepEqual(page.errors, []);
  });
});

describe('Settings', () => {
  test('status LED and lines through a run, the 5 s refresh, figures, launchers, Check now, closing', async () => {
    const page = await open({ clock: true });
    await page.click('#settingsBtn');
    const led = () => page.getAttribute('#settingsBody .led', 'class');
    const status = async () => [
      await led(),
      await text(page, '#settingsBody .stext b'),
      await text(page, '#settingsBody .stext small'),
    ];
    assert.deepEqual(await status(), ['led due', 'Not checked yet', 'The first check starts when the app opens']);
    assert.equal(await text(page, '#settingsBody .sset:nth-child(4) p'), 'None reported yet.');
    assert.deepEqual(await page.locator('#settingsBody h3').allTextContents(), [
      'Installed games',
      'Automatic check',
      'Library',
      'Launchers found',
      'Reclaim',
      'Folders',
    ]);

    await page.clock.runFor(600);
    await waitScans(page, 1);
    assert.deepEqual(await status(), [
      'led busy',
      'Checking for installed games…',
      'Asking each launcher where its games are',
    ]);
    assert.equal(await page.locator('#settingsBody [data-act="check"]').isDisabled(), true);
    await emit(page, 'Epic: 1 game');
    await page.clock.runFor(5000);
    assert.equal((await status())[2], 'Epic: 1 game', 'refreshed every 5 s');

    await answer(
      page,
      report(
        [
          ['steam', 'C:\\Steam', ['A', 'B']],
          ['epic', 'D:\\Epic', ['C']],
        ],
        { launchers: { epic: 'C:\\Epic\\Launcher.exe', steam: 'C:\\Steam\\steam.exe', nope: 'C:\\x.exe' } },
      ),
    );
    await page.waitForFunction(() => document.querySelector('#settingsBody .led').classList.contains('good'));
    const [, head, line] = await status();
    assert.equal(head, 'Installed games are up to date');
    assert.match(line, /^Last check \d\d\D\d\d.* · next in about 15 min$/);
    assert.deepEqual(await page.locator('#settingsBody .sgrid > div').allInnerTexts(), [
      'Games\n3',
      'Locations\n2',
      'Total size\n3.00 GB',
      'Game info stored\n0 of 3',
    ]);
    assert.deepEqual(await page.locator('#settingsBody .pill').allInnerTexts(), ['Steam', 'Epic Games']);
    assert.equal(await page.getAttribute('#settingsBody .pill', 'title'), 'C:\\Steam\\steam.exe');

    await page.clock.runFor(5 * 60000);
    assert.match((await status())[2], /next in about 10 min$/);
    await page.clock.runFor(9 * 60000 + 50000);
    assert.match((await status())[2], /next in about 1 min$/);
    await page.screenshot({ path: `${process.env.STOWLY_SHOTS ?? '/tmp'}/settings.png` });

    await page.click('#settingsBody [data-act="check"]');
    await waitScans(page, 2);
    assert.equal(await led(), 'led busy');
    await answer(page, report([['steam', 'C:\\Steam', ['A', 'B']]]));
    await page.waitForFunction(() => document.querySelector('#settingsBody .led').classList.contains('good'));

    await page.mouse.click(8, 8);
    await page.waitForFunction(() => !document.getElementById('settingsDlg').open);
    await page.click('#settingsBtn');
    await page.click('#settingsBody [data-act="manual"]');
    await page.waitForFunction(() => !document.getElementById('settingsDlg').open);
    assert.equal((await calls(page, 'pickFolder')).length, 1);
    await page.click('#settingsBtn');
    await page.click('#settingsDlg [aria-label="Close"]');
    await page.waitForFunction(() => !document.getElementById('settingsDlg').open);
  });
});

describe('reveal', () => {
  test('a hidden window runs no animation frames: app_ready comes with the first render and the splash goes', async () => {
    const page = await open({
      init: () => {
        Object.defineProperty(document, 'visibilityState', { get: () => 'hidden', configurable: true });
        window.requestAnimationFrame = () => 0;
      },
    });
    // Polled by timer: the test's own waits would otherwise ride on the disabled frames.
    await page.waitForFunction(() => !document.getElementById('splash'), null, { timeout: 4000, polling: 100 });
    const ready = await calls(page, 'app_ready');
    assert.equal(ready.length, 1);
    // Said with the first screen drawn in the design's fonts: all eight faces were there already.
    assert.equal(ready[0].fontsLoaded, 8);
  });
});
