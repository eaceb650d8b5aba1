import { beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  chipKeys,
  facets,
  filteredGames,
  filtersActive,
  pruneFilters,
  toggleIn,
} from '../../../src/library/filters.js';
import { allGames, defaultLibrary, defaultUi, replaceState, ui } from '../../../src/library/library.js';

const GB = 1024 ** 3;

beforeEach(() => {
  Object.assign(ui, defaultUi());
  replaceState({
    ...defaultLibrary(),
    locations: [
      {
        id: 's',
        client: 'steam',
        path: 'D:\\Steam',
        source: 'import',
        games: [
          { name: 'Alpha', path: 'D:\\Steam\\Alpha', bytes: GB },
          { name: 'Beta', path: 'D:\\Steam\\Beta', bytes: GB - 1 },
          { name: 'Gamma', path: 'C:\\Steam\\Gamma', bytes: 30 * GB },
        ],
      },
      {
        id: 'e',
        client: 'epic',
        path: 'D:\\Epic',
        source: 'browser',
        games: [
          { name: 'Delta', path: 'D:\\Epic\\Delta', bytes: 5 * GB },
          { name: 'Steamy', path: 'E:\\Epic\\Steamy', bytes: 0 },
        ],
      },
    ],
    meta: {
      'steam|d:\\steam\\alpha': { source: 'steam', genres: ['Action', 'Adventure'] },
      'steam|d:\\steam\\beta': { source: 'steam', genres: ['Action'] },
      'epic|d:\\epic\\delta': { source: 'wikidata', genres: ['Adventure', 'Action', 'RPG'] },
      'steam|c:\\steam\\gamma': { source: 'error', genres: ['Action'] },
    },
  });
});

const names = (games) => games.map((g) => g.name);

test('with no filters the list comes back whole and in order', () => {
  const all = allGames();
  assert.equal(filtersActive(), false);
  assert.deepEqual(filteredGames(all), all);
});

test('each filter narrows as specified', () => {
  const cases = [
    ['search of spaces is no filter', { search: '   ' }, ['Alpha', 'Beta', 'Gamma', 'Delta', 'Steamy'], false],
    ['search spans client name and drive', { search: 'steam d:' }, ['Alpha', 'Beta'], true],
    ['search is case-insensitive, over names, paths and genres', { search: 'RPG' }, ['Delta'], true],
    ['search finds a client display name', { search: 'epic games' }, ['Delta', 'Steamy'], true],
    ['genres combine by AND', { genreFilter: new Set(['Action', 'Adventure']) }, ['Alpha', 'Delta'], true],
    ['an "error" record gives no genres', { genreFilter: new Set(['Action']) }, ['Alpha', 'Beta', 'Delta'], true],
    ['exactly 1 GB passes "1 GB and up"', { minGB: 1 }, ['Alpha', 'Gamma', 'Delta'], true],
    ['source of the location', { source: 'browser' }, ['Delta', 'Steamy'], true],
    ['clients', { clientFilter: new Set(['epic']) }, ['Delta', 'Steamy'], true],
    ['drives of the game path', { driveFilter: new Set(['C:', 'E:']) }, ['Gamma', 'Steamy'], true],
  ];
  for (const [name, set, want, active] of cases) {
    Object.assign(ui, defaultUi(), set);
    assert.deepEqual(names(filteredGames(allGames())), want, name);
    assert.equal(filtersActive(), active, `${name}: filtersActive`);
  }
});

test('skip leaves out exactly one filter', () => {
  Object.assign(ui, { clientFilter: new Set(['epic']), driveFilter: new Set(['D:']) });
  const all = allGames();
  assert.deepEqual(names(filteredGames(all)), ['Delta']);
  assert.deepEqual(names(filteredGames(all, 'client')), ['Alpha', 'Beta', 'Delta']);
  assert.deepEqual(names(filteredGames(all, 'drive')), ['Delta', 'Steamy']);
});

test('chip order: clients by slot, drives by bytes, genres by count then name', () => {
  const keys = chipKeys(allGames());
  assert.deepEqual(keys.clients, ['steam', 'epic']);
  assert.deepEqual(keys.drives, ['C:', 'D:', 'E:']);
  assert.deepEqual(keys.genres, ['Action', 'Adventure', 'RPG']);
});

test('facets count each chip under the other filters', () => {
  Object.assign(ui, { clientFilter: new Set(['steam']), genreFilter: new Set(['Action']) });
  const f = facets(allGames());
  // Client chips ignore the client filter but keep the genre filter.
  assert.deepEqual(Object.fromEntries(f.clients), {
    steam: { n: 2, bytes: 2 * GB - 1 },
    epic: { n: 1, bytes: 5 * GB },
  });
  assert.deepEqual(Object.fromEntries(f.drives), { 'D:': { n: 2, bytes: 2 * GB - 1 } });
  // The selected genre's figure is the shown list itself; another genre is what adding it leaves.
  assert.deepEqual(f.genres.get('Action'), { n: 2, bytes: 2 * GB - 1 });
  assert.deepEqual(f.genres.get('Adventure'), { n: 1, bytes: GB });
  assert.equal(f.genres.get('RPG'), undefined);
});

test('facets leave out only a chosen filter of their own row, and follow every other filter', () => {
  const cases = [
    [
      'nothing chosen',
      {},
      { steam: { n: 3, bytes: 32 * GB - 1 }, epic: { n: 2, bytes: 5 * GB } },
      { 'D:': { n: 3, bytes: 7 * GB - 1 }, 'C:': { n: 1, bytes: 30 * GB }, 'E:': { n: 1, bytes: 0 } },
      { Action: { n: 3, bytes: 7 * GB - 1 }, Adventure: { n: 2, bytes: 6 * GB }, RPG: { n: 1, bytes: 5 * GB } },
    ],
    [
      'a drive chosen: the drive chips still offer the others',
      { driveFilter: new Set(['D:']) },
      { steam: { n: 2, bytes: 2 * GB - 1 }, epic: { n: 1, bytes: 5 * GB } },
      { 'D:': { n: 3, bytes: 7 * GB - 1 }, 'C:': { n: 1, bytes: 30 * GB }, 'E:': { n: 1, bytes: 0 } },
      { Action: { n: 3, bytes: 7 * GB - 1 }, Adventure: { n: 2, bytes: 6 * GB }, RPG: { n: 1, bytes: 5 * GB } },
    ],
    [
      'a search narrows every row',
      { search: 'gamma' },
      { steam: { n: 1, bytes: 30 * GB } },
      { 'C:': { n: 1, bytes: 30 * GB } },
      {},
    ],
    [
      'a size floor narrows every row',
      { minGB: 2 },
      { steam: { n: 1, bytes: 30 * GB }, epic: { n: 1, bytes: 5 * GB } },
      { 'C:': { n: 1, bytes: 30 * GB }, 'D:': { n: 1, bytes: 5 * GB } },
      { Adventure: { n: 1, bytes: 5 * GB }, Action: { n: 1, bytes: 5 * GB }, RPG: { n: 1, bytes: 5 * GB } },
    ],
  ];
  for (const [name, set, clients, drives, genres] of cases) {
    Object.assign(ui, defaultUi(), set);
    const all = allGames();
    for (const f of [facets(all), facets(all, filteredGames(all))]) {
      assert.deepEqual(Object.fromEntries(f.clients), clients, `${name}: clients`);
      assert.deepEqual(Object.fromEntries(f.drives), drives, `${name}: drives`);
      assert.deepEqual(Object.fromEntries(f.genres), genres, `${name}: genres`);
    }
  }
});

test('pruning drops chosen keys that no chip offers any more', () => {
  Object.assign(ui, {
    driveFilter: new Set(['D:', 'Z:']),
    clientFilter: new Set(['gog']),
    genreFilter: new Set(['Action', 'Gone']),
  });
  pruneFilters(chipKeys(allGames()));
  assert.deepEqual([[...ui.driveFilter], [...ui.clientFilter], [...ui.genreFilter]], [['D:'], [], ['Action']]);
});

test('toggleIn adds and removes', () => {
  const s = new Set(['a']);
  toggleIn(s, 'b');
  toggleIn(s, 'a');
  assert.deepEqual([...s], ['b']);
});

test('search across punctuation, word order and fields keeps every match the typed text finds', () => {
  replaceState({
    ...defaultLibrary(),
    locations: [
      {
        id: 's',
        client: 'steam',
        path: 'D:\\SteamLibrary\\steamapps\\common',
        games: [
          { name: 'Counter-Strike 2', path: 'D:\\SteamLibrary\\steamapps\\common\\Counter-Strike Global Offensive' },
          { name: 'ELDEN RING', path: 'D:\\SteamLibrary\\steamapps\\common\\ELDEN RING' },
          { name: 'Dead Cells', path: 'D:\\SteamLibrary\\steamapps\\common\\Dead Cells' },
        ],
      },
      {
        id: 'e',
        client: 'epic',
        path: 'E:\\Epic',
        games: [
          { name: 'ELDEN RING NIGHTREIGN', path: 'E:\\Epic\\EldenNightreign' },
          { name: "Baldur's Gate 3", path: 'E:\\Epic\\BaldursGate3' },
          { name: 'Pokémon Trails', path: 'E:\\Epic\\Trails' },
        ],
      },
    ],
    meta: { 'epic|e:\\epic\\trails': { source: 'steam', genres: ['Role-playing'] } },
  });
  const CS = 'Counter-Strike 2';
  const ER = 'ELDEN RING';
  const DC = 'Dead Cells';
  const NR = 'ELDEN RING NIGHTREIGN';
  const BG = "Baldur's Gate 3";
  const PT = 'Pokémon Trails';
  // [query, what the typed text alone found, what the search finds]
  const cases = [
    ['counter-strike', [CS], [CS]],
    ['elden ring', [ER, NR], [ER, NR]],
    ['steam d:', [CS, ER, DC], [CS, ER, DC]],
    ['d:\\steamlibrary', [CS, ER, DC], [CS, ER, DC]],
    ['epic games', [NR, BG, PT], [NR, BG, PT]],
    ["baldur's", [BG], [BG]],
    ['role-playing', [PT], [PT]],
    ['ring nigh', [NR], [NR]],
    ['e:', [NR, BG, PT], [NR, BG, PT]],
    ['counter strike', [], [CS]],
    ['strike counter', [], [CS]],
    ['counterstrike', [], [CS]],
    ['steam elden', [], [ER]],
    ['elden steam', [], [ER]],
    ['baldurs gate', [], [BG]],
    ['pokemon', [], [PT]],
    ['role playing epic', [], [PT]],
    ['nightreign elden', [], [NR]],
    // A lone letter matches only as typed, so a drive does not widen to every name with that letter.
    ['steam e:', [], []],
    ['cells d', [], [DC]],
    ['counter zzz', [], []],
    ['strike-counter', [], []],
  ];
  for (const [query, before, want] of cases) {
    ui.search = query;
    const got = names(filteredGames(allGames()));
    assert.deepEqual(got, want, query);
    for (const name of before) assert.ok(got.includes(name), `${query}: still finds ${name}`);
  }
});
