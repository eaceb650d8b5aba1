// The Reclaim page: the desktop page with its folder actions through the host, and the panel
// the browser shows, in both themes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { expectToast, golden, importByInput, newPage, openBrowser, stored } from './harness.js';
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

/**
 * The four-game golden report with leftovers and play times: Orbit Racer 2 unplayed for long.
 * `games` adds games to the locations of their clients.
 */
function report(leftovers = LEFTOVERS, { generatedAt = '2025-06-01T00:00:00.0000000Z', games = [] } = {}) {
  const doc = JSON.parse(golden('four-games.json'));
  doc.generatedAt = generatedAt;
  for (const { client, ...g } of games) doc.locations.find((l) => l.client === client).games.push(g);
  for (const loc of doc.locations) {
    for (const g of loc.games) {
      if (g.name === 'Orbit Racer 2') g.lastPlayed = '2024-03-01T10:00:00.0000000Z';
      if (g.name === 'Orbit Racer 10') g.lastPlayed = '2025-05-20T10:00:00.0000000Z';
    }
  }
  doc.leftovers = leftovers;
  return JSON.stringify(doc);
}

// The store lookup once named app 255710 for a game the library no longer lists.
const META = {
  'steam|c:\\steam\\steamapps\\common\\cities_skylines': {
    source: 'steam',
    steamAppId: '255710',
    name: 'Cities: Skylines',
    genres: [],
    fetchedAt: '2025-01-01T00:00:00Z',
  },
};
const LISTING = {
  dirs: ['hl2', 'bin', 'platform'],
  files: ['hl2.exe', 'steam_appid.txt', 'thirdpartylegalnotices.txt'],
};
const NEWEST = Date.UTC(2025, 2, 1, 12);
const AUTO_SCAN_MS = 15 * 60 * 1000;

async function openDesktop({ answers = {}, theme } = {}) {
  const ctx = await b.context({ viewport: { width: 1380, height: 900 } });
  const host = desktopHost({
    answers: {
      scan_pc: report(),
      recycle_path: { movedTo: 'the Recycle Bin' },
      list_dir: LISTING,
      measure_dir: { bytes: 3 * GB, files: 40, lastModifiedMs: NEWEST },
      ...answers,
    },
  });
  // The stored library is one an earlier run kept: its leftovers wait for this run's check.
  const library = desktopLibrary({
    leftovers: LEFTOVERS.map((l) => ({ ...l, scannedAt: '2025-05-01T00:00:00Z' })),
    meta: META,
  });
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
const headline = (gb) => `Up to ${gb} GB can be freed by moving leftovers`;
/** Runs the page's clock past the next scheduled check and waits for its `scan_pc` call. */
async function nextCheck(page) {
  const n = (await hostCalls(page, 'scan_pc')).length;
  await page.clock.runFor(AUTO_SCAN_MS + 60 * 1000);
  await page.waitForFunction((k) => window.__hostCalls.filter((c) => c.name === 'scan_pc').length > k, n);
}
/** Waits until the confirmation has closed and told its answer. */
async function answer(page, button) {
  await page.evaluate(() => {
    window.__answered = false;
    document.querySelector('#confirmDlg').addEventListener('close', () => (window.__answered = true), { once: true });
  });
  await page.click(button);
  await page.waitForFunction(() => window.__answered);
}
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
    assert.equal(await head(page), headline('6.5'));
    assert.equal(await page.locator('#reclaimBody [data-act="recycle"]').count(), 0);
    assert.equal(await item(page, 'Half-Life 2').locator('[data-act="open"]').count(), 1);

    await page.clock.runFor(1000);
    await page.waitForFunction(() => window.__hostCalls.some((c) => c.name === 'scan_pc'));
    await page.locator('#reclaimBody [data-act="recycle"]').first().waitFor();
    assert.deepEqual(await groupTotals(page), [
      ['leftovers', '6.50 GB'],
      ['stale', '50.0 GB'],
    ]);
    // The headline counts the leftovers only; the unplayed game sits under the user's call.
    assert.equal(await head(page), headline('6.5'));
    assert.equal(await page.locator('#reclaimBody .rcyours [data-group="stale"]').count(), 1);
    assert.equal(await page.locator('#reclaimBody .rcyours [data-group="leftovers"]').count(), 0);
    assert.equal(await page.locator('#rcYours').textContent(), 'Your call: not counted above');
    assert.equal(
      await page.locator('#reclaimBody .rcnote').textContent(),
      'Moved folders go to the Recycle Bin: their space returns when the Recycle Bin is emptied.',
    );
    assert.equal(await page.locator('#tabReclaimN').textContent(), '5');
    assert.equal(await item(page, 'Orbit Racer 2').locator('.rcwhy').textContent(), 'Last played Mar 1, 2024');
    assert.equal(
      await item(page, 'Half-Life 2').locator('.rcwhy').textContent(),
      'Steam has no record of this folder. It may hold saves, mods or a game installed another way.',
    );
    // Folders named by an app id: for the game the store lookup knew under it, else the id.
    assert.equal(await item(page, '1086940').locator('.rcname').textContent(), 'Steam app 1086940');
    assert.equal(await item(page, '1086940').locator('.rcwhy').textContent(), 'Unfinished download');
    assert.equal(await item(page, '255710').locator('.rcname').textContent(), 'Cities: Skylines');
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

    // The confirmation names the path, the size, the newest file's date (measured: the report
    // gave none) and the first entries of the folder. Cancelling moves nothing.
    await item(page, 'Half-Life 2').locator('[data-act="recycle"]').click();
    await page.locator('#confirmDlg[open]').waitFor();
    assert.equal(
      await page.locator('#confirmText').textContent(),
      'D:\\SteamLibrary\\steamapps\\common\\Half-Life 2\n'
        + '3.00 GB in 40 files, newest file changed Mar 1, 2025.\n'
        + 'It holds bin, hl2, platform, hl2.exe, steam_appid.txt and 1 more.\n'
        + 'It will be moved to the Recycle Bin. Nothing is deleted: it can be put back from there.',
    );
    assert.deepEqual(
      (await hostCalls(page, 'list_dir')).map((c) => c.args),
      [{ path: 'D:\\SteamLibrary\\steamapps\\common\\Half-Life 2' }],
    );
    await answer(page, '#confirmDlg button[value="cancel"]');
    assert.equal((await hostCalls(page, 'recycle_path')).length, 0);

    // Keyboard only: the button takes Enter, the dialog's OK button too. The host gets the size
    // the check measured, to measure against.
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
    assert.equal(await head(page), headline('3.5'));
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

  test('several ticked leftovers move after one confirmation, one recycle_path each; refusals are reported', async () => {
    const HL2 = 'D:\\SteamLibrary\\steamapps\\common\\Half-Life 2';
    const DL = 'D:\\SteamLibrary\\steamapps\\downloading\\1086940';
    const WS = 'C:\\Steam\\steamapps\\workshop\\content\\255710';
    const refusal = `${HOSTILE} is in use by another program; nothing was moved`;
    const page = await openDesktop({
      answers: {
        // The second folder sent is refused by the host.
        recycle_path: { seq: [{ movedTo: 'the Recycle Bin' }, { reject: refusal }, { movedTo: 'the Recycle Bin' }] },
        // The fourth folder cannot be listed: it is not offered.
        list_dir: { seq: [LISTING, LISTING, LISTING, { reject: 'Access is denied. (os error 5)' }] },
      },
    });
    await page.clock.runFor(1000);
    await page.locator('#reclaimBody .rcpick').first().waitFor();
    assert.equal(await page.locator('#reclaimMoveSel').isDisabled(), true);
    // Games are never ticked: only the leftovers this check found.
    assert.equal(await item(page, 'Orbit Racer 2').locator('.rcpick').count(), 0);
    // Ticked from the keyboard; the bar counts what is ticked.
    for (const p of [WS, DL, 'onerror', HL2]) {
      await item(page, p).locator('.rcpick').focus();
      await page.keyboard.press('Space');
    }
    assert.equal(await page.locator('#reclaimMoveSel').textContent(), 'Move 4 selected to Recycle Bin (6.50 GB)');
    // They go in the page's order: the orphans by size, the download, the workshop folder.
    assert.deepEqual(await page.locator('#reclaimBody .rcitem:has(.rcpick:checked) .rcpath').allTextContents(), [
      HL2,
      HOSTILE,
      DL,
      WS,
    ]);
    await page.locator('#reclaimMoveSel').focus();
    await page.keyboard.press('Enter');
    await page.locator('#confirmDlg[open]').waitFor();
    assert.equal(await page.locator('#confirmTitle').textContent(), 'Move 3 folders to the Recycle Bin?');
    assert.equal(
      await page.locator('#confirmText').textContent(),
      [
        `${HL2}: 3.00 GB in 40 files`,
        `${HOSTILE}: 512 MB in 1 file`,
        `${DL}: 2.00 GB in 3 files`,
        'Together 5.50 GB.',
        `Not offered, could not be read: ${WS}.`,
        'They will be moved to the Recycle Bin one by one. Nothing is deleted: each can be put back from there.',
      ].join('\n'),
    );
    assert.equal((await hostCalls(page, 'recycle_path')).length, 0, 'nothing is sent before the answer');
    await answer(page, '#confirmOk');
    await page.locator('#reclaimReport:not([hidden])').waitFor();
    assert.deepEqual(
      (await hostCalls(page, 'recycle_path')).map((c) => c.args),
      [
        { path: HL2, bytes: 3 * GB, files: 40 },
        { path: HOSTILE, bytes: 0.5 * GB, files: 1 },
        { path: DL, bytes: 2 * GB, files: 3 },
      ],
    );
    // What moved and what did not, with why, stays on the page; the moved ones left the list.
    assert.equal(
      await page.locator('#reclaimReport').innerText(),
      [
        'Moved to the Recycle Bin (2)',
        '',
        HL2,
        DL,
        '',
        'Not moved (2)',
        '',
        `${WS} could not be read (Access is denied. (os error 5)): nothing was moved.`,
        refusal,
        'Dismiss',
      ].join('\n'),
    );
    await expectToast(page, 'Moved 2 of 4 folders to the Recycle Bin; 2 not moved (see Reclaim).');
    assert.equal(await item(page, HL2).count(), 0);
    assert.equal(await item(page, DL).count(), 0);
    assert.deepEqual(
      (await stored(page)).leftovers.map((l) => l.path),
      [WS, HOSTILE],
    );
    // The two not moved stay ticked, for another try.
    assert.equal(await page.locator('#reclaimMoveSel').textContent(), 'Move 2 selected to Recycle Bin (1.50 GB)');
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    assert.deepEqual(await axe(page), [], 'ticks, the bar and the report pass axe');
    await page.click('#reclaimReport [data-act="dismiss"]');
    assert.equal(await page.locator('#reclaimReport').isVisible(), false);
    assert.deepEqual(page.errors, []);
  });

  test('a check while the confirmation of several is open stops the folders it changed, and only those', async () => {
    const HL2 = 'D:\\SteamLibrary\\steamapps\\common\\Half-Life 2';
    const DL = 'D:\\SteamLibrary\\steamapps\\downloading\\1086940';
    const second = report(
      LEFTOVERS.map((l) => (l.path === HL2 ? { ...l, bytes: 4 * GB } : l)),
      { generatedAt: '2025-06-01T00:16:00.0000000Z' },
    );
    const page = await openDesktop({ answers: { scan_pc: { seq: [report(), second] } } });
    await page.clock.runFor(1000);
    await page.locator('#reclaimBody .rcpick').first().waitFor();
    await item(page, HL2).locator('.rcpick').check();
    await item(page, DL).locator('.rcpick').check();
    await page.click('#reclaimMoveSel');
    await page.locator('#confirmDlg[open]').waitFor();
    await nextCheck(page);
    await answer(page, '#confirmOk');
    await page.locator('#reclaimReport:not([hidden])').waitFor();
    assert.deepEqual(
      (await hostCalls(page, 'recycle_path')).map((c) => c.args.path),
      [DL],
    );
    assert.match(
      await page.locator('#reclaimReport').innerText(),
      /Half-Life 2: nothing was moved\. It changed since you confirmed: now 4\.00 GB, then 3\.00 GB\./,
    );
  });

  test('a refusal from the host leaves the entry where it is and says why', async () => {
    const refusal =
      'D:\\SteamLibrary\\steamapps\\downloading\\1086940 changed since the check: now 2.10 GB, then 2.00 GB; nothing was moved';
    const dated = LEFTOVERS.map((l) =>
      l.path.endsWith('1086940') ? { ...l, lastModified: '2025-04-02T10:00:00.0000000Z' } : l,
    );
    const page = await openDesktop({ answers: { scan_pc: report(dated), recycle_path: { reject: refusal } } });
    await page.clock.runFor(1000);
    await item(page, '1086940').locator('[data-act="recycle"]').click();
    await page.locator('#confirmDlg[open]').waitFor();
    // The report's date of the newest file: nothing is measured for it.
    assert.match(
      await page.locator('#confirmText').textContent(),
      /\n2\.00 GB in 3 files, newest file changed Apr 2, 2025\.\n/,
    );
    assert.equal((await hostCalls(page, 'measure_dir')).length, 0);
    await page.click('#confirmOk');
    await expectToast(page, refusal);
    assert.equal(await item(page, '1086940').count(), 1);
    assert.equal(await head(page), headline('6.5'));
  });

  test('a folder that cannot be listed is not offered for confirmation', async () => {
    const page = await openDesktop({
      answers: {
        list_dir: { reject: 'D:\\SteamLibrary\\steamapps\\common\\Half-Life 2: Access is denied. (os error 5)' },
      },
    });
    await page.clock.runFor(1000);
    await item(page, 'Half-Life 2').locator('[data-act="recycle"]').click();
    await expectToast(
      page,
      'D:\\SteamLibrary\\steamapps\\common\\Half-Life 2 could not be read (D:\\SteamLibrary\\steamapps\\common\\Half-Life 2: Access is denied. (os error 5)): nothing was moved. Check again to see whether it is still there.',
    );
    assert.equal(await page.locator('#confirmDlg[open]').count(), 0);
    assert.equal((await hostCalls(page, 'recycle_path')).length, 0);
  });

  const HL2 = 'D:\\SteamLibrary\\steamapps\\common\\Half-Life 2';
  const cases = [
    {
      what: 'a game installed into the folder meanwhile',
      second: report(
        LEFTOVERS.filter((l) => l.path !== HL2),
        {
          generatedAt: '2025-06-01T00:16:00.0000000Z',
          games: [
            {
              client: 'steam',
              name: 'Half-Life 2',
              path: HL2,
              bytes: 5 * GB,
              files: 90,
              lastModified: null,
              from: 'steamapps\\appmanifest',
              appId: '220',
            },
          ],
        },
      ),
      toast: `${HL2}: nothing was moved. The latest check no longer lists it as left over.`,
    },
    {
      what: 'a check that failed meanwhile',
      second: { reject: 'Windows PowerShell could not be started.' },
      toast: `${HL2}: nothing was moved. The latest check did not finish, so it is not known to be left over now. Check again, then move it.`,
    },
    {
      what: 'the folder measured again at another size',
      second: report(
        LEFTOVERS.map((l) => (l.path === HL2 ? { ...l, bytes: 4 * GB } : l)),
        { generatedAt: '2025-06-01T00:16:00.0000000Z' },
      ),
      toast: `${HL2}: nothing was moved. It changed since you confirmed: now 4.00 GB, then 3.00 GB. Look at it again before you move it.`,
    },
  ];
  for (const c of cases) {
    test(`a check while the confirmation is open stops the move: ${c.what}`, async () => {
      const page = await openDesktop({ answers: { scan_pc: { seq: [report(), c.second] } } });
      await page.clock.runFor(1000);
      await item(page, 'Half-Life 2').locator('[data-act="recycle"]').click();
      await page.locator('#confirmDlg[open]').waitFor();
      await nextCheck(page);
      await answer(page, '#confirmOk');
      await expectToast(page, c.toast);
      assert.equal((await hostCalls(page, 'recycle_path')).length, 0);
      assert.deepEqual(page.errors, []);
    });
  }

  test('a later check that fails stops every move until one works again', async () => {
    const page = await openDesktop({
      answers: { scan_pc: { seq: [report(), { reject: 'Windows PowerShell could not be started.' }, report()] } },
    });
    await page.clock.runFor(1000);
    await page.locator('#reclaimBody [data-act="recycle"]').first().waitFor();
    await nextCheck(page);
    await page.waitForFunction(() => !document.querySelector('#reclaimBody [data-act="recycle"]'));
    assert.equal(await item(page, 'Half-Life 2').locator('small').textContent(), 'Waiting for the next check');
    // The list itself stays: the failed check said nothing about it.
    assert.equal(await head(page), headline('6.5'));
    await nextCheck(page);
    await page.locator('#reclaimBody [data-act="recycle"]').first().waitFor();
    assert.equal(await page.locator('#reclaimBody [data-act="recycle"]').count(), 4);
  });

  test('leftovers a check found are kept over a reload, waiting for the next check', async () => {
    const TEMP = 'D:\\SteamLibrary\\steamapps\\temp\\292030';
    const found = [
      ...LEFTOVERS,
      { client: 'steam', path: TEMP, kind: 'download', bytes: GB, files: 2, from: 'steamapps\\temp' },
    ];
    const page = await openDesktop({ answers: { scan_pc: report(found) } });
    assert.equal(await item(page, TEMP).count(), 0);
    await page.clock.runFor(1000);
    await item(page, TEMP).locator('[data-act="recycle"]').waitFor();
    const saved = (await stored(page)).leftovers;
    assert.deepEqual(
      saved.map((l) => [l.path, l.scannedAt]),
      found.map((l) => [l.path, '2025-06-01T00:00:00.0000000Z']),
    );
    await page.reload();
    await page.clock.runFor(100);
    await page.waitForFunction(() => window.__hostCalls.some((c) => c.name === 'app_ready'));
    await page.click('#tabs [data-page="reclaim"]');
    assert.equal(await item(page, TEMP).locator('small').textContent(), 'Waiting for the next check');
    assert.equal(await item(page, TEMP).locator('.rcname').textContent(), 'Steam app 292030');
    assert.equal(await page.locator('#reclaimBody [data-act="recycle"]').count(), 0);
    assert.equal(await head(page), headline('7.5'));
  });

  test('the drive and launcher filters of the installed page apply, from either page', async () => {
    const page = await openDesktop();
    await page.clock.runFor(1000);
    await page.locator('#reclaimBody [data-act="recycle"]').first().waitFor();
    await page.click('#reclaimFilters [data-rd="C:"]');
    assert.equal(await head(page), headline('1.0'));
    assert.deepEqual(await groupTotals(page), [['leftovers', '1.00 GB']]);
    await page.click('#reclaimAll');
    assert.equal(await head(page), headline('6.5'));
    // Chosen on the installed page, the launcher filter holds here too.
    await page.click('#tabs [data-page="installed"]');
    await page.click('#filters [data-c="riot"]');
    await page.click('#tabs [data-page="reclaim"]');
    assert.equal(await head(page), headline('0.0'));
    assert.equal(await page.locator('#reclaimBody .rcnone').textContent(), 'Nothing to free under these filters.');
  });

  test('the unplayed threshold is a setting', async () => {
    const page = await openDesktop();
    await page.clock.runFor(1000);
    await page.locator('#reclaimBody [data-act="recycle"]').first().waitFor();
    assert.deepEqual(await groupTotals(page), [
      ['leftovers', '6.50 GB'],
      ['stale', '50.0 GB'],
    ]);
    await page.click('#settingsBtn');
    await page.selectOption('#staleMonths', '24');
    await page.keyboard.press('Escape');
    assert.deepEqual(await groupTotals(page), [['leftovers', '6.50 GB']]);
    assert.equal(await page.locator('#rcYours').count(), 0);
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
      assert.equal(await head(page), headline('6.5'));
      assert.equal(await page.locator('#reclaimBody button').count(), 0);
      assert.deepEqual(await axe(page), []);
      assert.deepEqual(page.errors, []);
    });
  }

  test("an imported report's leftovers are kept over a reload", async () => {
    const page = await newPage(await b.context());
    await page.clock.install({ time: T0 });
    await page.goto(b.url);
    await importByInput(page, report());
    await item(page, 'Half-Life 2').waitFor();
    await page.reload();
    await item(page, 'Half-Life 2').waitFor();
    assert.deepEqual(await page.locator('#reclaimBody [data-group="leftovers"] .rcpath').allTextContents(), [
      'D:\\SteamLibrary\\steamapps\\common\\Half-Life 2',
      HOSTILE,
      'D:\\SteamLibrary\\steamapps\\downloading\\1086940',
      'C:\\Steam\\steamapps\\workshop\\content\\255710',
    ]);
    assert.equal(await head(page), headline('6.5'));
  });

  test('installed twice pairs one title on two launchers, never an edition, a sequel or a playtest', async () => {
    const page = await newPage(await b.context());
    await page.clock.install({ time: T0 });
    await page.goto(b.url);
    const game = (client, name, path, appId) => ({
      client,
      name,
      path,
      bytes: GB,
      files: 1,
      lastModified: null,
      from: 'x',
      ...(appId ? { appId } : {}),
    });
    const games = [
      game('steam', 'BioShock', 'D:\\SteamLibrary\\steamapps\\common\\BioShock', '7670'),
      game('epic', 'BioShock Remastered', 'C:\\Program Files\\Epic Games\\BioShockRemastered'),
      game('steam', 'Age of Empires II HD', 'D:\\SteamLibrary\\steamapps\\common\\Age2HD', '221380'),
      game('epic', 'Age of Empires II: Definitive Edition', 'C:\\Program Files\\Epic Games\\AoE2DE'),
      game('steam', 'Palworld', 'D:\\SteamLibrary\\steamapps\\common\\Palworld', '1623730'),
      game('epic', 'Palworld Playtest', 'C:\\Program Files\\Epic Games\\PalworldPlaytest'),
      game('steam', 'Hollow Knight', 'D:\\SteamLibrary\\steamapps\\common\\Hollow Knight', '367520'),
      game('epic', 'Hollow Knight', 'C:\\Program Files\\Epic Games\\Hollow Knight'),
    ];
    await importByInput(page, report([], { games }));
    await page.locator('#reclaimBody [data-group="twice"]').waitFor();
    assert.deepEqual(await page.locator('#reclaimBody [data-group="twice"] .rcpath').allTextContents(), [
      'C:\\Program Files\\Epic Games\\Hollow Knight',
    ]);
    assert.equal(await head(page), headline('0.0'));
  });
});
