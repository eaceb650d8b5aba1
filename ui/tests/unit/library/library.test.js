import { test } from 'node:test';
import assert from 'node:assert/strict';
import { clientColor, clientName, clientSlot } from '../../../src/library/clients.js';
import {
  allGames,
  countedGames,
  findGame,
  genresOf,
  logoFor,
  metaOf,
  replaceState,
  state,
  defaultLibrary,
} from '../../../src/library/library.js';
import { clientChip } from '../../../src/shell/marks.js';

function library(extra = {}) {
  replaceState({
    ...defaultLibrary(),
    locations: [
      {
        id: 'a',
        client: 'steam',
        path: 'D:\\Steam\\common',
        source: 'import',
        games: [
          { name: 'One', path: 'D:\\Steam\\common\\One', bytes: 10 },
          { name: 'NoPath', bytes: 5 },
        ],
      },
      {
        id: 'b',
        client: 'zzz',
        path: '\\\\nas\\games',
        source: 'browser',
        games: [{ name: 'Two', path: 'E:\\Two', bytes: 1, client: 'steam' }],
      },
    ],
    ...extra,
  });
}

test('allGames flattens locations in order and lets location fields win', () => {
  library();
  const games = allGames();
  assert.deepEqual(
    games.map((g) => [g.name, g.client, g.locId, g.source, g.drive]),
    [
      ['One', 'steam', 'a', 'import', 'D:'],
      ['NoPath', 'steam', 'a', 'import', 'D:'],
      ['Two', 'zzz', 'b', 'browser', 'E:'],
    ],
  );
  assert.equal(findGame('zzz|e:\\two').name, 'Two');
  assert.equal(findGame('steam|e:\\two'), null);
});

test('unknown client keys read as "Other / manual" in slot 8', () => {
  assert.equal(clientName('zzz'), 'Other / manual');
  assert.equal(clientSlot('zzz'), 8);
  assert.equal(clientColor('ubisoft'), 'var(--s7)');
  assert.equal(clientName('riot'), 'Riot');
});

test('metaOf hides "error" records and keeps "none" records', () => {
  library({
    meta: {
      'steam|d:\\steam\\common\\one': { source: 'error', genres: ['X'] },
      'zzz|e:\\two': { source: 'none', genres: [] },
    },
  });
  const [one, , two] = allGames();
  assert.equal(metaOf(one), null);
  assert.deepEqual(genresOf(one), []);
  assert.equal(metaOf(two).source, 'none');
});

test('a failed logo extraction ("") counts as no logo and shows the dot', () => {
  library({ icons: { 'launcher|steam': '', 'launcher|epic': 'data:image/png;base64,AA' } });
  assert.equal(logoFor('steam'), undefined);
  assert.match(clientChip('steam'), /<i><\/i>Steam<\/span>$/);
  assert.match(clientChip('epic'), /<img class="lg" src="data:image\/png;base64,AA" alt="">/);
  assert.match(clientChip('epic'), /--c:var\(--s2\)/);
});

test('replaceState keeps a stored "__proto__" member as plain data', () => {
  replaceState(JSON.parse('{"locations":[],"__proto__":{"polluted":true}}'));
  assert.equal(state.polluted, undefined);
  assert.ok(Object.hasOwn(state, '__proto__'));
});

test('a game folder reached through two locations counts once; nested game folders add up to the disk', () => {
  const GB = 1024 ** 3;
  const loc = (id, client, source, games) => ({ id, client, path: 'D:\\x', source, games });
  const g = (name, path, gb, files = 10) => ({ name, path, bytes: gb * GB, files });
  const cases = [
    [
      'a Steam library and a folder scan of the same common folder',
      [
        loc('scan', 'other', 'browser', [
          g('Portal', 'D:\\Steam\\steamapps\\common\\Portal', 5),
          g('Mod', 'D:\\Steam\\steamapps\\common\\Mod', 1),
        ]),
        loc('steam', 'steam', 'import', [g('Portal', 'd:\\steam\\steamapps\\common\\portal\\', 5)]),
      ],
      [
        ['Portal', 'steam', 5],
        ['Mod', 'other', 1],
      ],
    ],
    [
      'paths with forward slashes are the same folder',
      [loc('a', 'gog', 'import', [g('W', 'E:\\GOG\\W', 3)]), loc('b', 'gog', 'import', [g('W', 'E:/GOG/W/', 3)])],
      [['W', 'gog', 3]],
    ],
    [
      'a folder scanned as one game holding games scanned on their own',
      [
        loc('outer', 'other', 'browser', [g('Games', 'F:\\Games', 30, 100)]),
        loc('inner', 'epic', 'import', [
          g('A', 'F:\\Games\\A', 10, 40),
          g('B', 'F:\\Games\\B\\Deep', 5, 10),
          g('A2', 'F:\\Games\\A2', 1),
        ]),
      ],
      [
        ['Games', 'other', 14],
        ['A', 'epic', 10],
        ['B', 'epic', 5],
        ['A2', 'epic', 1],
      ],
    ],
    [
      'games without a path are never merged',
      [
        loc('a', 'other', 'browser', [
          { name: 'X', bytes: GB },
          { name: 'Y', bytes: GB },
        ]),
      ],
      [
        ['X', 'other', 1],
        ['Y', 'other', 1],
      ],
    ],
  ];
  for (const [name, locations, want] of cases) {
    replaceState({ ...defaultLibrary(), locations });
    const counted = countedGames();
    assert.deepEqual(
      counted.map((x) => [x.name, x.client, x.bytes / GB]),
      want,
      name,
    );
    assert.equal(
      allGames().length,
      locations.reduce((n, l) => n + l.games.length, 0),
      `${name}: the locations keep every entry`,
    );
  }
  replaceState({
    ...defaultLibrary(),
    locations: [
      loc('outer', 'other', 'browser', [g('Games', 'F:\\Games', 30, 100)]),
      loc('inner', 'epic', 'import', [g('A', 'F:\\Games\\A', 10, 40)]),
    ],
  });
  assert.equal(countedGames()[0].files, 60, 'the outer folder counts the files the inner one does not hold');
});
