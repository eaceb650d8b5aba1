import { test } from 'node:test';
import assert from 'node:assert/strict';
import { defaultLibrary } from '../../../src/library/library.js';
import {
  MSG_EMPTY,
  MSG_NOT_JSON,
  MSG_NO_LOCATIONS,
  exportDocument,
  guessClient,
  mergeImport,
  parseImport,
} from '../../../src/library/import-core.js';

let n = 0;
const opts = { newId: () => `id${++n}`, now: () => '2026-01-01T00:00:00.000Z' };
const parse = (doc) => parseImport(typeof doc === 'string' ? doc : JSON.stringify(doc), opts);

test('guessClient walks the client table in order', () => {
  const cases = [
    ['Steam', 'steam'],
    ['EPIC games store', 'epic'],
    ['GOG.com', 'gog'],
    ['galaxy', 'gog'],
    ['Battle.net', 'battlenet'],
    ['EA app', 'ea'],
    ['Xbox', 'xbox'],
    ['Ubisoft Connect', 'ubisoft'],
    ['Rockstar', 'rockstar'],
    ['riot', 'riot'],
    // "games" is a word of "Epic Games", which comes before Riot and Rockstar in the table.
    ['Riot Games', 'epic'],
    ['Rockstar Games', 'epic'],
    ['Amazon', 'amazon'],
    ['itch.io', 'itch'],
    ['manual', 'other'],
    ['something', 'other'],
    [undefined, 'other'],
    [null, 'other'],
    [42, 'other'],
    // The bare key "ea" matches anywhere, which is why it follows the longer names.
    ['Origin (EA)', 'ea'],
    ['Minecraft', 'other'],
    ['Heavy Metal', 'ea'],
  ];
  for (const [v, want] of cases) assert.equal(guessClient(v), want, `guessClient(${v})`);
});

test('rejections: not JSON, no locations list, nothing usable', () => {
  const cases = [
    ['{oops', MSG_NOT_JSON],
    ['', MSG_NOT_JSON],
    ['42', MSG_NO_LOCATIONS],
    ['"x"', MSG_NO_LOCATIONS],
    ['null', MSG_NO_LOCATIONS],
    [{ locations: {} }, MSG_NO_LOCATIONS],
    [{ games: [] }, MSG_NO_LOCATIONS],
    [{ locations: [] }, MSG_EMPTY],
    [[{ client: 'steam' }, 7, null], MSG_EMPTY],
    [
      {
        locations: [],
        roots: [{ path: '' }, { client: 'steam' }],
        drives: [{ drive: 'C:' }],
        launchers: { steam: 'x' },
      },
      MSG_EMPTY,
    ],
  ];
  for (const [doc, msg] of cases) assert.deepEqual(parse(doc), { error: msg }, JSON.stringify(doc));
});

test('normalises locations and games', () => {
  // A game with every member comes through as it was written.
  const full = {
    name: 'Full',
    path: 'D:\\S\\Full',
    bytes: 123,
    files: 4,
    lastModified: '2025-01-01T00:00:00Z',
    from: 'Steam manifest',
    appId: '10',
    launch: { kind: 'uri', target: 'steam://rungameid/10' },
    uninstall: { kind: 'uri', target: 'steam://uninstall/10' },
    art: { cover: 'c' },
  };
  const r = parse({
    generatedAt: '2025-05-01T10:00:00.0000000+02:00',
    source: 'powershell',
    host: 'PC',
    locations: [
      {
        client: 'STEAM',
        path: 'D:\\SteamLibrary\\steamapps\\common',
        source: 'browser',
        games: [
          structuredClone(full),
          { name: 'Bare' },
          { name: 'Odd', path: '', bytes: 'lots', files: '7', lastModified: '', from: '', appId: '' },
          { name: '' },
          { path: 'x' },
          'text',
          null,
        ],
      },
      { client: 'Riot Games', games: [] },
      { client: 'steam', path: 'x' },
    ],
  });
  assert.equal(r.locations.length, 2);
  const [a, b] = r.locations;
  assert.deepEqual(
    { ...a, games: undefined, id: undefined },
    {
      id: undefined,
      client: 'steam',
      path: 'D:\\SteamLibrary\\steamapps\\common',
      source: 'import',
      scannedAt: '2025-05-01T10:00:00.0000000+02:00',
      games: undefined,
    },
  );
  assert.deepEqual(a.games, [
    full,
    {
      name: 'Bare',
      path: 'D:\\SteamLibrary\\steamapps\\common\\Bare',
      bytes: 0,
      files: null,
      lastModified: null,
      from: null,
      appId: null,
      launch: null,
      uninstall: null,
      art: null,
    },
    {
      name: 'Odd',
      path: 'D:\\SteamLibrary\\steamapps\\common\\Odd',
      bytes: 0,
      files: 7,
      lastModified: null,
      from: null,
      appId: null,
      launch: null,
      uninstall: null,
      art: null,
    },
  ]);
  assert.deepEqual([b.client, b.path, b.games], ['epic', '', []]);
  assert.notEqual(a.id, b.id);
  assert.equal(b.scannedAt, a.scannedAt, 'one time for the whole import');
});

test('a top-level list is a list of locations, stamped with the current time', () => {
  const r = parse([{ client: 'gog', path: 'C:\\GOG', games: [{ name: 'G' }] }]);
  assert.equal(r.locations[0].scannedAt, '2026-01-01T00:00:00.000Z');
  assert.equal(r.launchers, undefined);
});

test('normalises roots, drives and launchers', () => {
  const r = parse({
    locations: [],
    roots: [
      { client: 'Steam', path: 'D:\\SteamLibrary', from: 'libraryfolders.vdf', exists: false },
      { client: 'ea', path: 'E:\\EA', exists: 0 },
      { path: 'F:\\x', exists: 'false' },
      { path: '' },
      5,
    ],
    drives: [
      { drive: 'c:', label: 'System', total: 100, free: '40' },
      { drive: 'd:', total: 'big' },
      { label: 'nodrive' },
    ],
    launchers: { steam: 'C:\\Steam\\steam.exe', Steam: 'wrong case', epic: '', gog: 5, nope: 'x', __proto__x: 'y' },
  });
  assert.deepEqual(r.roots, [
    { client: 'steam', path: 'D:\\SteamLibrary', from: 'libraryfolders.vdf', exists: false },
    { client: 'ea', path: 'E:\\EA', from: '', exists: true },
    { client: 'other', path: 'F:\\x', from: '', exists: true },
  ]);
  assert.deepEqual(r.drives, [
    { drive: 'C:', label: 'System', total: 100, free: 40 },
    { drive: 'D:', label: '', total: 0, free: 0 },
  ]);
  assert.deepEqual(r.launchers, { steam: 'C:\\Steam\\steam.exe' });
});

function stored() {
  return {
    ...defaultLibrary(),
    locations: [
      { id: 'old1', client: 'steam', path: 'D:\\Lib', source: 'browser', games: [{ name: 'A' }] },
      { id: 'old2', client: 'epic', path: 'D:\\Lib', source: 'import', games: [{ name: 'B' }] },
      { id: 'old3', client: 'gog', path: 'C:\\GOG', source: 'import', games: [] },
    ],
    roots: [{ client: 'steam', path: 'D:\\old', from: '', exists: true }],
    drives: [
      { drive: 'C:', label: 'old', total: 1, free: 1 },
      { drive: 'D:', label: 'keep', total: 2, free: 2 },
    ],
    shelf: ['steam|d:\\lib\\a'],
    meta: { 'steam|d:\\lib\\a': { source: 'none' } },
    icons: { 'launcher|steam': 'i' },
    launchers: { steam: 'old.exe' },
    launchOverride: { k: { kind: 'exe', target: 'x' } },
  };
}

test('merge: same client and path (any case) replaces, others stay, later entries win', () => {
  const lib = stored();
  const parsed = parse({
    locations: [
      { client: 'steam', path: 'd:\\lib', games: [{ name: 'A2' }] },
      { client: 'xbox', path: 'X:\\', games: [] },
      { client: 'xbox', path: 'x:\\', games: [{ name: 'X' }] },
    ],
  });
  mergeImport(lib, parsed);
  assert.deepEqual(
    lib.locations.map((l) => [l.client, l.path, l.games.map((g) => g.name).join()]),
    [
      ['epic', 'D:\\Lib', 'B'],
      ['gog', 'C:\\GOG', ''],
      ['steam', 'd:\\lib', 'A2'],
      ['xbox', 'x:\\', 'X'],
    ],
  );
  // Without roots, drives or launchers in the file the stored ones stay, as do the game-keyed maps.
  const before = stored();
  for (const k of ['roots', 'drives', 'launchers', 'shelf', 'meta', 'icons', 'launchOverride'])
    assert.deepEqual(lib[k], before[k], k);
});

test('merge: roots replace as a set, drives per name, launchers as a map', () => {
  const lib = stored();
  mergeImport(
    lib,
    parse({
      locations: [{ client: 'gog', path: 'C:\\GOG', games: [] }],
      roots: [{ client: 'gog', path: 'C:\\GOG' }],
      drives: [
        { drive: 'c:', label: 'new', total: 9, free: 3 },
        { drive: 'E:', total: 5, free: 5 },
      ],
      launchers: { bogus: 'x' },
    }),
  );
  assert.deepEqual(lib.roots, [{ client: 'gog', path: 'C:\\GOG', from: '', exists: true }]);
  assert.deepEqual(
    lib.drives.map((d) => `${d.drive}${d.label}`),
    ['D:keep', 'C:new', 'E:'],
  );
  assert.deepEqual(lib.launchers, {}, 'a launchers object without valid entries empties the map');
  assert.deepEqual(
    lib.locations.map((l) => l.id),
    ['old1', 'old2', lib.locations[2].id],
  );
  assert.deepEqual(lib.locations[2].games, [], 'an empty games list replaces the stored location');
});

test('a roots-only file applies roots and drives with zero locations', () => {
  const lib = stored();
  const parsed = parse({
    locations: [],
    roots: [{ client: 'steam', path: 'Z:\\S' }],
    drives: [{ drive: 'Z:', total: 1, free: 0 }],
  });
  mergeImport(lib, parsed);
  assert.equal(parsed.locations.length, 0);
  assert.equal(lib.roots[0].path, 'Z:\\S');
  assert.equal(lib.drives.at(-1).drive, 'Z:');
  assert.equal(lib.locations.length, 3);
});

test('an incomplete install keeps its mark through import and export; other states and old reports carry none', () => {
  const parsed = parse({
    locations: [
      {
        client: 'epic',
        path: 'C:\\Epic',
        games: [
          { name: 'Half', path: 'C:\\Epic\\Half', bytes: 9, state: 'incomplete' },
          { name: 'Odd', path: 'C:\\Epic\\Odd', state: 'weird' },
          { name: 'Old', path: 'C:\\Epic\\Old' },
        ],
      },
    ],
  });
  assert.deepEqual(
    parsed.locations[0].games.map((g) => [g.name, g.state]),
    [
      ['Half', 'incomplete'],
      ['Odd', undefined],
      ['Old', undefined],
    ],
  );
  assert.equal('state' in parsed.locations[0].games[2], false);
  const back = parse(JSON.stringify(exportDocument({ ...defaultLibrary(), locations: parsed.locations })));
  assert.equal(back.locations[0].games[0].state, 'incomplete');
});

test('export writes what import reads back, without page-only members', () => {
  const lib = stored();
  lib.locations[0].handleKey = 'h';
  lib.locations[0].rel = 'x';
  const doc = exportDocument(lib, 'T');
  assert.deepEqual(Object.keys(doc), ['generatedAt', 'source', 'roots', 'drives', 'locations']);
  assert.deepEqual(Object.keys(doc.locations[0]), ['client', 'path', 'source', 'scannedAt', 'games']);
  const back = parse(JSON.stringify(doc, null, 2));
  assert.deepEqual(
    back.locations.map((l) => [l.client, l.path, l.games.length]),
    [
      ['steam', 'D:\\Lib', 1],
      ['epic', 'D:\\Lib', 1],
      ['gog', 'C:\\GOG', 0],
    ],
  );
  assert.deepEqual(back.roots, lib.roots);
  assert.deepEqual(back.drives, lib.drives);
});

test('a full scan marks its locations in the same save, so stale ones go even after a restart', async () => {
  const { importJson } = await import('../../../src/scan/import-export.js');
  const { load } = await import('../../../src/library/storage.js');
  const { replaceState, state } = await import('../../../src/library/library.js');
  const data = new Map();
  globalThis.localStorage = {
    getItem: (k) => data.get(k) ?? null,
    setItem: (k, v) => data.set(k, String(v)),
    removeItem: (k) => data.delete(k),
  };
  try {
    const report = (...paths) =>
      JSON.stringify({
        generatedAt: '2026-01-01T00:00:00Z',
        drives: [
          { drive: 'C:', total: 9, free: 1 },
          { drive: 'D:', total: 9, free: 1 },
        ],
        locations: paths.map((p) => ({ client: 'steam', path: p, games: [{ name: 'G', path: `${p}\\G` }] })),
      });
    replaceState({
      ...defaultLibrary(),
      locations: [{ id: 'mine', client: 'gog', path: 'G:\\GOG', source: 'browser', games: [] }],
    });
    assert.deepEqual(importJson(report('C:\\A', 'D:\\B'), { silent: true, fullScan: true }), {
      locations: 2,
      games: 2,
      unreadable: [],
    });
    // A restart: the page reads back only what was saved.
    replaceState(defaultLibrary());
    load(globalThis.localStorage);
    assert.deepEqual(
      state.locations.map((l) => [l.path, !!l.fullScan]),
      [
        ['G:\\GOG', false],
        ['C:\\A', true],
        ['D:\\B', true],
      ],
    );
    importJson(report('C:\\A'), { silent: true, fullScan: true });
    load(globalThis.localStorage);
    assert.deepEqual(
      state.locations.map((l) => l.path),
      ['G:\\GOG', 'C:\\A'],
    );
    // A report that lists nothing has far more likely failed than found a PC without games: the
    // marked ones stay, marked, through a restart; a second such report in a row removes them.
    assert.deepEqual(importJson(report(), { silent: true, fullScan: true }), {
      locations: 0,
      games: 0,
      unreadable: [],
    });
    load(globalThis.localStorage);
    assert.deepEqual(
      state.locations.map((l) => [l.path, !!l.notChecked]),
      [
        ['G:\\GOG', false],
        ['C:\\A', true],
      ],
    );
    importJson(report(), { silent: true, fullScan: true });
    load(globalThis.localStorage);
    assert.deepEqual(
      state.locations.map((l) => l.path),
      ['G:\\GOG'],
    );
  } finally {
    delete globalThis.localStorage;
  }
});
