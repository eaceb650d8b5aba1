// The sample Linux home in the real application: the host's native scan reads a generated
// Steam Deck (STOWLY_SCAN_ROOT) and the real page shows and acts on what it found. The test
// builds its own sample inside its own home, so a folder moved to the trash is the test's own
// and the trash (the home's) sits on the same file system; a stand-in flatpak records what the
// host hands it.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { access, readFile, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { newHome, startApp, waitForRecord } from './driver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const MAKE_SAMPLE = join(root, 'sample-home/make-sample-home.mjs');
const CARD_UUID = '6a7f3c2e-91b4-4d0a-8e55-2f1c0b9d7e43';
const FLATPAK_ID = 'net.supertuxkart.SuperTuxKart';

let app;
let home;
let sample;
let record;

// A path of the machine as the report spells it: the same path inside the sample.
const at = (machinePath) => join(sample, machinePath);
const STEAM = () => at('/home/deck/.local/share/Steam/steamapps');
const CARD = () => at(`/run/media/deck/${CARD_UUID}`);
const exists = (path) => access(path).then(() => true, () => false);

const makeSample = (...flags) => new Promise((done, fail) => {
  execFile(process.execPath, [MAKE_SAMPLE, sample, ...flags], (e, _out, err) => (e ? fail(new Error(`${e.message}\n${err}`)) : done()));
});

before(async () => {
  home = await newHome();
  sample = join(home, 'deck');
  record = join(home, 'calls.txt');
  await writeFile(record, '');
  await makeSample();
  // The native scan is the Linux default; nothing of the runner's own environment may turn it
  // to PowerShell or to another home.
  delete process.env.STOWLY_SCAN;
  delete process.env.STOWLY_SCAN_HOME;
  app = await startApp({
    home,
    path: join(here, 'stand-ins/recording'),
    env: { STOWLY_SCAN_ROOT: sample, STOWLY_TEST_RECORD: record, STOWLY_LOG_CALLS: '1' },
    ready: false,
  });
});
after(async () => { await app?.close(); });

// Once the scan's report is stored its games are in the table; rows with a Play button are the
// report's (the games a running scan announces have none).
const tableRows = async () => {
  await app.waitFor(() => (JSON.parse(localStorage.getItem('stowly.v2.locations') ?? '{}').locations ?? []).some((l) => l.scannedAt) &&
    document.querySelector('#tbody [data-act="play"]'), { timeout: 120000, what: 'the sample games in the table' });
  return app.exec(() => [...document.querySelectorAll('#tbody tr:not(.none)')].map((tr) => ({
    name: tr.querySelector('.gname')?.textContent ?? '',
    launcher: tr.children[1]?.textContent ?? '',
    drive: tr.children[2]?.textContent ?? '',
    path: tr.querySelector('.gpath')?.textContent ?? '',
  })));
};

const scannedAt = () => app.exec(() => JSON.parse(localStorage.getItem('stowly.v2.locations') ?? '{}').locations?.map((l) => l.scannedAt).sort().at(-1) ?? null);

async function checkNow() {
  const before = await scannedAt();
  await app.click('#settingsBtn');
  await app.click('#settingsDlg [data-act="check"]');
  await app.waitFor((t) => {
    const now = JSON.parse(localStorage.getItem('stowly.v2.locations') ?? '{}').locations?.map((l) => l.scannedAt).sort().at(-1);
    return now && now !== t;
  }, { args: [before], timeout: 120000, what: 'the rescan' });
  await app.exec(() => document.getElementById('settingsDlg').close());
}

test('every launcher of the sample home shows its games under its own name, and only the sample is read', async () => {
  const rows = await tableRows();
  const cases = [
    ['Stardew Valley', 'Steam', () => `${STEAM()}/common/Stardew Valley`],
    ['Hades', 'Steam', () => `${STEAM()}/common/Hades`],
    ['Counter-Strike 2', 'Steam', () => `${CARD()}/steamapps/common/Counter-Strike Global Offensive`],
    ['ELDEN RING', 'Steam', () => `${CARD()}/steamapps/common/ELDEN RING`],
    ['Hollow Knight', 'Steam', () => `${CARD()}/steamapps/common/Hollow Knight`],
    ['Cave Story', 'Steam', () => at('/home/deck/Games/Cave Story')],
    ['Alan Wake 2', 'Heroic', () => at('/home/deck/Games/Heroic/AlanWake2')],
    ['Disco Elysium', 'Heroic', () => at('/home/deck/Games/Heroic/Disco Elysium')],
    ['Tchia', 'Heroic', () => at('/home/deck/Games/Heroic/Tchia')],
    ['Diablo II', 'Lutris', () => at('/home/deck/Games/diablo-ii')],
    ['Baba Is You', 'itch.io', () => at('/home/deck/.config/itch/apps/Baba Is You')],
    ['Celeste', 'GOG Galaxy', () => at('/home/deck/GOG Games/Celeste')],
  ];
  for (const [name, launcher, path] of cases) {
    const found = rows.filter((r) => r.name === name);
    assert.deepEqual(found.map((r) => [r.launcher, r.path]), [[launcher, path()]], `${name} once, by ${launcher}`);
  }
  // A Flatpak game is its deployed app, without the runtime it shares.
  const flatpak = rows.filter((r) => r.launcher === 'Flatpak');
  assert.deepEqual(flatpak.map((r) => r.name), ['SuperTuxKart']);
  assert.ok(flatpak[0].path.startsWith(at(`/home/deck/.local/share/flatpak/app/${FLATPAK_ID}`)), flatpak[0].path);

  const names = rows.map((r) => r.name);
  for (const absent of ['Proton 9.0', 'GE-Proton9-20', 'VLC media player', 'StarCraft', 'Cyberpunk 2077']) {
    assert.equal(names.includes(absent), false, `${absent} is not an installed game`);
  }
  const outside = rows.filter((r) => !r.path.startsWith(`${sample}/`));
  assert.deepEqual(outside, [], 'every game lies inside the sample');
});

test("a card game's Proton prefix and shader cache count on the internal drive", async () => {
  const rows = await tableRows();
  assert.equal(rows.find((r) => r.name === 'ELDEN RING').drive, `${CARD_UUID} (removable)`);

  // The internal drive's filter keeps the card game, by what it keeps there.
  const homeChip = `#driveFilters .chip[data-d="${at('/home')}"]`;
  await app.click(homeChip);
  await app.waitFor(() => document.querySelectorAll('#byDrive .bname').length === 1, { what: 'the internal drive alone' });
  const kept = await app.exec(() => [...document.querySelectorAll('#tbody .gname')].map((n) => n.textContent));
  assert.ok(kept.includes('ELDEN RING'), `the card game stays under the internal drive: ${kept}`);
  assert.deepEqual(await app.exec(() => [...document.querySelectorAll('#byDrive .bname')].map((n) => n.textContent)), ['home']);
  await app.click(homeChip);

  await app.exec(() => [...document.querySelectorAll('#tbody .gname')].find((n) => n.textContent === 'ELDEN RING').setAttribute('data-pick', ''));
  await app.click('#tbody .gname[data-pick]');
  const print = await app.waitFor(() => document.getElementById('infoDlg')?.open && document.querySelector('#infoDlg .iprint')?.textContent,
    { what: "the detail dialog's footprint" });
  assert.match(print, /^Proton prefix \d[\d.]* [KM]B on home, shader cache \d[\d.]* [KM]B on home$/);
  await app.exec(() => document.getElementById('infoDlg').close());

  // The stored library keeps the entries where they really lie.
  const parts = await app.exec(() => {
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (!key.startsWith('stowly.v2.games.')) continue;
      const g = JSON.parse(localStorage.getItem(key)).find((x) => x.name === 'ELDEN RING');
      if (g) return (g.footprint ?? []).map((p) => [p.kind, p.path]);
    }
    return null;
  });
  assert.deepEqual(parts, [
    ['protonPrefix', `${STEAM()}/compatdata/1245620`],
    ['shaderCache', `${STEAM()}/shadercache/1245620`],
  ]);
});

test('Play and Uninstall of a Flatpak game go to flatpak, the uninstall only after asking', async () => {
  await tableRows();
  const acts = '.acts[data-key^="flatpak|"]';
  await app.click(`${acts} [data-act="play"]`);
  assert.match(await waitForRecord(record, /^flatpak run/m), new RegExp(`^flatpak run ${FLATPAK_ID.replaceAll('.', '\\.')}$`, 'm'));

  await app.click(`${acts} [data-act="uninstall"]`);
  await app.waitFor(() => document.getElementById('confirmDlg').open, { what: 'the question' });
  assert.match(await app.exec(() => document.getElementById('confirmText').textContent), new RegExp(FLATPAK_ID.replaceAll('.', '\\.')));
  await app.click('#confirmDlg button[value="cancel"]');
  await new Promise((r) => setTimeout(r, 500));
  assert.doesNotMatch(await readFile(record, 'utf8'), /uninstall/, 'a cancelled uninstall calls nothing');
  assert.doesNotMatch(app.log(), /call uninstall_game/);

  await app.click(`${acts} [data-act="uninstall"]`);
  await app.waitFor(() => document.getElementById('confirmDlg').open, { what: 'the question again' });
  await app.click('#confirmOk');
  const calls = await waitForRecord(record, /^flatpak uninstall/m);
  assert.match(calls, new RegExp(`^flatpak uninstall (--\\S+ )*${FLATPAK_ID.replaceAll('.', '\\.')}$`, 'm'));
});

test('Reclaim lists the leftovers of every Linux kind, names the saves a prefix holds, and moves each Linux shape to the trash', async () => {
  await tableRows();
  await app.click('#tabs [data-page="reclaim"]');
  await app.waitFor(() => document.querySelector('#reclaimBody [data-act="recycle"]'), { what: 'leftovers that can be moved' });
  const listed = await app.exec(() => [...document.querySelectorAll('#reclaimBody .rcitem .rcpath')].map((e) => e.textContent));
  const offered = [
    `${STEAM()}/compatdata/1091500`,
    `${STEAM()}/shadercache/2738429330`,
    `${STEAM()}/downloading/1086940`,
    at('/home/deck/Games/Heroic/Prefixes/The Witcher 3 Wild Hunt'),
    at('/home/deck/.var/app/org.openttd.OpenTTD'),
    at('/home/deck/.config/itch/apps/downloads/night-in-the-woods-3'),
  ];
  for (const path of offered) assert.ok(listed.includes(path), `${path} is offered: ${listed.join('\n')}`);
  // What installed games, tools and apps still use is never offered.
  const kept = [
    `${STEAM()}/compatdata/1245620`,
    `${STEAM()}/shadercache/1245620`,
    `${STEAM()}/compatdata/1145360`,
    `${STEAM()}/shadercache/367520`,
    `${CARD()}/steamapps/downloading/730`,
    at('/home/deck/Games/Heroic/Prefixes/default'),
    at('/home/deck/Games/Heroic/Prefixes/Alan Wake 2'),
    at(`/home/deck/.var/app/${FLATPAK_ID}`),
    at('/home/deck/.var/app/org.videolan.VLC'),
  ];
  for (const path of kept) assert.equal(listed.includes(path), false, `${path} is in use`);

  // A prefix may hold saves: its confirmation names the folders under steamuser that do.
  const prefix = `${STEAM()}/compatdata/1091500`;
  await app.click('#reclaimBody .rcitem[data-rk$="/compatdata/1091500"] [data-act="recycle"]');
  await app.waitFor(() => document.getElementById('confirmDlg').open, { what: "the prefix's confirmation" });
  const asked = await app.exec(() => document.getElementById('confirmText').textContent);
  assert.ok(asked.startsWith(`${prefix}\n`), asked);
  assert.match(asked, /pfx\/drive_c\/users\/steamuser\/Saved Games/, 'the confirmation names the saves it holds');
  await app.click('#confirmDlg button[value="cancel"]');
  await new Promise((r) => setTimeout(r, 500));
  assert.ok(await exists(join(prefix, 'pfx/drive_c/users/steamuser/Saved Games')), 'a cancelled move leaves the prefix');
  assert.doesNotMatch(app.log(), /call recycle_path/);

  // The shader cache of a removed shortcut goes to the trash whole.
  const cache = `${STEAM()}/shadercache/2738429330`;
  const file = 'fozpipelinesv6/steamapp_pipeline_cache.foz';
  const bytes = await readFile(join(cache, file));
  await app.click('#reclaimBody .rcitem[data-rk$="/shadercache/2738429330"] [data-act="recycle"]');
  await app.waitFor(() => document.getElementById('confirmDlg').open, { what: 'the confirmation' });
  assert.ok((await app.exec(() => document.getElementById('confirmText').textContent)).startsWith(`${cache}\n`));
  await app.click('#confirmOk');
  // The host's answer names the trash; the page's own words capitalise it.
  await app.waitFor((p) => /^Moved to the [Tt]rash: /.test(document.getElementById('toast').textContent) &&
    document.getElementById('toast').textContent.endsWith(`: ${p}`), { args: [cache], what: 'the toast saying where it went' });

  // Out of its place and whole in the trash, with the record that puts it back; the rest stays.
  assert.equal(await exists(cache), false);
  const trash = join(home, '.local/share/Trash');
  assert.deepEqual(await readFile(join(trash, 'files/2738429330', file)), bytes);
  assert.match(await readFile(join(trash, 'info/2738429330.trashinfo'), 'utf8'), /^Path=.*\/steamapps\/shadercache\/2738429330$/m);
  assert.ok(await exists(`${STEAM()}/shadercache/1245620`), "the card game's cache stays");
  assert.equal((await app.exec(() => [...document.querySelectorAll('#reclaimBody .rcitem .rcpath')].map((e) => e.textContent))).includes(cache), false);

  // Linux's own shapes go too: a Proton prefix, a Heroic prefix in its default place and a
  // removed Flatpak's data, each measured by the scan's count of blocks.
  for (const [path, key, trashed] of [
    [prefix, '/compatdata/1091500', '1091500'],
    [at('/home/deck/Games/Heroic/Prefixes/The Witcher 3 Wild Hunt'), '/Prefixes/The Witcher 3 Wild Hunt', 'The Witcher 3 Wild Hunt'],
    [at('/home/deck/.var/app/org.openttd.OpenTTD'), '/.var/app/org.openttd.OpenTTD', 'org.openttd.OpenTTD'],
  ]) {
    await app.click(`#reclaimBody .rcitem[data-rk$="${key}"] [data-act="recycle"]`);
    await app.waitFor(() => document.getElementById('confirmDlg').open, { what: `the confirmation for ${path}` });
    await app.click('#confirmOk');
    await app.waitFor((p) => document.getElementById('toast').textContent.endsWith(`: ${p}`) &&
      /^Moved to the [Tt]rash: /.test(document.getElementById('toast').textContent), { args: [path], what: `the toast for ${path}` });
    assert.equal(await exists(path), false, `${path} left its place`);
    assert.ok(await exists(join(trash, 'files', trashed)), `${path} is in the trash`);
  }
  assert.ok(await exists(join(trash, 'files/1091500/pfx/drive_c/users/steamuser/Saved Games')), "the prefix's saves went with it");
});

test('a card taken out keeps its games, says so, and its games’ prefixes are not offered', async () => {
  await tableRows();
  // The same Deck with its card taken out: Steam still names the library, the card's folder is
  // gone and the mount list lacks it.
  await makeSample('--card-missing');
  await checkNow();
  const rows = await tableRows();
  for (const name of ['ELDEN RING', 'Hollow Knight']) {
    assert.ok(rows.some((r) => r.name === name), `${name} stays while its card is out`);
  }
  const notes = await app.exec(() => [...document.querySelectorAll('.loc .lnote')].map((n) => n.textContent));
  assert.ok(notes.includes('Kept on a card that is not inserted'), `the card's location says why: ${notes}`);

  await app.click('#tabs [data-page="reclaim"]');
  await app.waitFor(() => document.querySelector('#reclaimBody [data-act="recycle"]'), { what: 'leftovers that can be moved' });
  const listed = await app.exec(() => [...document.querySelectorAll('#reclaimBody .rcitem .rcpath')].map((e) => e.textContent));
  for (const id of ['1245620', '367520']) {
    for (const folder of ['compatdata', 'shadercache']) {
      assert.equal(listed.includes(`${STEAM()}/${folder}/${id}`), false, `the ${folder} of a game on the missing card is not offered`);
    }
  }
});
