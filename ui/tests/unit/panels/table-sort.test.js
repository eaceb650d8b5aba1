import { test } from 'node:test';
import assert from 'node:assert/strict';
import { nextSort, sortGames } from '../../../src/panels/table-sort.js';

const games = [
  { name: 'Game 10', client: 'zzz', drive: 'D:', bytes: 5, files: 3, lastModified: '2024-01-01T00:00:00Z' },
  { name: 'game 2', client: 'steam', drive: 'C:', bytes: 5, files: null, lastModified: null },
  { name: 'Ärger', client: 'epic', drive: 'E:', bytes: 9, lastModified: '2023-01-01T00:00:00Z' },
  { name: 'Zulu', client: 'amazon', drive: 'D:', bytes: 1, files: 7, lastPlayed: '2025-02-01T00:00:00Z' },
  { name: 'Alpha', client: 'steam', drive: 'D:', bytes: 1, files: 7, lastPlayed: '2024-12-24T00:00:00Z' },
];
const order = (key, dir) => sortGames(games, key, dir).map((g) => g.name);

test('sorts text by locale with numeric collation, numbers as numbers, stably', () => {
  const cases = [
    ['name', 1, ['Alpha', 'Ärger', 'game 2', 'Game 10', 'Zulu']],
    ['name', -1, ['Zulu', 'Game 10', 'game 2', 'Ärger', 'Alpha']],
    // Equal sizes follow by name, A to Z in both directions.
    ['bytes', -1, ['Ärger', 'game 2', 'Game 10', 'Alpha', 'Zulu']],
    ['bytes', 1, ['Alpha', 'Zulu', 'game 2', 'Game 10', 'Ärger']],
    // Missing file counts sort as 0.
    ['files', 1, ['Ärger', 'game 2', 'Game 10', 'Alpha', 'Zulu']],
    // Missing dates come first ascending and last descending, by name among themselves.
    ['lastModified', 1, ['Alpha', 'game 2', 'Zulu', 'Ärger', 'Game 10']],
    ['lastModified', -1, ['Game 10', 'Ärger', 'Alpha', 'game 2', 'Zulu']],
    ['lastPlayed', -1, ['Zulu', 'Alpha', 'Ärger', 'game 2', 'Game 10']],
    ['lastPlayed', 1, ['Ärger', 'game 2', 'Game 10', 'Alpha', 'Zulu']],
    // Clients sort by display name; an unknown key reads "Other / manual".
    ['client', 1, ['Zulu', 'Ärger', 'Game 10', 'Alpha', 'game 2']],
    ['drive', 1, ['game 2', 'Alpha', 'Game 10', 'Zulu', 'Ärger']],
  ];
  for (const [key, dir, want] of cases) assert.deepEqual(order(key, dir), want, `${key} ${dir}`);
});

test('header clicks flip the same key and start new keys in their natural direction', () => {
  const cases = [
    [{ sortKey: 'bytes', sortDir: -1 }, 'bytes', { sortKey: 'bytes', sortDir: 1 }],
    [{ sortKey: 'bytes', sortDir: 1 }, 'name', { sortKey: 'name', sortDir: 1 }],
    [{ sortKey: 'name', sortDir: 1 }, 'name', { sortKey: 'name', sortDir: -1 }],
    [{ sortKey: 'name', sortDir: 1 }, 'files', { sortKey: 'files', sortDir: -1 }],
    [{ sortKey: 'files', sortDir: -1 }, 'lastModified', { sortKey: 'lastModified', sortDir: -1 }],
    [{ sortKey: 'name', sortDir: 1 }, 'lastPlayed', { sortKey: 'lastPlayed', sortDir: -1 }],
    [{ sortKey: 'bytes', sortDir: -1 }, 'client', { sortKey: 'client', sortDir: 1 }],
    [{ sortKey: 'bytes', sortDir: -1 }, 'drive', { sortKey: 'drive', sortDir: 1 }],
  ];
  for (const [from, key, want] of cases) assert.deepEqual(nextSort(from, key), want);
});

test('games equal on the key and by name keep list order', () => {
  const twins = [
    { name: 'Same', path: 'D:\\A', bytes: 1 },
    { name: 'Same', path: 'E:\\B', bytes: 1 },
    { name: 'Other', path: 'F:\\C', bytes: 1 },
  ];
  for (const dir of [1, -1]) {
    assert.deepEqual(
      sortGames(twins, 'bytes', dir).map((g) => g.path),
      ['F:\\C', 'D:\\A', 'E:\\B'],
    );
  }
});
