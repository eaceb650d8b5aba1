// The checks that keep a location's path honest: typed path shapes, the picked folder's name,
// moves that would count games twice, what a move changes, and what a rescan keeps.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  MSG_PATH_SHAPE,
  alreadyIn,
  alreadyText,
  keepRecorded,
  pathShapeError,
  pickedPathError,
  relocateConflict,
  relocateSummary,
} from '../../../src/scan/relocate-core.js';
import { mergeImport, parseImport } from '../../../src/library/import-core.js';

describe('typed paths', () => {
  test('only full Windows paths that name the folder Windows would use pass', () => {
    const cases = [
      ['D:\\', true],
      ['d:\\SteamLibrary\\steamapps\\common', true],
      ['D:\\Games\\', true],
      ['\\\\nas\\share', true],
      ['\\\\nas\\share\\Games\\Epic', true],
      ['', false],
      ['Games', false],
      ['D:', false],
      ['D:Games', false],
      ['D:/Games', false],
      ['\\\\nas', false],
      ['\\Games', false],
      [' D:\\Games', false],
      ['D:\\Games ', false],
      ['D:\\Games\\\\Epic', false],
      ['D:\\Ga:mes', false],
      ['D:\\Games\\Why?', false],
      ['D:\\Games\\x|y', false],
      ['D:\\Games.\\Epic', false],
      ['D:\\Games\\Epic ', false],
      ['D:\\Ga\u0007mes', false],
    ];
    for (const [text, ok] of cases) assert.equal(pathShapeError(text), ok ? null : MSG_PATH_SHAPE, text);
  });

  test("a browser's picked folder must be where the typed path ends", () => {
    const cases = [
      ['GOG Games', 'E:\\GOG Games', null],
      ['GOG Games', 'e:\\gog games\\', null],
      ['d', 'D:\\', null],
      ['d', 'E:\\Backup\\d', null],
      [
        'GOG Games',
        'X:\\Nope\\Games',
        'The path must end with the folder you picked, "GOG Games", such as D:\\Games\\GOG Games.',
      ],
      ['d', 'X:\\', 'The path must end with the folder you picked, "d", such as D:\\Games\\d.'],
      ['GOG Games', 'GOG Games', MSG_PATH_SHAPE],
    ];
    for (const [name, text, want] of cases) assert.equal(pickedPathError(text, name), want, `${name} ${text}`);
  });
});

const lib = () => ({
  locations: [
    {
      id: 'steam',
      client: 'steam',
      path: 'D:\\SteamLibrary\\steamapps\\common',
      games: [
        { name: 'Cyberpunk 2077', path: 'D:\\SteamLibrary\\steamapps\\common\\Cyberpunk 2077' },
        { name: 'ELDEN RING', path: 'D:\\SteamLibrary\\steamapps\\common\\ELDEN RING' },
      ],
    },
    {
      id: 'gog',
      client: 'gog',
      path: 'E:\\GOG Games',
      games: [{ name: "Baldur's Gate 3", path: 'E:\\GOG Games\\Baldurs Gate 3' }],
    },
    { id: 'empty', client: 'xbox', path: 'F:\\XboxGames', games: [] },
    {
      id: 'manual',
      client: 'other',
      path: 'G:\\Games',
      games: [
        { name: 'Cyberpunk 2077', path: 'G:\\Games\\Cyberpunk 2077' },
        { name: 'Loose', path: 'H:\\Elsewhere\\Loose' },
      ],
    },
  ],
});

describe('moving a location', () => {
  test('a move that would count games of another location again is refused, naming it', () => {
    const l = lib();
    const manual = l.locations[3];
    const cases = [
      ['E:\\Games', null],
      ['D:\\SteamLibrary\\steamapps\\commonx', null],
      ['d:\\steamlibrary\\steamapps\\common\\', 'D:\\SteamLibrary\\steamapps\\common'],
      // Beside another launcher's games is no clash; inside one of them is one install reached twice.
      ['D:\\SteamLibrary\\steamapps', null],
      ['D:\\SteamLibrary\\steamapps\\common\\Cyberpunk 2077', 'D:\\SteamLibrary\\steamapps\\common'],
      // An empty location at that folder still is that folder.
      ['F:\\XboxGames', 'F:\\XboxGames'],
    ];
    for (const [next, clash] of cases) {
      const why = relocateConflict(l, manual, next);
      if (clash === null) assert.equal(why, null, next);
      else assert.match(why ?? '', new RegExp(`^${clash.replace(/\\/g, '\\\\')} is already in your library as `), next);
    }
    assert.equal(
      relocateConflict(l, l.locations[1], 'D:\\SteamLibrary\\steamapps\\common'),
      'D:\\SteamLibrary\\steamapps\\common is already in your library as Steam: both locations would count the same games. The path was not changed.',
    );
    // A game folder the move would put around another launcher's games clashes too.
    const outer = {
      id: 'outer',
      client: 'other',
      path: 'K:\\Top',
      games: [{ name: 'common', path: 'K:\\Top\\common' }],
    };
    assert.match(relocateConflict(l, outer, 'D:\\SteamLibrary\\steamapps') ?? '', /as Steam: /);
    assert.equal(relocateConflict(l, outer, 'D:\\SteamLibrary\\other'), null);
    // A location never clashes with itself.
    assert.equal(relocateConflict(l, l.locations[0], 'D:\\SteamLibrary\\steamapps\\common2'), null);
  });

  test('the summary says how many games move and which the new folder lacks', () => {
    const manual = lib().locations[3];
    const cases = [
      [['Cyberpunk 2077'], 'Other / manual at G:\\Games will be looked for at E:\\Games: 1 game move with it.', 0],
      [
        [],
        'Other / manual at G:\\Games will be looked for at E:\\Games: 1 game move with it. Not in that folder: Cyberpunk 2077.',
        1,
      ],
    ];
    for (const [there, text, missing] of cases) {
      const s = relocateSummary(manual, 'E:\\Games', (name) => there.includes(name));
      assert.deepEqual([s.text, s.moves, s.missing], [text, 1, missing]);
    }
    const steam = lib().locations[0];
    const s = relocateSummary(steam, 'X:\\Lib', () => false);
    assert.equal(
      s.text.endsWith('2 games move with it. Not in that folder: Cyberpunk 2077, ELDEN RING.'),
      true,
      s.text,
    );
  });

  test("a report that still lists a moved location's old folder takes its place: never both", () => {
    const l = lib();
    Object.assign(l.locations[0], {
      path: 'D:\\SteamLibrary\\steamapps\\commonx',
      movedFrom: 'D:\\SteamLibrary\\steamapps\\common',
    });
    l.locations[0].games = l.locations[0].games.map((g) => ({ ...g, path: g.path.replace('common', 'commonx') }));
    const report = (locations) =>
      parseImport(JSON.stringify({ locations }), { newId: () => 'new', now: () => '2026-01-01T00:00:00Z' });
    const steamThere = {
      client: 'steam',
      path: 'D:\\SteamLibrary\\steamapps\\common',
      games: [{ name: 'Cyberpunk 2077', path: 'D:\\SteamLibrary\\steamapps\\common\\Cyberpunk 2077' }],
    };
    // The old folder under another launcher, or another folder, says nothing about the move.
    const cases = [
      [[{ ...steamThere, client: 'epic' }], ['steam', 'gog', 'xbox', 'other', 'epic']],
      [[{ ...steamThere, path: 'D:\\Other' }], ['steam', 'gog', 'xbox', 'other', 'steam']],
      [[steamThere], ['gog', 'xbox', 'other', 'steam']],
    ];
    for (const [locations, clients] of cases) {
      const copy = structuredClone(l);
      mergeImport(copy, report(locations));
      assert.deepEqual(
        copy.locations.map((x) => x.client),
        clients,
      );
    }
  });
});

describe('scanning a folder the library holds', () => {
  test('the location at any of the paths is found, ignoring case and separators and one id', () => {
    const l = lib();
    assert.equal(alreadyIn(l, ['e:\\gog games\\'])?.id, 'gog');
    assert.equal(alreadyIn(l, ['X:\\', 'F:\\XboxGames'])?.id, 'empty');
    assert.equal(alreadyIn(l, ['E:\\GOG Games\\Baldurs Gate 3']), null, 'a game folder is no location');
    assert.equal(alreadyIn(l, ['E:\\GOG Games'], 'gog'), null);
    assert.equal(alreadyText(l.locations[1]), 'Already in your library as GOG Galaxy — scan it again?');
  });

  test("a rescan keeps the launcher's title and records, and takes the fresh sizes", () => {
    const known = {
      name: "Baldur's Gate 3",
      path: 'E:\\GOG Games\\Baldurs Gate 3',
      bytes: 1,
      files: 1,
      from: 'registry: GOG.com\\Games',
      appId: '1456460',
      launch: { kind: 'uri', target: 'goggalaxy://openGameView/1456460' },
      uninstall: null,
      lastPlayed: '2025-01-01T00:00:00Z',
    };
    const fresh = {
      name: 'Baldurs Gate 3',
      path: 'E:\\GOG Games\\Baldurs Gate 3',
      bytes: 99,
      files: 9,
      lastModified: 'x',
    };
    assert.deepEqual(keepRecorded(fresh, known), {
      name: "Baldur's Gate 3",
      path: 'E:\\GOG Games\\Baldurs Gate 3',
      bytes: 99,
      files: 9,
      lastModified: 'x',
      from: 'registry: GOG.com\\Games',
      appId: '1456460',
      launch: { kind: 'uri', target: 'goggalaxy://openGameView/1456460' },
      lastPlayed: '2025-01-01T00:00:00Z',
    });
    assert.deepEqual(keepRecorded(fresh, undefined), fresh);
  });
});
