// A Linux machine's report: POSIX paths, mount points as drives, footprints on other drives,
// Linux leftovers and a card that is not inserted, through the import and the panels' models.
import { beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import {
  allGames,
  countedGames,
  defaultLibrary,
  defaultUi,
  diskShares,
  driveLabel,
  driveText,
  replaceState,
  state,
  ui,
} from '../../../src/library/library.js';
import { mergeImport, parseImport } from '../../../src/library/import-core.js';
import { driveOf, folderKey, gameKey, joinPath, keysNest, within } from '../../../src/library/paths.js';
import { CARD_NOT_INSERTED, reasonDrive, retireUnseen } from '../../../src/library/unseen.js';
import { LIBRARY_KEY, load } from '../../../src/library/storage.js';
import { driveRows } from '../../../src/panels/by-drive.js';
import { matrixHtml, matrixModel } from '../../../src/panels/matrix.js';
import { statsHtml } from '../../../src/panels/stats.js';
import { drivesOf, facets, filteredGames } from '../../../src/library/filters.js';
import { byClientHtml } from '../../../src/panels/by-client.js';
import { summaryText } from '../../../src/panels/filter-bar.js';
import { fmtBytes } from '../../../src/library/format.js';
import { footprintText, infoHtml } from '../../../src/actions/detail-dialog.js';
import { leftoverReason, pageBin, reclaimGroups, recycleNote } from '../../../src/reclaim/reclaim-core.js';
import { confirmText, manyConfirmText } from '../../../src/reclaim/reclaim-actions.js';
import { notCheckedHtml } from '../../../src/scan/settings-dialog.js';
import { locationsHtml } from '../../../src/panels/locations.js';
import { clientColor, clientName, CLIENTS } from '../../../src/library/clients.js';

const REPORT = readFileSync(new URL('../../fixtures/linux-report.json', import.meta.url), 'utf8');
const STEAM = '/home/deck/.local/share/Steam/steamapps';
const CARD = '/run/media/deck/SDCARD';
const opts = {
  newId: (() => {
    let n = 0;
    return () => `id${++n}`;
  })(),
};

function parsed() {
  const p = parseImport(REPORT, opts);
  assert.ok(!('error' in p));
  return /** @type {Exclude<typeof p, {error: string}>} */ (p);
}

function loadReport() {
  const lib = defaultLibrary();
  mergeImport(lib, parsed());
  replaceState(lib);
  return lib;
}

beforeEach(() => {
  replaceState(defaultLibrary());
  Object.assign(ui, defaultUi());
});

test('driveOf: a POSIX path lies on the longest mount point that holds it', () => {
  // Listed longest first, so the first that matches is not simply taken.
  const mounts = [CARD, '/run/media/deck/SD', '/run/media', '/home', '/'];
  const cases = [
    [`${CARD}/steamapps/common/Game`, CARD],
    [CARD, CARD],
    [`${CARD}/`, CARD],
    // A name that merely begins like a mount point is not on it.
    ['/run/media/deck/SDCARD2/Game', '/run/media'],
    ['/run/media/deck/SD/x', '/run/media/deck/SD'],
    ['/home/deck/Games/x', '/home'],
    ['/homework/x', '/'],
    // Mount points are case-sensitive.
    ['/run/media/deck/sdcard/Game', '/run/media'],
    ['/var/lib/flatpak/app/x', '/'],
    // A medium no listed mount point holds is its own drive, not the root filesystem.
    ['/media/deck/USB/Games/x', '/media/deck/USB'],
    ['/mnt/games/x', '/mnt/games'],
    ['/mnt', '/'],
    ['  /home/deck', '/home'],
  ];
  for (const [p, want] of cases) assert.equal(driveOf(p, mounts), want, p);
  // Without a list, or with records rather than names.
  assert.equal(driveOf('/home/deck/x'), '/');
  assert.equal(driveOf('/run/media/deck/OLDCARD/steamapps/common/x'), '/run/media/deck/OLDCARD');
  assert.equal(driveOf('/home/deck/x', [{ drive: '/home' }, { drive: 'D:' }]), '/home');
  // Windows paths are not touched by the mount points.
  assert.equal(driveOf('D:\\Games\\x', mounts), 'D:');
  assert.equal(driveOf('\\\\nas\\games\\x', mounts), '\\\\nas');
});

test('POSIX paths join with "/", keep their case and lose trailing slashes', () => {
  const joins = [
    ['/home/deck/Games', 'Celeste', '/home/deck/Games/Celeste'],
    ['/home/deck/Games/', 'Celeste', '/home/deck/Games/Celeste'],
    ['/', 'mnt', '/mnt'],
    ['/a', 'b/c', '/a/b/c'],
  ];
  for (const [a, b, want] of joins) assert.equal(joinPath(a, b), want);
  const keys = [
    ['/home/deck/Games/Foo/', '/home/deck/Games/Foo'],
    ['/home/deck/Games/Foo//', '/home/deck/Games/Foo'],
    ['/', '/'],
    ['D:\\Games\\Foo\\', 'd:\\games\\foo'],
    ['D:/Games/Foo', 'd:\\games\\foo'],
  ];
  for (const [p, want] of keys) assert.equal(folderKey(p), want, p);
  assert.notEqual(folderKey('/home/deck/Game'), folderKey('/home/deck/game'));
  assert.equal(gameKey({ client: 'lutris', path: '/home/deck/Games/Foo/' }), 'lutris|/home/deck/Games/Foo');
  assert.equal(gameKey({ client: 'steam', path: 'D:\\Games\\Foo\\' }), 'steam|d:\\games\\foo');
});

test('within and keysNest: a folder, its insides, and nothing that only begins alike', () => {
  const cases = [
    ['/home/deck/Games/Foo', '/home/deck/Games', true],
    ['/home/deck/Games', '/home/deck/Games/', true],
    ['/home/deck/GamesX', '/home/deck/Games', false],
    ['/home/deck/games/Foo', '/home/deck/Games', false],
    ['/anything', '/', true],
    ['D:\\Games\\Foo', 'd:\\games', true],
    ['D:\\Games2', 'D:\\Games', false],
  ];
  for (const [p, f, want] of cases) {
    assert.equal(within(p, f), want, `${p} in ${f}`);
    assert.equal(keysNest(folderKey(p), folderKey(f)), want, `${p} nests ${f}`);
    assert.equal(keysNest(folderKey(f), folderKey(p)), want, `${f} nests ${p}`);
  }
});

test('the report imports its mount points as spelled, removable cards marked, footprints kept', () => {
  const p = parsed();
  assert.deepEqual(
    p.drives.map((d) => [d.drive, d.label, d.removable === true]),
    [
      ['/', '', false],
      ['/home', 'Internal', false],
      [CARD, 'SDCARD', true],
    ],
  );
  const ring = p.locations.flatMap((l) => l.games).find((g) => g.name === 'Elden Ring');
  assert.deepEqual(ring?.footprint, [
    { kind: 'protonPrefix', path: `${STEAM}/compatdata/1245620`, bytes: 6657199308, files: 9000 },
    { kind: 'shaderCache', path: `${STEAM}/shadercache/1245620`, bytes: 1181116006, files: 40 },
  ]);
  // Entries without a path cannot be placed on a drive; an empty list is no footprint.
  const odd = JSON.parse(REPORT);
  odd.locations[0].games[0].footprint = [{ kind: 'protonPrefix', bytes: 5 }, 'x', null];
  const g = parseImport(JSON.stringify(odd), opts);
  assert.ok(!('error' in g) && !('footprint' in g.locations[0].games[0]));
  assert.deepEqual(
    p.leftovers?.map((l) => [l.kind, l.saves ?? null]),
    [
      [
        'prefix',
        ['pfx/drive_c/users/steamuser/AppData/Local/CD Projekt Red', 'pfx/drive_c/users/steamuser/Saved Games'],
      ],
      ['cache', null],
      ['download', null],
      ['prefix', ['drive_c/users/deck/Documents']],
      ['appData', null],
    ],
  );
});

test('the launchers of a Linux machine are in the table after itch, with colours of their own', () => {
  const keys = CLIENTS.map((c) => c.key);
  assert.deepEqual(keys.slice(keys.indexOf('itch'), keys.indexOf('itch') + 4), ['itch', 'heroic', 'lutris', 'flatpak']);
  const p = parsed();
  assert.deepEqual(
    p.locations.map((l) => l.client),
    ['steam', 'steam', 'heroic', 'lutris', 'flatpak'],
  );
  const cases = [
    ['heroic', 'Heroic'],
    ['lutris', 'Lutris'],
    ['flatpak', 'Flatpak'],
  ];
  const colours = new Set(
    CLIENTS.filter((c) => c.key !== 'heroic' && c.key !== 'lutris' && c.key !== 'flatpak').map((c) =>
      clientColor(c.key),
    ),
  );
  for (const [key, name] of cases) {
    assert.equal(clientName(key), name);
    assert.ok(!colours.has(clientColor(key)), `${key} has a colour of its own`);
    colours.add(clientColor(key));
  }
});

test('games lie on their mount point, named by its label, the card marked removable', () => {
  loadReport();
  const by = Object.fromEntries(allGames().map((g) => [g.name, g.drive]));
  assert.deepEqual(by, {
    Hades: '/home',
    'Elden Ring': CARD,
    'Hollow Knight': '/home',
    Celeste: '/home',
    SuperTuxKart: '/',
  });
  const names = [
    ['/home', 'Internal', 'Internal'],
    [CARD, 'SDCARD', 'SDCARD (removable)'],
    ['/', '/', '/'],
    ['D:', 'D:', 'D:'],
  ];
  for (const [drive, label, shown] of names) {
    assert.equal(driveLabel(drive), label);
    assert.equal(driveText(drive), shown);
  }
});

test("a card game's prefix and cache count on the internal drive: bars, matrix, totals", () => {
  loadReport();
  const games = countedGames(allGames());
  const rows = Object.fromEntries(driveRows(games).map((r) => [r.drive, r.bytes]));
  const prefix = 6657199308 + 1181116006;
  const hades = 16106127360 + 536870912;
  assert.equal(rows[CARD], 53687091200, 'the card holds the game folder alone');
  assert.equal(rows['/home'], hades + prefix + 9663676416 + 1288490188);
  const m = matrixModel(games);
  assert.equal(m.cell('/home', 'steam')?.bytes, hades + prefix);
  assert.equal(m.cell(CARD, 'steam')?.bytes, 53687091200);
  const total = games.reduce((s, g) => s + g.bytes, 0) + prefix + 536870912;
  const html = statsHtml(games, false);
  assert.match(html, /on 3 drives: /);
  assert.equal(
    diskShares(games).reduce((s, g) => s + g.bytes, 0),
    total,
  );
  // The matrix names the drives by label and marks the card.
  const table = matrixHtml(games);
  assert.match(table, /<span class="mono">Internal<\/span>/);
  assert.match(table, /<span class="mono">SDCARD <span class="rmv"[^>]*>removable<\/span><\/span>/);

  // The launchers' bars, chips and the filter summary weigh the same disk use.
  const steam = hades + 53687091200 + prefix;
  assert.match(byClientHtml(games).rows, new RegExp(`title="Steam: ${fmtBytes(steam)} in 2 games"`));
  assert.equal(facets(games).clients.get('steam')?.bytes, steam);
  assert.equal(facets(games).drives.get('/home')?.bytes, rows['/home']);
  assert.match(summaryText(games, games), new RegExp(`${fmtBytes(total)}$`));

  // Filtered to the internal drive: the card game shows by its prefix, counted there alone.
  ui.driveFilter.add('/home');
  const shown = filteredGames(games);
  assert.ok(shown.some((g) => g.name === 'Elden Ring'));
  assert.deepEqual(drivesOf(shown.find((g) => g.name === 'Elden Ring')), [CARD, '/home']);
  assert.deepEqual(
    driveRows(shown).map((r) => r.drive),
    ['/home'],
  );
  assert.equal(matrixModel(shown).cell('/home', 'steam')?.bytes, hades + prefix);
  assert.equal(facets(games).clients.get('steam')?.bytes, hades + prefix);
  assert.match(byClientHtml(shown).rows, new RegExp(`title="Steam: ${fmtBytes(hades + prefix)} in 2 games"`));
});

test('the detail dialog lists the footprint with sizes and the drives it lies on', () => {
  loadReport();
  const ring = allGames().find((g) => g.name === 'Elden Ring');
  assert.equal(footprintText(ring?.parts), 'Proton prefix 6.20 GB on Internal, shader cache 1.10 GB on Internal');
  assert.match(
    infoHtml(ring, null),
    /<p class="iprint">Proton prefix 6\.20 GB on Internal, shader cache 1\.10 GB on Internal<\/p>/,
  );
  const celeste = allGames().find((g) => g.name === 'Celeste');
  assert.equal(footprintText(celeste?.parts), '');
  assert.doesNotMatch(infoHtml(celeste, null), /iprint/);
});

test('footprints are stored with the library and come back', () => {
  loadReport();
  const storage = memoryStorage();
  storage.setItem(LIBRARY_KEY, JSON.stringify(state));
  replaceState(defaultLibrary());
  assert.equal(load(storage), null);
  const ring = allGames().find((g) => g.name === 'Elden Ring');
  assert.deepEqual(
    ring?.parts?.map((p) => [p.kind, p.drive]),
    [
      ['protonPrefix', '/home'],
      ['shaderCache', '/home'],
    ],
  );
});

function memoryStorage() {
  const data = new Map();
  return {
    data,
    getItem: (k) => (data.has(k) ? data.get(k) : null),
    setItem: (k, v) => data.set(k, String(v)),
    removeItem: (k) => data.delete(k),
    get length() {
      return data.size;
    },
    key: (i) => [...data.keys()][i] ?? null,
  };
}

test('a library an earlier page stored, with lower-cased keys, keeps its shelf and game info', () => {
  const path = '/run/media/deck/SDCARD/steamapps/common/ELDEN RING';
  const old = 'steam|/run/media/deck/sdcard/steamapps/common/elden ring';
  const celesteOld = 'lutris|/home/deck/games/celeste';
  const stored = {
    // As the earlier page wrote it: the paths as reported, the keys lower-cased, the drives too.
    locations: [
      {
        id: 'old1',
        client: 'steam',
        path: `${CARD}/steamapps/common`,
        source: 'import',
        scannedAt: '2026-01-01T00:00:00Z',
        games: [{ name: 'Elden Ring', path, bytes: 5, files: 1, lastModified: null }],
      },
      {
        id: 'old2',
        client: 'lutris',
        path: '/home/deck/Games',
        source: 'import',
        scannedAt: '2026-01-01T00:00:00Z',
        games: [{ name: 'Celeste', path: '/home/deck/Games/celeste', bytes: 5, files: 1, lastModified: null }],
      },
    ],
    roots: [],
    drives: [{ drive: '/RUN/MEDIA/DECK/SDCARD', label: 'SDCARD', total: 1, free: 0 }],
    shelf: [old, celesteOld],
    launchOverride: { [old]: { kind: 'exe', target: '/usr/bin/true' } },
    meta: { [old]: { source: 'steam', steamAppId: '1245620', name: 'ELDEN RING', genres: ['RPG'], fetchedAt: 't' } },
    icons: { [`ico2|${old}`]: 'data:image/png;base64,AA==' },
    launchers: {},
  };
  const storage = memoryStorage();
  storage.setItem(LIBRARY_KEY, JSON.stringify(stored));
  assert.equal(load(storage), null);

  const key = gameKey({ client: 'steam', path });
  assert.equal(key, `steam|${path}`);
  assert.deepEqual(state.shelf, [key, 'lutris|/home/deck/Games/celeste']);
  assert.equal(state.meta[key]?.name, 'ELDEN RING');
  assert.equal(state.launchOverride[key]?.target, '/usr/bin/true');
  assert.equal(state.icons[`ico2|${key}`], 'data:image/png;base64,AA==');
  assert.ok(!(old in state.meta), 'the old key is taken over, not copied');

  // A rescan brings the same games back with fresh ids: the shelf and the game info match them.
  mergeImport(state, parsed());
  const ring = allGames().find((g) => g.name === 'Elden Ring');
  assert.ok(ring && state.shelf.includes(gameKey(ring)));
  assert.equal(state.meta[gameKey(ring)]?.genres[0], 'RPG');
  assert.equal(allGames().filter((g) => g.name === 'Elden Ring').length, 1, 'one copy of the game');
  assert.deepEqual(
    state.drives.map((d) => d.drive).sort(),
    ['/', '/home', CARD],
    'the upper-cased mount point is replaced by the one spelled right',
  );
});

test('an old key whose game is only reached after the rescan is taken over by it then', () => {
  const old = 'heroic|/home/deck/games/heroic/hollow knight';
  replaceState({
    ...defaultLibrary(),
    shelf: [old],
    meta: { [old]: { source: 'steam', name: 'HK', genres: [], fetchedAt: 't' } },
  });
  mergeImport(state, parsed());
  const hk = allGames().find((g) => g.name === 'Hollow Knight');
  assert.deepEqual(state.shelf, [gameKey(hk)]);
  assert.equal(state.meta[gameKey(hk)]?.name, 'HK');
});

test('Linux leftovers: reasons, groups, and the trash in their words', () => {
  loadReport();
  const { groups } = reclaimGroups({
    games: countedGames(allGames()),
    leftovers: state.leftovers ?? [],
    now: Date.parse('2027-01-01'),
    staleMonths: 6,
    drives: state.drives,
  });
  const left = groups.find((g) => g.id === 'leftovers');
  assert.deepEqual(
    left?.entries.map((e) => [e.section, e.reason, e.drive]),
    [
      ['Flatpak · Data of removed Flatpak apps', 'Data of a Flatpak app no longer installed', '/home'],
      ['Heroic · Prefixes of games no longer installed', 'May hold saves of a game without cloud saves', '/home'],
      ['Steam · Unfinished downloads', 'Unfinished download', CARD],
      ['Steam · Caches and workshop content', 'Shader cache of a game no longer installed', '/home'],
      ['Steam · Prefixes of games no longer installed', 'May hold saves of a game without cloud saves', '/home'],
    ],
  );
  assert.equal(
    leftoverReason({ kind: 'orphan', client: 'steam', from: 'steamapps/common' }).startsWith('Steam has no record'),
    true,
  );

  const prefix = (state.leftovers ?? []).find((l) => l.kind === 'prefix' && l.client === 'steam');
  const text = confirmText(prefix, { date: '1 Dec 2026', contents: 'It holds pfx.' });
  assert.match(
    text,
    /\nIt may hold saves of a game without cloud saves: pfx\/drive_c\/users\/steamuser\/AppData\/Local\/CD Projekt Red, pfx\/drive_c\/users\/steamuser\/Saved Games hold files\./,
  );
  assert.match(text, /It will be moved to the Trash\. Nothing is deleted/);
  assert.doesNotMatch(text, /Recycle Bin/);
  const many = manyConfirmText(state.leftovers ?? []);
  assert.match(many, /drive_c\/users\/deck\/Documents holds files\./);
  assert.match(many, /moved to the Trash one by one/);
  assert.equal(
    recycleNote(pageBin(state.leftovers ?? [])),
    'Moved folders go to the Trash: their space returns when the Trash is emptied.',
  );

  // A Windows machine's leftovers keep the Recycle Bin.
  const win = {
    client: 'steam',
    path: 'D:\\SteamLibrary\\steamapps\\common\\Old',
    kind: 'orphan',
    bytes: 1,
    files: 1,
    from: 'steamapps\\common',
  };
  assert.match(confirmText(win, { date: '', contents: '' }), /moved to the Recycle Bin\./);
  assert.equal(pageBin([win]).move, 'Move to Recycle Bin');
  assert.equal(pageBin(state.leftovers ?? []).move, 'Move to Trash');
});

test('a library on a card that is not inserted keeps its games and says so', () => {
  const before = [
    {
      id: 'card',
      client: 'steam',
      path: '/run/media/deck/OLDCARD/steamapps/common',
      source: 'import',
      scannedAt: 't0',
      fullScan: true,
      games: [
        {
          name: 'Celeste Classic',
          path: '/run/media/deck/OLDCARD/steamapps/common/CC',
          bytes: 9,
          files: 1,
          lastModified: null,
        },
      ],
    },
  ];
  const card = '/run/media/deck/OLDCARD';
  const cases = [
    { what: 'with the card named unreadable', reason: CARD_NOT_INSERTED, head: 'Kept' },
    // Without the entry its drive is still missing from the report: kept as any drive would be.
    { what: 'without the entry', drop: true, reason: reasonDrive(card), head: 'Not checked' },
    // Back in its slot and read: the library the check no longer lists goes.
    { what: 'with the card inserted', drop: true, inserted: true, reason: null },
  ];
  for (const c of cases) {
    const report = JSON.parse(REPORT);
    if (c.drop) report.unreadable = [];
    if (c.inserted) report.drives.push({ drive: card, label: 'OLDCARD', total: 1e9, free: 1e8, removable: true });
    const p = parseImport(JSON.stringify(report), opts);
    assert.ok(!('error' in p));
    const lib = { ...defaultLibrary(), locations: structuredClone(before) };
    const prior = [...lib.locations];
    mergeImport(lib, p);
    retireUnseen(lib, prior, p);
    const kept = lib.locations.find((l) => l.id === 'card');
    assert.equal(kept?.notChecked?.reason ?? null, c.reason, c.what);
    if (!kept) continue;
    replaceState(lib);
    const html = locationsHtml(allGames(), { active: false, picker: false, native: true });
    assert.match(html, new RegExp(`<b>${c.head}</b> ${c.reason}`), c.what);
    if (c.reason !== CARD_NOT_INSERTED) continue;
    assert.doesNotMatch(html, /Not checked/);
    const settings = notCheckedHtml(
      [{ client: 'steam', path: '/run/media/deck/OLDCARD', reason: CARD_NOT_INSERTED, scope: 'folder' }],
      lib.locations,
    );
    assert.match(settings, /<small>on a card that is not inserted<\/small>/);
    assert.match(settings, /<small>Kept: on a card that is not inserted<\/small>/);
    assert.doesNotMatch(settings, /Not checked/);
  }
});
