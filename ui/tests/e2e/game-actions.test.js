// Starting and uninstalling games and the information dialog, inside the desktop host, with the
// page's clock under the test's control so launcher waits take no real time.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { expectToast, openBrowser, openStopped, stored } from './harness.js';
import { desktopHost, hostCalls } from './desktop-host.js';
import { desktopLibrary, KEYS } from '../fixtures/desktop-library.mjs';

let b;
before(async () => {
  b = await openBrowser();
});
after(() => b?.close());

const T0 = Date.UTC(2025, 5, 1);

// The page's time moves only when a test says so.
const open = async ({ answers, library = desktopLibrary() } = {}) =>
  openStopped(await b.context(), b.url, { host: desktopHost({ answers }), library, time: T0 });

const rowButton = (page, name, act) => page.locator(`#tbody tr:has(.gname:text-is("${name}")) [data-act="${act}"]`);
const launches = async (page) => (await hostCalls(page, 'launch_game')).map((c) => c.args.spec);
const polls = async (page) => (await hostCalls(page, 'process_running')).length;

describe('starting a game', () => {
  test('Steam: no launcher wait, one toast, the record sent with null args and cwd', async () => {
    const page = await open();
    await rowButton(page, 'Orbit Racer 2', 'play').click();
    await expectToast(page, 'Starting Orbit Racer 2…');
    assert.deepEqual(await launches(page), [{ kind: 'uri', target: 'steam://rungameid/1002', args: null, cwd: null }]);
    assert.equal(await polls(page), 0);
  });

  test('Epic with the launcher closed: opening URI, polls 2 s apart, 12 s settle, then the game URI', async () => {
    const page = await open({ answers: { process_running: { seq: [false, false, false, true] } } });
    await rowButton(page, 'Lantern Keep', 'play').click();
    await expectToast(page, 'Starting Epic Games Launcher first…');
    assert.deepEqual((await hostCalls(page, 'process_running'))[0].args, { names: ['EpicGamesLauncher'] });
    assert.deepEqual(await launches(page), [{ kind: 'uri', target: 'com.epicgames.launcher://' }]);
    await page.clock.runFor(1900);
    assert.equal(await polls(page), 1, 'no check before 2 s');
    await page.clock.runFor(4200);
    assert.equal(await polls(page), 4, 'the third check finds the launcher');
    await page.clock.runFor(11000);
    assert.equal((await launches(page)).length, 1, 'nothing sent while the launcher settles');
    await page.clock.runFor(1200);
    await expectToast(page, 'Starting Lantern Keep…');
    assert.deepEqual((await launches(page))[1], {
      kind: 'uri',
      target: 'com.epicgames.launcher://apps/lantern?action=launch',
      args: null,
      cwd: 'C:\\Program Files\\Epic Games\\LanternKeep\\bin',
    });
    assert.equal(await polls(page), 4);
  });

  test('Epic launcher never coming up: 30 checks, "did not start", no game URI', async () => {
    const page = await open({ answers: { process_running: false } });
    await rowButton(page, 'Lantern Keep', 'play').click();
    await expectToast(page, 'Starting Epic Games Launcher first…');
    await page.clock.runFor(59000);
    assert.equal(await polls(page), 1 + 29);
    await page.clock.runFor(1500);
    await expectToast(page, 'Epic Games Launcher did not start.');
    assert.equal(await polls(page), 1 + 30);
    assert.deepEqual(await launches(page), [{ kind: 'uri', target: 'com.epicgames.launcher://' }]);
  });

  test('a failing process check counts as running', async () => {
    const page = await open({ answers: { process_running: { reject: 'could not start PowerShell: x' } } });
    await rowButton(page, 'Lantern Keep', 'play').click();
    await expectToast(page, 'Starting Lantern Keep…');
    assert.equal((await launches(page))[0].target, 'com.epicgames.launcher://apps/lantern?action=launch');
  });

  test("a refused URI falls back to the executable in the record's folder; without one the launch fails with a toast", async () => {
    const refuse = { reject: 'refusing a URI with quotes or line breaks' };
    const page = await open({ answers: { process_running: true, launch_game: { seq: [refuse, 'Started'] } } });
    await rowButton(page, 'Lantern Keep', 'play').click();
    await page.waitForFunction(() => window.__hostCalls.filter((c) => c.name === 'launch_game').length === 2);
    assert.deepEqual((await launches(page))[1], {
      kind: 'exe',
      target: 'C:\\Program Files\\Epic Games\\LanternKeep\\Keep.exe',
      args: null,
      cwd: 'C:\\Program Files\\Epic Games\\LanternKeep\\bin',
    });
    await expectToast(page, 'Starting Lantern Keep…');

    const noExe = desktopLibrary({}, (g, c) => (c === 'epic' ? { ...g, launch: { ...g.launch, exe: null } } : g));
    const page2 = await open({ answers: { process_running: true, launch_game: refuse }, library: noExe });
    await rowButton(page2, 'Lantern Keep', 'play').click();
    await expectToast(
      page2,
      'Lantern Keep could not be started through Epic Games. refusing a URI with quotes or line breaks',
    );
    assert.equal((await launches(page2)).length, 1);
  });

  test('a launcher that cannot be opened fails the launch over to the executable at once', async () => {
    const page = await open({
      answers: {
        process_running: false,
        launch_game: { seq: [{ reject: 'The system cannot find the file specified.' }, 'Started'] },
      },
    });
    await rowButton(page, 'Lantern Keep', 'play').click();
    await page.waitForFunction(() => window.__hostCalls.filter((c) => c.name === 'launch_game').length === 2);
    assert.deepEqual(
      (await launches(page)).map((l) => [l.kind, l.target]),
      [
        ['uri', 'com.epicgames.launcher://'],
        ['exe', 'C:\\Program Files\\Epic Games\\LanternKeep\\Keep.exe'],
      ],
    );
    assert.equal(await polls(page), 1, 'no waiting for a launcher that was never opened');
  });

  test('no launch record: a message and nothing sent to the host', async () => {
    const page = await open();
    await rowButton(page, 'Arena Tactics', 'play').click();
    await expectToast(page, 'Riot did not tell Stowly how to start Arena Tactics.');
    assert.deepEqual(await launches(page), []);
  });

  test('a stored override takes precedence; an executable starts without asking for its launcher', async () => {
    const library = desktopLibrary({
      launchOverride: { [KEYS.lantern]: { kind: 'exe', target: 'D:\\Keep\\keep.exe', args: '-windowed', cwd: '' } },
    });
    const page = await open({ library, answers: { process_running: false } });
    await rowButton(page, 'Lantern Keep', 'play').click();
    await expectToast(page, 'Starting Lantern Keep…');
    assert.deepEqual(await launches(page), [
      { kind: 'exe', target: 'D:\\Keep\\keep.exe', args: '-windowed', cwd: null },
    ]);
    assert.equal(await polls(page), 0);
  });
});

describe('uninstalling', () => {
  const GB = 1024 ** 3;
  const withUninstall = (uninstall, bytes = 8 * GB) =>
    desktopLibrary({}, (g, c) => (c === 'riot' ? { ...g, uninstall, bytes } : g));
  const dialog = async (page) => ({
    title: await page.locator('#confirmTitle').textContent(),
    text: await page.locator('#confirmText').textContent(),
    ok: await page.locator('#confirmOk').textContent(),
  });
  const TAIL = ' Files on disk are removed by the uninstaller, not by Stowly.';
  const cases = [
    [
      'uri',
      { kind: 'uri', target: 'riotclient://uninstall/arena' },
      8 * GB,
      'Riot will take over and ask you to confirm. It uses 8.00 GB.' + TAIL,
    ],
    [
      'appx',
      { kind: 'appx', target: 'Arena.Tactics_1.0_x64__abc' },
      8 * GB,
      'The package is removed right away by Windows. This cannot be undone from here. It uses 8.00 GB.' + TAIL,
    ],
    [
      'cmd, zero size',
      { kind: 'cmd', target: '"C:\\Riot Games\\Arena Tactics\\unins000.exe" /SILENT' },
      0,
      "The game's own uninstaller starts; it may ask for administrator rights." + TAIL,
    ],
  ];
  for (const [label, uninstall, bytes, text] of cases) {
    test(`${label}: worded confirmation, then the host call and its success toast`, async () => {
      const page = await open({
        answers: { uninstall_game: 'Handed to the launcher' },
        library: withUninstall(uninstall, bytes),
      });
      await rowButton(page, 'Arena Tactics', 'uninstall').click();
      assert.deepEqual(await dialog(page), { title: 'Uninstall Arena Tactics?', text, ok: 'Uninstall' });
      await page.click('#confirmOk');
      await expectToast(page, 'Handed to the launcher. The list refreshes on the next check.');
      assert.deepEqual(
        (await hostCalls(page, 'uninstall_game')).map((c) => c.args),
        [{ spec: { ...uninstall, args: null, cwd: null } }],
      );
    });
  }

  test('a game added from a folder is not promised a refresh the full scan never makes', async () => {
    const lib = withUninstall({ kind: 'cmd', target: 'C:\\Riot Games\\Arena Tactics\\unins000.exe' });
    for (const l of lib.locations) if (l.client === 'riot') l.source = 'browser';
    const page = await open({ answers: { uninstall_game: 'Uninstaller started' }, library: lib });
    await rowButton(page, 'Arena Tactics', 'uninstall').click();
    await page.click('#confirmOk');
    await expectToast(
      page,
      'Uninstaller started. Scan its folder again once the uninstaller is done to update the list.',
    );
  });

  test('cancelled: no host call; a failing call shows its reason', async () => {
    const uninstall = { kind: 'cmd', target: 'C:\\gone\\unins000.exe' };
    const page = await open({
      answers: { uninstall_game: { reject: 'C:\\gone\\unins000.exe does not exist' } },
      library: withUninstall(uninstall),
    });
    await rowButton(page, 'Arena Tactics', 'uninstall').click();
    await page.keyboard.press('Escape');
    await page.waitForTimeout(50);
    assert.deepEqual(await hostCalls(page, 'uninstall_game'), []);
    await rowButton(page, 'Arena Tactics', 'uninstall').click();
    await page.click('#confirmOk');
    await expectToast(page, 'Uninstall failed: C:\\gone\\unins000.exe does not exist');
  });

  test('a hint shows its sentence and never calls the host', async () => {
    const page = await open({
      library: withUninstall({ kind: 'hint', target: "Remove it from the Riot Client's settings." }),
    });
    await rowButton(page, 'Arena Tactics', 'uninstall').click();
    assert.deepEqual(await dialog(page), {
      title: 'Uninstall Arena Tactics',
      text: "Remove it from the Riot Client's settings.",
      ok: 'OK',
    });
    await page.click('#confirmOk');
    await page.waitForTimeout(50);
    assert.deepEqual(await hostCalls(page, 'uninstall_game'), []);
    assert.deepEqual(await launches(page), []);
  });

  test('no uninstall record: Apps & features is offered and opened; zero size has no size sentence', async () => {
    const page = await open({ library: withUninstall(null, 0) });
    await rowButton(page, 'Arena Tactics', 'uninstall').click();
    assert.deepEqual(await dialog(page), {
      title: 'Uninstall Arena Tactics?',
      text: 'No uninstall command is registered for this game. Windows "Apps & features" can be opened to look for it there.',
      ok: 'Open Apps & features',
    });
    await page.click('#confirmOk');
    await page.waitForFunction(() => window.__hostCalls.some((c) => c.name === 'launch_game'));
    assert.deepEqual(await launches(page), [{ kind: 'uri', target: 'ms-settings:appsfeatures' }]);
    assert.deepEqual(await hostCalls(page, 'uninstall_game'), []);
  });
});

describe('the information dialog', () => {
  const found = (score) => ({
    source: 'steam',
    steamAppId: '1002',
    url: 'https://store.steampowered.com/app/1002/',
    name: 'Orbit Racer II',
    genres: ['Racing'],
    tags: Array.from({ length: 12 }, (_, i) => `Tag ${i}`),
    developers: ['Orbit Works', 'Second Studio'],
    publishers: ['Orb Pub'],
    released: 'Mar 3, 2021',
    short: 'Fast racing in orbit.',
    header: null,
    score,
    fetchedAt: '2025-06-01T10:00:00Z',
  });

  test('without information, with a "none" record and with a found record', async () => {
    const library = desktopLibrary({
      meta: {
        [KEYS.orbit10]: { source: 'none', name: 'Orbit Racer 10', genres: [], fetchedAt: 'x' },
        [KEYS.orbit2]: found(80),
      },
    });
    const page = await open({ library });
    const body = () => page.locator('#infoDlg .ibody').innerText();
    const buttons = () => page.locator('#infoDlg .ifoot button').allInnerTexts();

    await rowButton(page, 'Arena Tactics', 'info').click();
    assert.match(await body(), /^Game info will appear here when it is available\.\n+C:\\Riot Games\\Arena Tactics$/);
    assert.deepEqual(await buttons(), ['Play', 'Add to shelf', 'Open folder', 'Uninstall']);
    assert.equal(await page.locator('#infoDlg .isrc').count(), 0);
    assert.equal(await page.locator('#infoDlg h2').innerText(), 'Arena Tactics');
    await page.keyboard.press('Escape');

    await rowButton(page, 'Orbit Racer 10', 'info').click();
    assert.match(await body(), /^No public record was found for this game under this name\./);
    assert.deepEqual(await buttons(), ['Play', 'Add to shelf', 'Open folder', 'Uninstall']);
    await page.click('#infoDlg [data-act="close"]');
    assert.equal(await page.locator('#infoDlg').isVisible(), false);

    await rowButton(page, 'Orbit Racer 2', 'info').click();
    assert.equal(await page.locator('#infoDlg h2').innerText(), 'Orbit Racer II');
    assert.deepEqual(await buttons(), ['Play', 'Add to shelf', 'Open folder', 'Store page', 'Uninstall']);
    assert.match(await page.locator('#infoDlg .isrc').innerText(), /^Steam · .*2025/);
    assert.deepEqual(await page.locator('#infoDlg .fact').allInnerTexts(), [
      'DEVELOPER\nOrbit Works, Second Studio',
      'PUBLISHER\nOrb Pub',
      'RELEASED\nMar 3, 2021',
    ]);
    assert.equal(await page.locator('#infoDlg .chip.plain').count(), 10);
    assert.match(await page.locator('#infoDlg .irow').innerText(), /Steam\s+50\.0 GB\s+D:\s+1,200 files\s+80/);
    // Store page opens the record's address and leaves the dialog open.
    await page.click('#infoDlg [data-act="store"]');
    await page.waitForFunction(() => window.__hostCalls.some((c) => c.name === 'launch_game'));
    assert.deepEqual(await launches(page), [{ kind: 'uri', target: 'https://store.steampowered.com/app/1002/' }]);
    assert.equal(await page.locator('#infoDlg').isVisible(), true);
    // A click on the backdrop closes it.
    await page.mouse.click(5, 5);
    assert.equal(await page.locator('#infoDlg').isVisible(), false);
  });

  test('score badge colours at 49, 74 and 75; Play and Uninstall close the dialog and act', async () => {
    for (const [score, tone] of [
      [49, '--bad'],
      [74, '--warn'],
      [75, '--good'],
    ]) {
      const page = await open({ library: desktopLibrary({ meta: { [KEYS.orbit2]: found(score) } }) });
      await rowButton(page, 'Orbit Racer 2', 'info').click();
      const colours = await page.evaluate((v) => {
        const probe = document.createElement('i');
        probe.style.color = `var(${v})`;
        document.body.append(probe);
        return [
          getComputedStyle(document.querySelector('#infoDlg .score')).backgroundColor,
          getComputedStyle(probe).color,
        ];
      }, tone);
      assert.equal(colours[0], colours[1], `${score} on ${tone}`);
      assert.equal(await page.locator('#infoDlg .score').getAttribute('title'), 'Metacritic');
      if (score === 75) {
        await page.click('#infoDlg [data-act="play"]');
        await expectToast(page, 'Starting Orbit Racer 2…');
        assert.equal(await page.locator('#infoDlg').isVisible(), false);
        await rowButton(page, 'Orbit Racer 2', 'info').click();
        await page.click('#infoDlg [data-act="uninstall"]');
        assert.equal(await page.locator('#confirmDlg').isVisible(), true);
        assert.equal(await page.locator('#infoDlg').isVisible(), false);
      }
    }
  });

  test('the folder, the shelf and the last time played, from the dialog', async () => {
    const played = desktopLibrary({}, (g) =>
      g.name === 'Orbit Racer 2' ? { ...g, lastPlayed: '2025-03-01T10:00:00.0000000Z' } : g,
    );
    const page = await open({
      library: played,
      answers: {
        open_folder: { seq: [null, { reject: 'D:\\SteamLibrary\\steamapps\\common\\Orbit Racer 2: not a folder' }] },
      },
    });
    await rowButton(page, 'Orbit Racer 2', 'info').click();
    assert.match(await page.locator('#infoDlg .irow').innerText(), /Last played Mar 1, 2025/);
    await page.click('#infoDlg [data-act="folder"]');
    await page.waitForFunction(() => window.__hostCalls.some((c) => c.name === 'open_folder'));
    assert.deepEqual(
      (await hostCalls(page, 'open_folder')).map((c) => c.args),
      [{ path: 'D:\\SteamLibrary\\steamapps\\common\\Orbit Racer 2' }],
    );
    assert.equal(await page.locator('#infoDlg').isVisible(), true, 'the dialog stays open');
    // The host's refusal is what the user reads.
    await page.click('#infoDlg [data-act="folder"]');
    await expectToast(page, 'D:\\SteamLibrary\\steamapps\\common\\Orbit Racer 2: not a folder');

    // The shelf button toggles, keeps the keyboard on itself, and the table follows.
    await page.click('#infoDlg [data-act="shelf"]');
    assert.equal(await page.locator('#infoDlg [data-act="shelf"]').innerText(), 'Remove from shelf');
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.act), 'shelf');
    assert.deepEqual((await stored(page)).shelf, [KEYS.orbit2]);
    assert.equal(await rowButton(page, 'Orbit Racer 2', 'shelf').textContent(), 'On shelf');
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('#infoDlg [data-act="shelf"]').innerText(), 'Add to shelf');
    assert.deepEqual((await stored(page)).shelf, []);

    // Without a date the line says nothing of it.
    await page.keyboard.press('Escape');
    await rowButton(page, 'Orbit Racer 10', 'info').click();
    assert.doesNotMatch(await page.locator('#infoDlg .irow').innerText(), /Last played/);
  });

  test('a click on a row opens its details; its own buttons keep their actions', async () => {
    const page = await open();
    const row = page.locator('#tbody tr:has(.gname:text-is("Lantern Keep"))');
    await row.locator('td').nth(2).click();
    assert.equal(await page.locator('#infoDlg h2').innerText(), 'Lantern Keep');
    await page.keyboard.press('Escape');
    await row.locator('[data-act="shelf"]').click();
    assert.equal(await page.locator('#infoDlg').isVisible(), false, 'the shelf button only toggles the shelf');
    assert.deepEqual((await stored(page)).shelf, [KEYS.lantern]);
    await row.locator('.gname').click();
    assert.equal(await page.locator('#infoDlg h2').innerText(), 'Lantern Keep');
  });

  test('a stored address that is not a web page is never offered to the shell', async () => {
    const library = desktopLibrary({
      meta: { [KEYS.orbit2]: { ...found(60), url: 'file:///C:/Windows/System32/calc.exe' } },
    });
    const page = await open({ library });
    await rowButton(page, 'Orbit Racer 2', 'info').click();
    assert.equal(await page.locator('#infoDlg [data-act="store"]').count(), 0);
  });
});
