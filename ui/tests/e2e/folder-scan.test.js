// The folder scan as a plain web page: real directory handles from the origin-private file
// system, with only the directory picker standing in.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { expectToast, importByInput, newPage, openBrowser, stored } from './harness.js';
import { pickerAnswers } from './scan-host.js';
import { DRIVE, LOOSE, treeSize } from '../fixtures/folder-layouts.mjs';
import { fmtBytes } from '../../src/library/format.js';

let b;
before(async () => {
  b = await openBrowser();
});
after(() => b?.close());

async function open(library) {
  const page = await newPage(await b.context(), library === undefined ? {} : { library });
  await page.goto(b.url);
  return page;
}

const shot = (page, name) => page.screenshot({ path: `${process.env.STOWLY_SHOTS ?? '/tmp'}/${name}.png` });
const measureBtn = (page) => page.locator('#scanDlg button[value="ok"]');
// The private file system lists entries in no set order, so lists compare sorted.
const games = (lib) =>
  lib.locations.flatMap((l) => l.games.map((g) => `${l.client} ${g.name} ${g.path} ${g.bytes}/${g.files}`)).sort();
const size = (t) => {
  const s = treeSize(t);
  return `${s.bytes}/${s.files}`;
};
const GOG = DRIVE['GOG Games'];
const COMMON = DRIVE.SteamLibrary.steamapps.common;

describe('scanning a drive in the browser', () => {
  test('finds every layout, shows the plan, measures and adds locations, hints at other Steam libraries', async () => {
    const page = await open();
    await pickerAnswers(page, 'd', DRIVE);
    await page.click('#scanBtn');
    await page.locator('#scanDlg').waitFor();
    assert.equal(await page.evaluate(() => JSON.stringify(window.__pickOpts)), '{"mode":"read"}');
    assert.equal(await page.locator('#scanTitle').innerText(), '5 libraries found in "d"');
    assert.equal(await page.inputValue('#rootPath'), 'D:\\');
    await page.waitForFunction(
      () => document.activeElement?.id === 'rootPath' && document.activeElement.selectionEnd === 3,
    );
    assert.equal(await page.locator('#manualFields').isVisible(), false);
    assert.deepEqual((await page.locator('#foundList .found-row').allInnerTexts()).sort(), [
      'Battle.net\nGames\\Overwatch\n1 game',
      'GOG Galaxy\nGOG Games\n2 games',
      'Riot\na\\b\\c\\d\\Riot Games\n1 game',
      'Steam\nSteamLibrary\\steamapps\\common\n2 games',
      'Xbox\nXboxGames\n0 games',
    ]);
    assert.equal(
      await page.locator('#foundList .found-row').last().innerText(),
      'Riot\na\\b\\c\\d\\Riot Games\n1 game',
      'the deepest comes last',
    );
    await shot(page, 'scan-plan-found');
    await measureBtn(page).click();
    // Measuring a whole drive may take a while on a busy machine; the toast comes with the save.
    await page.waitForFunction(() => (window.__stored() ?? { locations: [] }).locations.length === 5, null, {
      timeout: 15000,
    });
    const total = [GOG, COMMON, DRIVE.Games, DRIVE.a.b.c.d['Riot Games'].VALORANT].reduce(
      (n, t) => n + treeSize(t).bytes,
      0,
    );
    await expectToast(page, `Added 5 locations, 6 games, ${fmtBytes(total)}.`);
    const lib = await stored(page);
    lib.locations.sort((x, y) => (x.client < y.client ? -1 : 1));
    assert.deepEqual(
      lib.locations.map((l) => [l.client, l.path, l.kind, l.rel, l.rootName, l.source, l.handleKey]),
      [
        ['battlenet', 'D:\\Games', 'game', 'Games\\Overwatch', 'd', 'browser', 'd|D:\\'],
        ['gog', 'D:\\GOG Games', 'library', 'GOG Games', 'd', 'browser', 'd|D:\\'],
        ['riot', 'D:\\a\\b\\c\\d\\Riot Games', 'library', 'a\\b\\c\\d\\Riot Games', 'd', 'browser', 'd|D:\\'],
        [
          'steam',
          'D:\\SteamLibrary\\steamapps\\common',
          'library',
          'SteamLibrary\\steamapps\\common',
          'd',
          'browser',
          'd|D:\\',
        ],
        ['xbox', 'D:\\XboxGames', 'library', 'XboxGames', 'd', 'browser', 'd|D:\\'],
      ],
    );
    assert.deepEqual(games(lib), [
      `battlenet Overwatch D:\\Games\\Overwatch ${size(DRIVE.Games.Overwatch)}`,
      `gog Broken D:\\GOG Games\\Broken ${size(GOG.Broken)}`,
      `gog The Witcher D:\\GOG Games\\Witcher ${size(GOG.Witcher)}`,
      `riot VALORANT D:\\a\\b\\c\\d\\Riot Games\\VALORANT ${size(DRIVE.a.b.c.d['Riot Games'].VALORANT)}`,
      `steam Half-Life D:\\SteamLibrary\\steamapps\\common\\hl ${size(COMMON.hl)}`,
      `steam Portal D:\\SteamLibrary\\steamapps\\common\\Portal ${size(COMMON.Portal)}`,
    ]);
    assert.ok(lib.locations.every((l) => !Number.isNaN(Date.parse(l.scannedAt))));
    assert.ok(lib.locations[1].games.every((g) => !Number.isNaN(Date.parse(g.lastModified))));
    assert.equal(
      await page.locator('#hintText').innerText(),
      "Steam's library list also names 1 other library: E:\\SteamLibrary. Scan those drives too, or run the PowerShell script to cover every drive at once.",
    );
    assert.equal(await page.locator('#progress').isVisible(), false);
    assert.equal(await page.locator('#scanBtn').isEnabled(), true);
    await page.evaluate(() => window.scrollTo(0, 0));
    await shot(page, 'scan-done-browser');
    assert.deepEqual(page.errors, []);
  });

  test('the measuring stage and log read as the scan goes', async () => {
    const page = await open();
    await pickerAnswers(page, 'd', { 'GOG Games': GOG });
    // Record what the progress block shows whenever it changes.
    await page.evaluate(() => {
      window.__seen = [];
      new MutationObserver(() =>
        window.__seen.push([
          document.getElementById('pstage').textContent,
          document.getElementById('plog').textContent,
        ]),
      ).observe(document.getElementById('progress'), { subtree: true, childList: true, characterData: true });
    });
    await page.click('#scanBtn');
    await measureBtn(page).click();
    await expectToast(page, `Added 1 location, 2 games, ${fmtBytes(treeSize(GOG).bytes)}.`);
    const seen = await page.evaluate(() => window.__seen);
    const stages = [...new Set(seen.map((x) => x[0]))];
    assert.ok(stages.includes('Looking for game libraries in "d"…'), stages.join(' | '));
    const measuring = stages.filter((x) => x.startsWith('Measuring'));
    assert.equal(measuring.length, 2);
    assert.match(measuring[0], /^Measuring GOG Galaxy · (The Witcher|Broken) {2}\(1 of 2\)$/);
    assert.match(measuring[1], /^Measuring GOG Galaxy · (The Witcher|Broken) {2}\(2 of 2\)$/);
    const log = seen
      .map((x) => x[1])
      .sort((x, y) => y.length - x.length)[0]
      .split('\n')
      .filter(Boolean)
      .sort();
    assert.deepEqual(
      log,
      [
        `${fmtBytes(treeSize(GOG.Witcher).bytes).padStart(10)}  The Witcher`,
        `${fmtBytes(treeSize(GOG.Broken).bytes).padStart(10)}  Broken`,
      ].sort(),
    );
  });
});

describe('stopping a folder scan', () => {
  test('"Stop scan" as measuring begins: nothing reaches the library, the block hides', async () => {
    const page = await open({ locations: [] });
    await pickerAnswers(page, 'd', { 'EA Games': { One: { 'a.bin': 'a' }, Two: { 'b.bin': 'b' } } });
    // Pressed from inside the page the moment the first game's stage shows, so the walk cannot
    // finish first.
    await page.evaluate(() => {
      const stageEl = document.getElementById('pstage');
      new MutationObserver((_, obs) => {
        if (!/^Measuring EA · .*\(1 of 2\)$/.test(stageEl.textContent)) return;
        obs.disconnect();
        document.getElementById('cancelBtn').click();
        window.__stageAfterStop = stageEl.textContent;
      }).observe(stageEl, { childList: true, characterData: true, subtree: true });
    });
    await page.click('#scanBtn');
    await measureBtn(page).click();
    await expectToast(page, 'Scan stopped. Nothing was changed.');
    assert.equal(await page.evaluate(() => window.__stageAfterStop), 'Stopping…');
    assert.deepEqual((await stored(page))?.locations ?? [], []);
    assert.equal(await page.locator('#progress').isVisible(), false);
    assert.equal(await page.locator('#cancelBtn').isVisible(), false);
  });
});

describe('describing a folder by hand', () => {
  test('forced manual library, then a single game with Enter; the mode choice is kept, the client is not', async () => {
    const page = await open();
    await pickerAnswers(page, 'loose', LOOSE);
    await page.click('#manualBtn');
    await page.locator('#scanDlg').waitFor();
    assert.equal(await page.locator('#scanTitle').innerText(), 'Describe this folder');
    assert.equal(
      await page.locator('#scanDesc').innerText(),
      'Tell Stowly which launcher these games belong to and whether the folder holds one game or many.',
    );
    assert.equal(await page.locator('#foundList').isVisible(), false);
    assert.equal(await page.inputValue('#manClient'), 'other');
    assert.equal(
      (await page.locator('#manClient option').allInnerTexts()).join('|'),
      'Steam|Epic Games|GOG Galaxy|Battle.net|EA|Xbox|Ubisoft|Rockstar|Riot|Amazon Games|itch.io|Heroic|Lutris|Flatpak|Other / manual',
    );
    assert.equal(await page.inputValue('#manMode'), 'library');
    await page.fill('#rootPath', '  G:\\Loose  ');
    await page.selectOption('#manClient', 'gog');
    await shot(page, 'scan-plan-manual');
    await measureBtn(page).click();
    await expectToast(page, 'Added 1 location, 2 games, 192 B.');
    let lib = await stored(page);
    assert.deepEqual(
      lib.locations.map((l) => [l.client, l.path, l.kind, l.handleKey]),
      [['gog', 'G:\\Loose', 'library', 'loose|G:\\Loose']],
    );
    assert.deepEqual(games(lib), [
      `gog Alpha G:\\Loose\\Alpha ${size(LOOSE.Alpha)}`,
      `gog Beta G:\\Loose\\Beta ${size(LOOSE.Beta)}`,
    ]);

    await page.click('#manualBtn');
    await page.locator('#scanDlg').waitFor();
    assert.equal(await page.inputValue('#manClient'), 'other', 'the client choice starts over');
    await page.selectOption('#manMode', 'game');
    await page.fill('#rootPath', 'H:\\One\\Loose');
    await page.press('#rootPath', 'Enter');
    await expectToast(page, 'Added 1 location, 1 games, 192 B.');
    lib = await stored(page);
    assert.deepEqual(
      lib.locations.slice(1).map((l) => [l.client, l.path, l.kind, l.games.map((g) => `${g.name} ${g.path}`)]),
      [['other', 'H:\\One', 'game', ['loose H:\\One\\Loose']]],
    );

    await page.click('#manualBtn');
    await page.locator('#scanDlg').waitFor();
    assert.equal(await page.inputValue('#manMode'), 'game', 'the mode choice is kept');
    await page.click('#scanCancel');
    await page.keyboard.press('Escape');
    await page.click('#scanBtn');
    await page.locator('#scanDlg').waitFor();
    assert.equal(
      await page.locator('#scanDesc').innerText(),
      'No known launcher layout was recognised under "loose". You can still add it as a library or a single game.',
    );
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('scanDlg').open);
    assert.deepEqual((await stored(page)).locations.length, 2, 'cancel and Escape change nothing');
    assert.equal(await page.locator('#progress').isVisible(), false);
  });

  test("a path the picked folder does not end is refused; a folder already held is scanned again in place, keeping the launcher's titles", async () => {
    const gogLib = {
      locations: [
        {
          id: 'G1',
          client: 'gog',
          path: 'E:\\GOG Games',
          source: 'import',
          scannedAt: '2025-01-01T00:00:00Z',
          games: [
            {
              name: "Baldur's Gate 3",
              path: 'E:\\GOG Games\\Baldurs Gate 3',
              bytes: 10,
              from: 'registry: GOG.com\\Games',
              appId: '1456460',
            },
          ],
        },
      ],
    };
    const page = await open(gogLib);
    await pickerAnswers(page, 'GOG Games', {
      'Baldurs Gate 3': { 'bg3.exe': 'xxxx' },
      'Disco Elysium': { 'de.exe': 'yy' },
    });
    const before = await stored(page);
    const describe = async (path) => {
      await page.click('#manualBtn');
      await page.locator('#scanDlg').waitFor();
      await page.fill('#rootPath', path);
      await measureBtn(page).click();
    };

    // Typed paths that would file the folder's games somewhere they are not.
    const refused = [
      ['X:\\Nope\\Games', 'The path must end with the folder you picked, "GOG Games", such as D:\\Games\\GOG Games.'],
      [
        'GOG Games',
        'That is not a full Windows path. Type it the way Explorer shows it, such as D:\\Games or \\\\server\\share\\Games.',
      ],
    ];
    for (const [path, message] of refused) {
      await describe(path);
      assert.equal(await page.locator('#rootPathErr').innerText(), message, path);
      assert.equal(await page.evaluate(() => document.getElementById('scanDlg').open), true, 'the dialog stays open');
      await page.click('#scanCancel');
    }
    assert.deepEqual(await stored(page), before);

    // The folder the library holds: asked first, a cancel changes nothing.
    await describe('e:\\gog games');
    await page.locator('#confirmDlg').waitFor();
    assert.equal(
      await page.locator('#confirmTitle').innerText(),
      'Already in your library as GOG Galaxy — scan it again?',
    );
    assert.equal(await page.locator('#confirmOk').innerText(), 'Scan again');
    await page.click('#confirmDlg button[value="cancel"]');
    await page.waitForFunction(() => !document.getElementById('confirmDlg').open);
    assert.deepEqual(await stored(page), before);

    await describe('e:\\gog games');
    await page.click('#confirmOk');
    await expectToast(page, 'Added 1 location, 2 games, 6.00 B.');
    const after = (await stored(page)).locations;
    assert.deepEqual(
      after.map((l) => [l.client, l.path, l.games.map((g) => [g.name, g.bytes, g.appId ?? null]).sort()]),
      [
        [
          'gog',
          'e:\\gog games',
          [
            ["Baldur's Gate 3", 4, '1456460'],
            ['Disco Elysium', 2, null],
          ],
        ],
      ],
    );
    assert.deepEqual(page.errors, []);
  });

  test('picker failures: a cancel is silent, a system folder and other errors are explained', async () => {
    const page = await open();
    const table = [
      [{ name: 'AbortError', message: 'The user aborted a request.' }, ''],
      [
        { name: 'SecurityError', message: 'Refused.' },
        'The browser refuses that folder (system folder). Pick a sub-folder or use the PowerShell script.',
      ],
      [
        { name: 'NotAllowedError', message: 'It contains system files.' },
        'The browser refuses that folder (system folder). Pick a sub-folder or use the PowerShell script.',
      ],
      [{ name: 'NotFoundError', message: 'Gone away.' }, 'Could not open folder: Gone away.'],
    ];
    for (const [error, text] of table) {
      await page.evaluate(() => {
        document.getElementById('toast').textContent = '';
      });
      await pickerAnswers(page, 'x', {}, error);
      await page.click('#scanBtn');
      await page.waitForTimeout(100);
      assert.equal(await page.locator('#toast').textContent(), text, error.name);
      assert.equal(await page.locator('#scanDlg').isVisible(), false);
    }
  });
});

describe('location cards', () => {
  const lib = () => ({
    locations: [
      {
        id: 'L1',
        client: 'gog',
        path: 'D:\\Games',
        source: 'browser',
        scannedAt: '2025-01-01T00:00:00Z',
        handleKey: 'missing|D:\\Games',
        games: [
          { name: 'Foo', path: 'D:\\Games\\Foo', bytes: 10 },
          { name: 'Bar', path: 'C:\\Bar', bytes: 5 },
        ],
      },
      {
        id: 'L2',
        client: 'steam',
        path: 'E:\\S',
        source: 'import',
        scannedAt: '2025-01-01T00:00:00Z',
        games: [{ name: 'S', path: 'E:\\S\\S', bytes: 1 }],
      },
    ],
  });

  test('editing the path moves the games inside it; remove asks first', async () => {
    const page = await open(lib());
    await page.fill('.loc[data-loc="L1"] input.path', 'E:\\Games');
    await page.press('.loc[data-loc="L1"] input.path', 'Tab');
    await expectToast(page, 'Path updated.');
    const l1 = (await stored(page)).locations[0];
    assert.deepEqual([l1.path, ...l1.games.map((g) => g.path)], ['E:\\Games', 'E:\\Games\\Foo', 'C:\\Bar']);

    await page.click('.loc[data-loc="L2"] [data-act="remove"]');
    assert.equal(await page.locator('#confirmTitle').innerText(), 'Remove this location?');
    assert.equal(
      await page.locator('#confirmText').innerText(),
      'Steam at E:\\S (1 games) will be removed from the dashboard. Files on disk are not affected.',
    );
    assert.equal(await page.locator('#confirmOk').innerText(), 'Remove');
    await page.keyboard.press('Escape');
    assert.equal((await stored(page)).locations.length, 2);
    await page.click('.loc[data-loc="L2"] [data-act="remove"]');
    await page.click('#confirmOk');
    await page.waitForFunction(() => window.__stored().locations.length === 1);
    assert.equal(await page.locator('.loc[data-loc="L2"]').count(), 0);
  });

  test('a typed path is checked: a stray character never counts games twice, a clash or a bad shape is refused, a move undone', async () => {
    const page = await open(lib());
    const field = (id) => `.loc[data-loc="${id}"] input.path`;
    const type = async (id, text) => {
      await page.fill(field(id), text);
      await page.press(field(id), 'Tab');
    };
    const paths = async () => (await stored(page)).locations.map((l) => [l.client, l.path, l.games.map((g) => g.path)]);
    const before = await paths();

    // Refused texts leave the library and the field as they were, and say why.
    const refused = [
      [
        'Games',
        'That is not a full Windows path. Type it the way Explorer shows it, such as D:\\Games or \\\\server\\share\\Games.',
      ],
      [
        'D:\\Games\\Why?',
        'That is not a full Windows path. Type it the way Explorer shows it, such as D:\\Games or \\\\server\\share\\Games.',
      ],
      [
        'e:\\s\\',
        'E:\\S is already in your library as Steam: both locations would count the same games. The path was not changed.',
      ],
    ];
    for (const [text, message] of refused) {
      await type('L1', text);
      await expectToast(page, message);
      assert.equal(await page.inputValue(field('L1')), 'D:\\Games', text);
      assert.deepEqual(await paths(), before, text);
    }

    // One stray character on the imported Steam folder, then the next import of the same report.
    await type('L2', 'E:\\Sx');
    await expectToast(page, 'Path updated.');
    // The card is drawn again once the focus has left the field: wait for that drawing.
    await page.waitForFunction(
      () => document.querySelector('.loc[data-loc="L2"] .lmoved')?.textContent === 'Moved from E:\\S Undo',
    );
    await importByInput(
      page,
      JSON.stringify({
        locations: [{ client: 'steam', path: 'E:\\S', games: [{ name: 'S', path: 'E:\\S\\S', bytes: 1 }] }],
      }),
    );
    await expectToast(page, 'Imported 1 locations, 1 games.');
    assert.deepEqual(await paths(), [before[0], ['steam', 'E:\\S', ['E:\\S\\S']]]);

    // A deliberate move, undone from its card.
    await type('L1', 'F:\\Games');
    await expectToast(page, 'Path updated.');
    assert.deepEqual((await paths())[0], ['gog', 'F:\\Games', ['F:\\Games\\Foo', 'C:\\Bar']]);
    await page.waitForFunction(
      () => document.querySelector('.loc[data-loc="L1"] .lmoved')?.textContent === 'Moved from D:\\Games Undo',
    );
    await page.click('.loc[data-loc="L1"] [data-act="undo"]');
    await expectToast(page, 'Move undone.');
    assert.deepEqual((await paths())[0], before[0]);
    assert.equal(await page.locator('.loc[data-loc="L1"] .lmoved').count(), 0);
    assert.equal(await page.inputValue(field('L1')), 'D:\\Games');
    assert.deepEqual(page.errors, []);
  });

  test('a folder gone while scanning is named and keeps its game; a rescan of a gone folder changes nothing', async () => {
    const page = await open();
    await pickerAnswers(page, 'd', { 'EA Games': { Sims: { 's.exe': 'sss' }, Bf: { 'b.exe': 'bbbb' } } });
    await page.click('#scanBtn');
    await measureBtn(page).click();
    await expectToast(page, 'Added 1 location, 2 games, 7.00 B.');
    const first = (await stored(page)).locations[0];
    const drop = (path) =>
      page.evaluate(async (names) => {
        let dir = await navigator.storage.getDirectory();
        for (const n of names.slice(0, -1)) dir = await dir.getDirectoryHandle(n);
        await dir.removeEntry(names.at(-1), { recursive: true });
      }, path);

    // One game's folder goes away while the plan dialog is open.
    await page.click(`.loc[data-loc="${first.id}"] [data-act="rescan"]`);
    await page.locator('#scanDlg').waitFor();
    await drop(['d', 'EA Games', 'Bf']);
    await measureBtn(page).click();
    await expectToast(page, 'Added 1 location, 2 games, 3.00 B; 1 folder could not be read: D:\\EA Games\\Bf');
    const second = (await stored(page)).locations;
    assert.deepEqual(
      second.map((l) => l.games.map((g) => `${g.path} ${g.bytes}`).sort()),
      [['D:\\EA Games\\Bf 4', 'D:\\EA Games\\Sims 3']],
      'the game that could not be read keeps what was known of it',
    );

    // The whole folder is gone: the rescan ends before its dialog, and nothing changes.
    await drop(['d']);
    await page.click(`.loc[data-loc="${second[0].id}"] [data-act="rescan"]`);
    await page.waitForFunction(() => document.getElementById('toast').textContent.startsWith('Could not read'));
    assert.match(await page.locator('#toast').textContent(), /^Could not read d: \S/);
    assert.equal(await page.evaluate(() => document.getElementById('scanDlg').open), false);
    assert.deepEqual((await stored(page)).locations, second);
    assert.deepEqual(page.errors, []);
  });

  test('rescan uses the stored handle and replaces the location by id; without one it asks for the folder', async () => {
    const page = await open();
    await pickerAnswers(page, 'd', { 'EA Games': { Sims: { 's.exe': 'sss' } } });
    await page.click('#scanBtn');
    await measureBtn(page).click();
    await expectToast(page, 'Added 1 location, 1 games, 3.00 B.');
    const first = (await stored(page)).locations[0];
    assert.equal(await page.evaluate(() => window.__picks), 1);

    // The folder gained a game; the rescan is measured into a path the user changes.
    await page.evaluate(async () => {
      const ea = await (await (await navigator.storage.getDirectory()).getDirectoryHandle('d')).getDirectoryHandle(
        'EA Games',
      );
      const w = await (
        await (await ea.getDirectoryHandle('Bf', { create: true })).getFileHandle('b.exe', { create: true })
      ).createWritable();
      await w.write('bbbb');
      await w.close();
    });
    await page.click(`.loc[data-loc="${first.id}"] [data-act="rescan"]`);
    await page.locator('#scanDlg').waitFor();
    await page.fill('#rootPath', 'X:\\d');
    await measureBtn(page).click();
    await expectToast(page, 'Added 1 location, 2 games, 7.00 B.');
    assert.equal(await page.evaluate(() => window.__picks), 1, 'no picker: the stored handle was used');
    const after1 = (await stored(page)).locations;
    assert.deepEqual(
      after1.map((l) => [l.path, l.games.length, l.handleKey]),
      [['X:\\d\\EA Games', 2, 'd|X:\\d']],
    );
    assert.notEqual(after1[0].id, first.id);

    // A location whose handle is gone: the user is asked for the folder again.
    await page.evaluate(() => indexedDB.deleteDatabase('stowly'));
    await page.click(`.loc[data-loc="${after1[0].id}"] [data-act="rescan"]`);
    await expectToast(page, 'Pick the folder again to rescan it.');
    await page.locator('#scanDlg').waitFor();
    assert.equal(await page.evaluate(() => window.__picks), 2);
    await page.keyboard.press('Escape');
  });
});
