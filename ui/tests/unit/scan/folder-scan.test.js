// Finding launcher layouts and the folder scan's decisions, on in-memory folders.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { detect, vdfLibraryPaths, vdfValue } from '../../../src/scan/detect.js';
import {
  addedText,
  commitLocations,
  locationPath,
  measuringStage,
  logText,
  movePaths,
  otherLibsHint,
  planTexts,
} from '../../../src/scan/folder-scan-core.js';
import { DRIVE, PROGRAM_FILES, memTree } from '../../fixtures/folder-layouts.mjs';

const walk = (name, tree, extra = {}) => {
  const { root, io } = memTree(name, tree);
  return detect(root, { ...io, stopped: () => false, progress: () => {}, pause: async () => {}, ...extra });
};
const summary = (found) =>
  found.map((f) => ({
    client: f.client,
    rel: f.rel,
    kind: f.kind,
    games: f.games.map((g) => `${g.name} @ ${g.rel}`),
    ...(f.otherLibs ? { otherLibs: f.otherLibs } : {}),
  }));

describe('detect', () => {
  test('a drive with every layout: rules in order, exclusions, depth limit, skipped names', async () => {
    assert.deepEqual(summary(await walk('d', DRIVE)), [
      {
        client: 'gog',
        rel: 'GOG Games',
        kind: 'library',
        games: ['The Witcher @ GOG Games\\Witcher', 'Broken @ GOG Games\\Broken'],
      },
      { client: 'xbox', rel: 'XboxGames', kind: 'library', games: [] },
      {
        client: 'steam',
        rel: 'SteamLibrary\\steamapps\\common',
        kind: 'library',
        games: ['Half-Life @ SteamLibrary\\steamapps\\common\\hl', 'Portal @ SteamLibrary\\steamapps\\common\\Portal'],
        otherLibs: ['D:\\SteamLibrary', 'E:\\SteamLibrary'],
      },
      { client: 'battlenet', rel: 'Games\\Overwatch', kind: 'game', games: ['Overwatch @ Games\\Overwatch'] },
      {
        client: 'riot',
        rel: 'a\\b\\c\\d\\Riot Games',
        kind: 'library',
        games: ['VALORANT @ a\\b\\c\\d\\Riot Games\\VALORANT'],
      },
    ]);
  });

  const cases = [
    [
      'a picked "steamapps" with "common" but no manifests names games by folder',
      'steamapps',
      { common: { Foo: {} } },
      [{ client: 'steam', rel: 'common', kind: 'library', games: ['Foo @ common\\Foo'], otherLibs: [] }],
    ],
    [
      '"Common" in another case still counts',
      'x',
      { steamapps: { Common: { Foo: {} } } },
      [
        {
          client: 'steam',
          rel: 'steamapps\\Common',
          kind: 'library',
          games: ['Foo @ steamapps\\Common\\Foo'],
          otherLibs: [],
        },
      ],
    ],
    [
      'Epic with a game beside the launcher and engines',
      'x',
      { 'Epic Games': { Launcher: {}, UnrealEngine: {}, 'UE_4.27': {}, Fortnite: {} } },
      [{ client: 'epic', rel: 'Epic Games', kind: 'library', games: ['Fortnite @ Epic Games\\Fortnite'] }],
    ],
    [
      'Rockstar and Riot with only their own tools record nothing',
      'x',
      { 'Rockstar Games': { Launcher: {}, 'Social Club': {} }, 'Riot Games': { 'Riot Client': {}, Metadata: {} } },
      [],
    ],
    [
      'EA, Origin, Ubisoft, Amazon and itch by folder and parent',
      'x',
      {
        'EA Games': { Sims: {} },
        'Origin Games': {},
        'Ubisoft Game Launcher': { games: { AC: {} } },
        'Amazon Games': { Library: { Q: {} } },
        itch: { apps: { Celeste: {} } },
      },
      [
        { client: 'ea', rel: 'EA Games', kind: 'library', games: ['Sims @ EA Games\\Sims'] },
        { client: 'ea', rel: 'Origin Games', kind: 'library', games: [] },
        {
          client: 'ubisoft',
          rel: 'Ubisoft Game Launcher\\games',
          kind: 'library',
          games: ['AC @ Ubisoft Game Launcher\\games\\AC'],
        },
        { client: 'amazon', rel: 'Amazon Games\\Library', kind: 'library', games: ['Q @ Amazon Games\\Library\\Q'] },
        { client: 'itch', rel: 'itch\\apps', kind: 'library', games: ['Celeste @ itch\\apps\\Celeste'] },
      ],
    ],
    [
      'a Battle.net game needs depth above 0; ".battle.net" is entered',
      '.product.db holder',
      { '.product.db': 'p', Sub: { '.battle.net': {} } },
      [{ client: 'battlenet', rel: 'Sub', kind: 'game', games: ['Sub @ Sub'] }],
    ],
    [
      'the host names the picked folder by its full path: its own "Games" child has no known parent',
      'C:\\Program Files (x86)\\GOG Galaxy',
      PROGRAM_FILES['GOG Galaxy'],
      [],
    ],
    [
      "picking the folder above finds GOG's games",
      'C:\\Program Files (x86)',
      PROGRAM_FILES,
      [{ client: 'gog', rel: 'GOG Galaxy\\Games', kind: 'library', games: ['Gwent @ GOG Galaxy\\Games\\Gwent'] }],
    ],
  ];
  for (const [name, rootName, tree, want] of cases) {
    test(name, async () => assert.deepEqual(summary(await walk(rootName, tree)), want));
  }

  test('reports every 20th folder with a pause, and a stop fails with "cancelled"', async () => {
    const tree = Object.fromEntries(Array.from({ length: 45 }, (_, i) => [`f${String(i).padStart(2, '0')}`, {}]));
    const seen = [];
    let pauses = 0;
    await walk('root', tree, {
      progress: (n, where) => seen.push(`${n} ${where}`),
      pause: async () => {
        pauses++;
      },
    });
    assert.deepEqual(seen, ['20 f18', '40 f38']);
    assert.equal(pauses, 2);
    let checks = 0;
    await assert.rejects(walk('root', tree, { stopped: () => ++checks > 3 }), { message: 'cancelled' });
  });

  test('Steam files: keys ignore case for manifests, library paths need the exact key', () => {
    assert.equal(vdfValue('"NAME"  "A"\n"name" "B"', 'name'), 'A');
    assert.equal(vdfValue('"installdir"\t""', 'installdir'), '');
    assert.deepEqual(vdfLibraryPaths('"path" "C:\\\\Steam" "Path" "X:\\\\no" "path" "" "path"\n"\\\\\\\\nas\\\\lib"'), [
      'C:\\Steam',
      '\\\\nas\\lib',
    ]);
  });
});

describe('plan dialog texts', () => {
  const found = [{ client: 'steam', rel: '', games: [] }];
  const cases = [
    [
      'a single letter becomes a drive root',
      'd',
      found,
      false,
      { manual: false, title: '1 library found in "d"', path: 'D:\\' },
    ],
    [
      'several results',
      'Games',
      [...found, ...found],
      false,
      { manual: false, title: '2 libraries found in "Games"', path: 'Games' },
    ],
    [
      'nothing found',
      'C:\\Stuff',
      [],
      false,
      {
        manual: true,
        title: 'Describe this folder',
        path: 'C:\\Stuff',
        desc: 'No known launcher layout was recognised under "C:\\Stuff". You can still add it as a library or a single game.',
      },
    ],
    [
      'forced manual',
      'x',
      found,
      true,
      {
        manual: true,
        title: 'Describe this folder',
        desc: 'Tell Stowly which launcher these games belong to and whether the folder holds one game or many.',
      },
    ],
  ];
  for (const [name, root, list, force, want] of cases) {
    test(name, () => {
      const t = planTexts(root, list, force);
      for (const [k, v] of Object.entries(want)) assert.equal(t[k], v, k);
    });
  }
});

describe('locations and games of a scan', () => {
  test('location paths: libraries at their folder, a single game at its parent', () => {
    const table = [
      ['D:\\', 'SteamLibrary\\steamapps\\common', 'library', 'D:\\SteamLibrary\\steamapps\\common'],
      ['D:\\', '', 'library', 'D:\\'],
      ['D:\\', 'Games\\Overwatch', 'game', 'D:\\Games'],
      ['D:\\Games\\Foo', '', 'game', 'D:\\Games'],
      ['Foo', '', 'game', 'Foo'],
      ['D:\\Games\\', '', 'game', 'D:\\Games\\'],
    ];
    for (const [root, rel, kind, want] of table) assert.equal(locationPath(root, rel, kind), want, `${root} + ${rel}`);
  });

  test('progress and result texts', () => {
    assert.equal(measuringStage('gog', 'The Witcher', 2, 5), 'Measuring GOG Galaxy · The Witcher  (2 of 5)');
    assert.equal(logText(1536, 'A'), '   1.50 KB  A');
    assert.equal(addedText(1, 1, 0), 'Added 1 location, 1 games, 0 B.');
    assert.equal(addedText(2, 7, 2048), 'Added 2 locations, 7 games, 2.00 KB.');
    const failed = (...paths) => paths.map((path) => ({ path, reason: 'Access is denied.' }));
    const table = [
      [failed('D:\\A'), 'Added 1 location, 12 games, 0 B; 1 folder could not be read: D:\\A'],
      [failed('D:\\A', 'd:\\B', 'D:\\A'), 'Added 1 location, 12 games, 0 B; 2 folders could not be read: D:\\A, d:\\B'],
      [
        failed('D:\\A', 'D:\\B', 'D:\\C', 'D:\\D'),
        'Added 1 location, 12 games, 0 B; 4 folders could not be read: D:\\A, D:\\B and 2 more',
      ],
    ];
    for (const [list, want] of table) assert.equal(addedText(1, 12, 0, list), want);
  });

  test('commit: the rescanned location goes by id, new ones replace their client at the same path', () => {
    const lib = {
      locations: [
        { id: 'old', client: 'steam', path: 'D:\\Old' },
        { id: 'same', client: 'gog', path: 'D:\\GOG Games' },
        { id: 'other', client: 'ea', path: 'd:\\gog games' },
      ],
    };
    commitLocations(
      lib,
      [
        { id: 'n1', client: 'gog', path: 'D:\\gog games' },
        { id: 'n2', client: 'steam', path: 'E:\\New' },
      ],
      'old',
    );
    assert.deepEqual(
      lib.locations.map((l) => l.id),
      ['other', 'n1', 'n2'],
    );
  });

  test('commit: single games of one launcher in one folder are all kept, and the count says what was added', () => {
    const game = (name, parent = 'D:\\Games') => ({ name, path: `${parent}\\${name}`, bytes: 1 });
    const single = (id, name, client = 'battlenet', parent = 'D:\\Games') => ({
      id,
      client,
      path: parent,
      kind: 'game',
      games: [game(name, parent)],
    });
    const names = (lib) => lib.locations.map((l) => `${l.id}:${l.games.map((g) => g.name).join(',')}`);
    const cases = [
      // [name, library before, fresh locations, replaceId, rootPath, locations after, added]
      [
        'a second "One game" in the same folder',
        [single('a', 'Overwatch')],
        [single('n', 'Diablo')],
        undefined,
        'D:\\Games\\Diablo',
        ['a:Overwatch,Diablo'],
        0,
      ],
      [
        'one scan finding two games in one folder',
        [],
        [single('n1', 'Overwatch'), single('n2', 'Diablo')],
        undefined,
        'D:\\',
        ['n1:Overwatch,Diablo'],
        1,
      ],
      [
        'the same game again replaces itself',
        [single('a', 'Overwatch')],
        [single('n', 'OVERWATCH')],
        undefined,
        'D:\\Games\\OVERWATCH',
        ['a:OVERWATCH'],
        0,
      ],
      [
        'another launcher at the same folder is its own location',
        [single('a', 'Overwatch')],
        [single('n', 'Sims', 'ea')],
        undefined,
        'D:\\Games\\Sims',
        ['a:Overwatch', 'n:Sims'],
        1,
      ],
      [
        'a single game joins a library at its folder',
        [{ id: 'lib', client: 'battlenet', path: 'D:\\Games', kind: 'library', games: [game('Overwatch')] }],
        [single('n', 'Diablo')],
        undefined,
        'D:\\Games\\Diablo',
        ['lib:Overwatch,Diablo'],
        0,
      ],
      [
        'rescanning one of two merged games keeps the other',
        [{ ...single('a', 'Overwatch'), games: [game('Overwatch'), game('Diablo')] }],
        [single('n', 'Overwatch')],
        'a',
        'D:\\Games\\Overwatch',
        ['a:Diablo,Overwatch'],
        0,
      ],
      [
        'rescanning a library replaces it whole',
        [{ id: 'lib', client: 'steam', path: 'E:\\S', kind: 'library', games: [game('Old', 'E:\\S')] }],
        [{ id: 'n', client: 'steam', path: 'E:\\S', kind: 'library', games: [game('New', 'E:\\S')] }],
        'lib',
        'E:\\S',
        ['n:New'],
        1,
      ],
    ];
    for (const [name, before, fresh, replaceId, rootPath, after, added] of cases) {
      const lib = { locations: structuredClone(before) };
      assert.equal(commitLocations(lib, structuredClone(fresh), replaceId, rootPath), added, name);
      assert.deepEqual(names(lib), after, name);
    }
  });

  test('a library found where a location was moved away from takes its place; another launcher keeps its own', () => {
    const moved = {
      id: 'moved',
      client: 'steam',
      path: 'D:\\Libx',
      movedFrom: 'd:\\lib',
      games: [{ path: 'D:\\Libx\\A' }],
    };
    const cases = [
      [{ id: 'n', client: 'steam', path: 'D:\\Lib', kind: 'library', games: [] }, ['n']],
      [{ id: 'n', client: 'epic', path: 'D:\\Lib', kind: 'library', games: [] }, ['moved', 'n']],
      [{ id: 'n', client: 'steam', path: 'D:\\Lib2', kind: 'library', games: [] }, ['moved', 'n']],
    ];
    for (const [fresh, ids] of cases) {
      const lib = { locations: [structuredClone(moved)] };
      commitLocations(lib, [fresh]);
      assert.deepEqual(
        lib.locations.map((l) => l.id),
        ids,
        `${fresh.client} ${fresh.path}`,
      );
    }
  });

  test('Steam hint names only libraries no location covers', () => {
    const lib = { locations: [{ path: 'd:\\steamlibrary\\steamapps\\common' }] };
    const found = [{ otherLibs: ['D:\\SteamLibrary\\', 'E:\\SteamLibrary'] }, { otherLibs: ['E:\\SteamLibrary'] }];
    assert.equal(
      otherLibsHint(lib, found),
      "Steam's library list also names 1 other library: E:\\SteamLibrary. Scan those drives too, or run the PowerShell script to cover every drive at once.",
    );
    assert.match(
      otherLibsHint({ locations: [] }, found),
      /names 2 other libraries: D:\\SteamLibrary\\, E:\\SteamLibrary\./,
    );
    assert.equal(otherLibsHint(lib, [{ otherLibs: ['D:\\SteamLibrary'] }]), null);
    // A folder whose name only begins like the library's is not inside it.
    assert.match(
      otherLibsHint({ locations: [{ path: 'E:\\SteamLibrary2\\steamapps\\common' }] }, [
        { otherLibs: ['E:\\SteamLibrary'] },
      ]),
      /names 1 other library: E:\\SteamLibrary\./,
    );
  });

  test('moving a location rewrites only the games inside its old folder', () => {
    const loc = {
      path: 'D:\\Games',
      games: [
        { path: 'd:\\games\\Foo' },
        { path: 'D:\\Games' },
        { path: 'D:\\Games2\\Bar' },
        { path: 'C:\\Elsewhere\\Baz' },
      ],
    };
    movePaths(loc, '  E:\\Games\\ ');
    assert.equal(loc.path, 'E:\\Games\\');
    assert.deepEqual(
      loc.games.map((g) => g.path),
      ['E:\\Games\\Foo', 'E:\\Games', 'D:\\Games2\\Bar', 'C:\\Elsewhere\\Baz'],
    );
    movePaths(loc, '   ');
    assert.equal(loc.path, 'E:\\Games\\', 'an empty field keeps the old path');
    const root = { path: 'D:\\', games: [{ path: 'D:\\Foo' }] };
    movePaths(root, 'F:\\');
    assert.deepEqual([root.path, root.games[0].path], ['F:\\', 'F:\\Foo']);
  });
});

describe('paced progress while measuring', () => {
  test("at most one update per 120 ms, with the whole scan's totals and the label", async () => {
    const { useClock } = await import('../../../src/shell/clock.js');
    const { scan } = await import('../../../src/library/library.js');
    const { tick } = await import('../../../src/scan/measure.js');
    const { fmtInt } = await import('../../../src/library/format.js');
    const pcur = { textContent: '' };
    globalThis.document = { querySelector: (sel) => (sel === '#pcur' ? pcur : null) };
    let t = 10000;
    useClock({ setTimeout, clearTimeout, now: () => t });
    try {
      Object.assign(scan, { files: 1234, bytes: 1536, lastUi: 0 });
      await tick('Half-Life');
      assert.equal(pcur.textContent, `${fmtInt(1234)} files · 1.50 KB · Half-Life`);
      scan.files = 2000;
      t += 120;
      await tick('Portal');
      assert.equal(pcur.textContent, `${fmtInt(1234)} files · 1.50 KB · Half-Life`, 'not again within 120 ms');
      t += 1;
      await tick('');
      assert.equal(pcur.textContent, `${fmtInt(2000)} files · 1.50 KB`);
    } finally {
      useClock();
      delete globalThis.document;
    }
  });
});
