// The lookup of one game and the queue, with a stand-in fetch and a clock that records waits
// instead of sleeping through them.
import { afterEach, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { onChange } from '../../../src/library/changes.js';
import { useClock } from '../../../src/shell/clock.js';
import {
  info,
  infoDeps,
  infoStatusText,
  lookupGame,
  lookupQueue,
  updateGameInfo,
} from '../../../src/info/game-info.js';
import { defaultLibrary, replaceState, state } from '../../../src/library/library.js';
import {
  APP_1002,
  APP_1010_MUSIC,
  APP_2010,
  SEARCH_ORBIT_10,
  WD_ENTITIES,
  WD_LABELS,
  WD_SEARCH,
} from '../../fixtures/web-answers.mjs';

const GB = 1024 ** 3;
let waits;
let requests;
let routes;
let events;

// Saves land in a storage stand-in and redraws in the change listener, both recorded in order.
const saved = new Map();
globalThis.localStorage = {
  getItem: (k) => saved.get(k) ?? null,
  setItem: (k, v) => {
    events.push('save');
    saved.set(k, String(v));
  },
  removeItem: (k) => saved.delete(k),
};
onChange(() => events.push('render'));

const json = (v) => ({ status: 200, headers: {}, body: JSON.stringify(v) });

beforeEach(() => {
  waits = [];
  requests = [];
  events = [];
  routes = [];
  Object.assign(info, { running: false, done: 0, total: 0, fails: 0, paused: 0, offline: false, rerun: false });
  useClock({
    setTimeout: (fn, ms) => {
      waits.push(ms);
      events.push(`wait ${ms}`);
      queueMicrotask(fn);
    },
    clearTimeout: () => {},
    now: () => Date.UTC(2025, 5, 1),
  });
  Object.assign(infoDeps, {
    fetcher: async (url) => {
      requests.push(url);
      const hit = routes.find(([part]) => url.includes(part));
      if (!hit) throw 'refused';
      return typeof hit[1] === 'function' ? hit[1](url) : json(hit[1]);
    },
    online: () => true,
    status: () => events.push('status'),
  });
  replaceState({ ...defaultLibrary(), locations: [] });
});
afterEach(() => useClock());

const loc = (client, games) => ({ id: client, client, path: `D:\\${client}`, source: 'import', games });
const game = (name, gb, extra = {}) => ({ name, path: `D:\\lib\\${name}`, bytes: gb * GB, files: 1, ...extra });
const keyOf = (client, name) => `${client}|d:\\lib\\${name.toLowerCase()}`;

describe('looking up one game', () => {
  test('a Steam game with an app id is resolved with one store request and no search', async () => {
    routes = [['appids=1002', APP_1002]];
    const rec = await lookupGame({ client: 'steam', name: 'Whatever', appId: '1002' });
    assert.equal(rec.source, 'steam');
    assert.equal(rec.name, 'Orbit Racer 2');
    assert.equal(requests.length, 1);
    assert.deepEqual(waits, []);
  });

  test('an app of another type falls back to searching the name variants, waiting 400 ms after each search', async () => {
    routes = [
      ['appids=1010', APP_1010_MUSIC],
      ['SearchApps/OrbitRacer10', []],
      ['SearchApps/Orbit%20Racer%2010', SEARCH_ORBIT_10],
      ['appids=2010', APP_2010],
    ];
    const rec = await lookupGame({ client: 'steam', name: 'OrbitRacer10', appId: '1010' });
    assert.equal(rec.steamAppId, '2010');
    assert.deepEqual(
      requests.map((u) => new URL(u).pathname + new URL(u).search.replace(/&.*/, '')),
      [
        '/api/appdetails?appids=1010',
        '/actions/SearchApps/OrbitRacer10',
        '/actions/SearchApps/Orbit%20Racer%2010',
        '/api/appdetails?appids=2010',
      ],
    );
    assert.deepEqual(waits, [400, 400]);
  });

  test('"none" only when both services answered; a service that could not be asked leaves the game for later', async () => {
    const NONE = { source: 'none', name: 'Lantern Keep', genres: [], fetchedAt: '2025-06-01T00:00:00.000Z' };
    const cases = [
      [
        'both answer without a match',
        [
          ['SearchApps', []],
          ['wbsearchentities', { search: [] }],
        ],
        NONE,
      ],
      [
        'the store unreachable, Wikidata without a match',
        [['wbsearchentities', { search: [] }]],
        { ...NONE, source: 'error' },
      ],
      [
        'the store without a match, Wikidata down',
        [
          ['SearchApps', []],
          ['wbsearchentities', () => ({ status: 503, body: '' })],
        ],
        { ...NONE, source: 'error' },
      ],
      [
        'the store answering garbage, Wikidata without a match',
        [
          ['SearchApps', () => ({ status: 200, body: '<html>' })],
          ['wbsearchentities', { search: [] }],
        ],
        { ...NONE, source: 'error' },
      ],
    ];
    for (const [name, answers, want] of cases) {
      routes = answers;
      assert.deepEqual(await lookupGame({ client: 'epic', name: 'Lantern Keep' }), want, name);
    }
  });

  test('a store outage stores nothing, is no lost connection, and the next run looks the games up again', async () => {
    replaceState({
      ...defaultLibrary(),
      locations: [loc('epic', [game('A', 4), game('B', 3), game('C', 2), game('D', 1)])],
    });
    routes = [['wbsearchentities', { search: [] }]];
    await updateGameInfo();
    assert.deepEqual(state.meta, {});
    assert.equal(info.offline, false);
    assert.equal(info.done, 4, 'every game was tried');
    routes = [
      ['SearchApps', []],
      ['wbsearchentities', { search: [] }],
    ];
    await updateGameInfo();
    assert.deepEqual(
      Object.values(state.meta).map((m) => [m.name, m.source]),
      [
        ['A', 'none'],
        ['B', 'none'],
        ['C', 'none'],
        ['D', 'none'],
      ],
    );
  });

  test('the store unreachable and a Wikidata match give the Wikidata record', async () => {
    routes = [
      ['wbsearchentities', WD_SEARCH],
      ['props=labels&', WD_LABELS],
      ['props=claims', WD_ENTITIES],
    ];
    const rec = await lookupGame({ client: 'epic', name: 'Lantern Keep' });
    assert.equal(rec.source, 'wikidata');
    assert.deepEqual(rec.genres, ['Action-Adventure', 'Role-Playing', 'Q3']);
  });

  test('both services failing give an "error" record; a rate limit from either rejects at once', async () => {
    assert.equal((await lookupGame({ client: 'epic', name: 'Lantern Keep' })).source, 'error');
    for (const where of ['SearchApps', 'wbsearchentities']) {
      requests = [];
      routes = [
        [where, () => ({ status: 429, body: '' })],
        ['SearchApps', []],
        ['wbsearchentities', { search: [] }],
      ];
      await assert.rejects(lookupGame({ client: 'epic', name: 'Lantern Keep' }), (e) => e.rateLimited === true, where);
    }
  });
});

describe('the queue', () => {
  test('shelf games first, then the largest; paced 1500 ms after each game; saved after each; status then a full render at the end', async () => {
    replaceState({
      ...defaultLibrary(),
      locations: [loc('epic', [game('Small', 1), game('Big', 50), game('Known', 99), game('Tie', 50)])],
      shelf: [keyOf('epic', 'Small')],
      meta: { [keyOf('epic', 'Known')]: { source: 'none', name: 'Known', genres: [], fetchedAt: 'x' } },
    });
    assert.deepEqual(
      lookupQueue().map((g) => g.name),
      ['Small', 'Big', 'Tie'],
    );
    routes = [
      ['SearchApps', []],
      ['wbsearchentities', { search: [] }],
    ];
    await updateGameInfo();
    const searched = requests
      .filter((u) => u.includes('wbsearchentities'))
      .map((u) => new URL(u).searchParams.get('search'));
    assert.deepEqual(searched, ['Small', 'Big', 'Tie']);
    assert.deepEqual(
      Object.keys(state.meta).sort(),
      [keyOf('epic', 'Big'), keyOf('epic', 'Known'), keyOf('epic', 'Small'), keyOf('epic', 'Tie')].sort(),
    );
    const tail = events.filter((e) => !e.startsWith('wait 400'));
    assert.deepEqual(tail, [
      'status',
      'save',
      'status',
      'wait 1500',
      'save',
      'status',
      'wait 1500',
      'save',
      'render',
      'wait 1500',
      'save',
      'render',
    ]);
    assert.equal(info.running, false);
    assert.equal(infoStatusText(), '');
  });

  test('a full render after every fifth game', async () => {
    replaceState({
      ...defaultLibrary(),
      locations: [
        loc(
          'epic',
          Array.from({ length: 7 }, (_, i) => game(`G${i}`, 10 - i)),
        ),
      ],
    });
    routes = [['wbsearchentities', { search: [] }]];
    await updateGameInfo();
    const perGame = events.filter((e) => e === 'render' || e === 'status').slice(1);
    assert.deepEqual(perGame, ['status', 'status', 'status', 'status', 'render', 'status', 'render', 'render']);
  });

  test('three failed lookups in a row: offline, nothing stored, the run stops', async () => {
    replaceState({
      ...defaultLibrary(),
      locations: [loc('epic', [game('A', 4), game('B', 3), game('C', 2), game('D', 1)])],
    });
    await updateGameInfo();
    assert.deepEqual(state.meta, {});
    assert.equal(info.offline, true);
    assert.deepEqual(
      requests.filter((u) => u.includes('wbsearchentities')).map((u) => new URL(u).searchParams.get('search')),
      ['A', 'B', 'C'],
      'D is never asked for',
    );
    assert.equal(infoStatusText(), 'Offline. Game info will appear when the connection is back');
    // The next run with the network present clears the mark and tries again.
    routes = [
      ['SearchApps', []],
      ['wbsearchentities', { search: [] }],
    ];
    await updateGameInfo();
    assert.equal(info.offline, false);
    assert.equal(Object.keys(state.meta).length, 4);
  });

  test('a rate limit pauses 2 minutes and retries the same game once', async () => {
    replaceState({ ...defaultLibrary(), locations: [loc('epic', [game('A', 2), game('B', 1)])] });
    let limited = 1;
    routes = [
      ['SearchApps', []],
      ['wbsearchentities', () => (limited-- > 0 ? { status: 429, body: '' } : json({ search: [] }))],
    ];
    const statuses = [];
    infoDeps.status = () => statuses.push(infoStatusText());
    await updateGameInfo();
    assert.ok(
      statuses.includes("Game info: 0 of 2 looked up, pausing a moment for the store's rate limit"),
      statuses.join('\n'),
    );
    assert.ok(waits.includes(120000));
    assert.deepEqual(
      Object.values(state.meta)
        .map((m) => m.name)
        .sort(),
      ['A', 'B'],
    );
    assert.equal(info.paused, 0);
  });

  test('rate limits in a row: 2, 2, then 5 minute pauses; a failed retry skips the game; the seventh pause ends the run', async () => {
    replaceState({
      ...defaultLibrary(),
      locations: [
        loc(
          'epic',
          Array.from({ length: 9 }, (_, i) => game(`G${i}`, 10 - i)),
        ),
      ],
    });
    routes = [['SearchApps', () => ({ status: 429, body: '' })]];
    await updateGameInfo();
    assert.deepEqual(
      waits.filter((w) => w > 1500),
      [120000, 120000, 300000, 300000, 300000, 300000, 300000],
    );
    assert.deepEqual(state.meta, {});
    assert.equal(info.paused, 0);
    assert.equal(info.running, false);
    // Six games skipped after their failed retries; the seventh game's pause ended the run.
    assert.equal(info.done, 6);
    const searched = requests.map((u) => decodeURIComponent(new URL(u).pathname.split('/').pop()));
    assert.deepEqual([...new Set(searched)], ['G0', 'G1', 'G2', 'G3', 'G4', 'G5', 'G6']);
  });

  test('a game added to the shelf during a run is looked up once the game in progress is done', async () => {
    replaceState({ ...defaultLibrary(), locations: [loc('epic', [game('A', 30), game('B', 20), game('Late', 1)])] });
    routes = [
      [
        'wbsearchentities',
        (url) => {
          if (new URL(url).searchParams.get('search') === 'A' && !state.shelf.length) {
            state.shelf.push(keyOf('epic', 'Late'));
            updateGameInfo();
          }
          return json({ search: [] });
        },
      ],
    ];
    await updateGameInfo();
    const order = [
      ...new Set(
        requests.filter((u) => u.includes('wbsearchentities')).map((u) => new URL(u).searchParams.get('search')),
      ),
    ];
    assert.deepEqual(order, ['A', 'Late', 'B']);
    assert.equal(info.rerun, false);
    assert.equal(info.running, false);
  });

  test('no network: offline at once, no request', async () => {
    replaceState({ ...defaultLibrary(), locations: [loc('epic', [game('A', 1)])] });
    infoDeps.online = () => false;
    await updateGameInfo();
    assert.equal(info.offline, true);
    assert.deepEqual(requests, []);
  });
});

test('status text: found info counted over all games when no run is going', () => {
  const games = Array.from({ length: 10 }, (_, i) => game(`G${i}`, 1));
  const meta = {};
  for (let i = 0; i < 4; i++) meta[keyOf('epic', `G${i}`)] = { source: 'steam', name: 'x', genres: [], fetchedAt: 'x' };
  meta[keyOf('epic', 'G5')] = { source: 'none', name: 'x', genres: [], fetchedAt: 'x' };
  meta[keyOf('epic', 'G6')] = { source: 'error', name: 'x', genres: [], fetchedAt: 'x' };
  replaceState({ ...defaultLibrary(), locations: [loc('epic', games)], meta });
  assert.equal(infoStatusText(), 'Game info available for 4 of 10 games');
  Object.assign(info, { running: true, done: 3, total: 6 });
  assert.equal(infoStatusText(), 'Game info: 3 of 6 looked up');
});
