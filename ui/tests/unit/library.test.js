import { test } from 'node:test';
import assert from 'node:assert/strict';
import { clientColor, clientName, clientSlot } from '../../src/clients.js';
import { allGames, clientChip, findGame, genresOf, logoFor, metaOf, replaceState, state, defaultLibrary } from '../../src/library.js';

function library(extra = {}) {
  replaceState({
    ...defaultLibrary(),
    locations: [
      { id: 'a', client: 'steam', path: 'D:\\Steam\\common', source: 'import', games: [
        { name: 'One', path: 'D:\\Steam\\common\\One', bytes: 10 },
        { name: 'NoPath', bytes: 5 },
      ] },
      { id: 'b', client: 'zzz', path: '\\\\nas\\games', source: 'browser', games: [{ name: 'Two', path: 'E:\\Two', bytes: 1, client: 'steam' }] },
    ],
    ...extra,
  });
}

test('allGames flattens locations in order and lets location fields win', () => {
  library();
  const games = allGames();
  assert.deepEqual(games.map((g) => [g.name, g.client, g.locId, g.source, g.drive]), [
    ['One', 'steam', 'a', 'import', 'D:'],
    ['NoPath', 'steam', 'a', 'import', 'D:'],
    ['Two', 'zzz', 'b', 'browser', 'E:'],
  ]);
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
  library({ meta: {
    'steam|d:\\steam\\common\\one': { source: 'error', genres: ['X'] },
    'zzz|e:\\two': { source: 'none', genres: [] },
  } });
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
