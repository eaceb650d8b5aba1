import { test } from 'node:test';
import assert from 'node:assert/strict';
import { replaceState, state, defaultLibrary } from '../../../src/library/library.js';
import { commit, onChange, wireStorageSync } from '../../../src/library/changes.js';
import {
  BACKUP_KEY,
  KEPT_TEXT,
  LIBRARY_KEY,
  MISSING_GAMES_TEXT,
  NOT_KEPT_TEXT,
  PART_NAMES,
  PART_NOT_KEPT_TEXT,
  SAVE_FAILED_TEXT,
  clearBackups,
  load,
  onStorageNotice,
  partKey,
  partKeptText,
  readStored,
  save,
  storedBackups,
} from '../../../src/library/storage.js';
import { GAMES_PREFIX, gamesKey, hashRef, splitGames } from '../../../src/library/stored-games.js';

/**
 * A local-storage stand-in with quotas counted in characters, like the browser's: `quota` for
 * one value, `total` for all of them together. Writes are logged by key.
 */
function memoryStorage(quota = Infinity, { disabled = false, total = Infinity } = {}) {
  const data = new Map();
  const used = () => [...data].reduce((n, [k, v]) => n + k.length + v.length, 0);
  // Changed by a test to make room, as the user does by clearing other sites' data.
  const limits = { quota, total };
  return {
    data,
    limits,
    writes: [],
    getItem: (k) => {
      if (disabled) throw new Error('SecurityError');
      return data.has(k) ? data.get(k) : null;
    },
    setItem(k, v) {
      if (disabled) throw new Error('SecurityError');
      const text = String(v);
      const after = used() - (data.has(k) ? k.length + data.get(k).length : 0) + k.length + text.length;
      if (text.length > limits.quota || after > limits.total)
        throw Object.assign(new Error('quota'), { name: 'QuotaExceededError' });
      data.set(k, text);
      this.writes.push(k);
    },
    removeItem: (k) => data.delete(k),
    get length() {
      return data.size;
    },
    key: (i) => [...data.keys()][i] ?? null,
  };
}

const loc = (id, games = []) => ({ id, client: 'steam', path: `D:\\${id}`, source: 'import', scannedAt: 't', games });
const game = (name) => ({ name, path: `D:\\lib\\${name}`, bytes: 1, files: 1, lastModified: null });

test('load repairs members and keeps unknown ones', () => {
  const cases = [
    ['missing entry', undefined, defaultLibrary()],
    ['not JSON', '{nope', defaultLibrary()],
    ['no locations list', JSON.stringify({ locations: 'x', shelf: ['a'] }), defaultLibrary()],
    ['a list at the top', JSON.stringify([{ games: [] }]), defaultLibrary()],
    [
      'bad members repaired',
      JSON.stringify({
        locations: [{ id: 'l' }],
        shelf: 'oops',
        roots: null,
        drives: {},
        meta: [],
        icons: 'x',
        launchers: null,
        launchOverride: 5,
        extra: { keep: 1 },
      }),
      { ...defaultLibrary(), locations: [{ id: 'l' }], extra: { keep: 1 } },
    ],
    [
      'good members kept',
      JSON.stringify({ locations: [], shelf: ['steam|x'], meta: { 'steam|x': { source: 'none' } } }),
      { ...defaultLibrary(), shelf: ['steam|x'], meta: { 'steam|x': { source: 'none' } } },
    ],
  ];
  for (const [name, stored, want] of cases) {
    const s = memoryStorage();
    if (stored !== undefined) s.data.set(LIBRARY_KEY, stored);
    load(s);
    assert.deepEqual({ ...state }, want, name);
    // Loaded again from what the first load left in storage: the same library.
    load(s);
    assert.deepEqual({ ...state }, want, `${name}, second start`);
  }
});

test('load survives storage that throws', () => {
  replaceState({ ...defaultLibrary(), locations: [{ id: 'old' }] });
  load(memoryStorage(Infinity, { disabled: true }));
  assert.deepEqual(state.locations, []);
});

test('save writes the library in parts, round-tripping through load', () => {
  const s = memoryStorage();
  const lib = {
    ...defaultLibrary(),
    locations: [loc('x', [game('G')])],
    roots: [{ client: 'steam', path: 'D:\\', from: 'f', exists: true }],
    shelf: ['steam|d:\\lib\\g'],
    meta: { 'steam|d:\\lib\\g': { source: 'none', genres: [] } },
    icons: { 'launcher|steam': 'data:x' },
    launchers: { steam: 'C:\\Steam\\steam.exe' },
    future: 1,
  };
  // A stored "__proto__" member stays a plain member on its way through.
  Object.defineProperty(lib, '__proto__', {
    value: { odd: true },
    enumerable: true,
    writable: true,
    configurable: true,
  });
  replaceState(structuredClone(lib));
  assert.equal(save({ storage: s, notify: assert.fail }), 'full');
  // The location's games under a key of their own, which the location names.
  const { gamesRef } = JSON.parse(s.data.get(partKey('locations'))).locations[0];
  assert.deepEqual([...s.data.keys()].sort(), [...PART_NAMES.map(partKey), gamesKey(gamesRef)].sort());
  assert.equal(s.data.get(gamesKey(gamesRef)), JSON.stringify(lib.locations[0].games));
  assert.deepEqual(JSON.parse(s.data.get(partKey('shelf'))), { shelf: lib.shelf });
  replaceState(defaultLibrary());
  assert.equal(load(s), null);
  assert.deepEqual({ ...state }, lib);
  assert.equal(Object.getPrototypeOf(state), Object.prototype);
});

test('a library stored whole under the old key moves into parts once, nothing lost', () => {
  const old = {
    ...defaultLibrary(),
    locations: [loc('a', [game('G')]), loc('b')],
    shelf: ['steam|d:\\lib\\g'],
    meta: { k: { source: 'steam', name: 'G', genres: ['RPG'] } },
    icons: { 'launcher|steam': 'data:y' },
    launchers: { steam: 'S' },
    launchOverride: { k: { kind: 'exe', target: 'x' } },
    future: { kept: true },
  };
  const raw = JSON.stringify(old);
  const cases = [
    ['room for both copies', memoryStorage()],
    // The parts fit only once the old copy is gone: it goes first.
    ['room for one copy', memoryStorage(Infinity, { total: raw.length + 320 })],
  ];
  for (const [name, s] of cases) {
    s.data.set(LIBRARY_KEY, raw);
    assert.equal(load(s), null, name);
    assert.deepEqual({ ...state }, old, name);
    assert.equal(s.data.has(LIBRARY_KEY), false, `${name}: the old key is moved over`);
    assert.deepEqual(readStored(s), old, name);
    load(s);
    assert.deepEqual({ ...state }, old, `${name}: read back from the parts`);
  }
  // When even the parts alone do not fit, the old copy is put back as it was.
  const tight = memoryStorage(Infinity, { total: raw.length + 20 });
  tight.data.set(LIBRARY_KEY, raw);
  load(tight);
  assert.deepEqual({ ...state }, old);
  assert.equal(tight.data.get(LIBRARY_KEY), raw);
});

test('a shelf change writes the shelf part alone', () => {
  const shared = memoryStorage();
  globalThis.localStorage = shared;
  try {
    shared.data.set(LIBRARY_KEY, JSON.stringify({ ...defaultLibrary(), locations: [loc('a', [game('G')])] }));
    load(shared);
    shared.writes.length = 0;
    commit((lib) => lib.shelf.push('steam|d:\\lib\\g'), { parts: ['shelf'] });
    assert.deepEqual(shared.writes, [partKey('shelf')]);
    // A change that names no part writes whatever changed, and nothing else.
    shared.writes.length = 0;
    commit((lib) => {
      lib.meta.k = { source: 'none' };
    });
    assert.deepEqual(shared.writes, [partKey('meta')]);
    assert.deepEqual(readStored(shared).shelf, ['steam|d:\\lib\\g']);
  } finally {
    delete globalThis.localStorage;
  }
});

test('a library over the quota is saved without its icon cache, never losing locations', () => {
  const icon = `data:image/png;base64,${'A'.repeat(5000)}`;
  const lib = {
    ...defaultLibrary(),
    locations: [{ id: 'keep', client: 'steam', path: 'D:\\', games: [{ name: 'G', path: 'D:\\G', bytes: 1 }] }],
    shelf: ['steam|d:\\g'],
    meta: { 'steam|d:\\g': { source: 'none', genres: [] } },
    icons: { 'launcher|steam': icon, 'ico2|steam|d:\\g': icon },
  };
  const cases = [
    ['the icons alone too large', memoryStorage(2000)],
    ['all parts together too large', memoryStorage(Infinity, { total: 3000 })],
  ];
  for (const [name, s] of cases) {
    replaceState(structuredClone(lib));
    const notes = [];
    assert.equal(save({ storage: s, notify: (m) => notes.push(m) }), 'lean', name);
    assert.deepEqual(notes, [], name);
    // The running page keeps its icons; only the stored copy goes without them.
    assert.equal(state.icons['launcher|steam'], icon, name);
    assert.deepEqual(readStored(s), { ...lib, icons: {} }, name);
  }
  // Icons stored while there was room give way to a folder's games that grew later.
  const s = memoryStorage(Infinity, { total: 6500 });
  replaceState({ ...structuredClone(lib), icons: { 'launcher|steam': icon } });
  assert.equal(save({ storage: s, notify: assert.fail }), 'full');
  const grown = Array.from({ length: 40 }, (_, i) => ({ name: `G${i}`, path: `D:\\G${i}`, bytes: 1 }));
  state.locations[0].games = grown;
  assert.equal(save({ storage: s, notify: assert.fail, parts: ['locations'] }), 'lean');
  assert.deepEqual(readStored(s).locations[0].games, grown);
});

test('when even the lean copy does not fit, the user is told once', () => {
  replaceState({ ...defaultLibrary(), locations: [{ id: 'big', path: 'x'.repeat(500), games: [] }] });
  const s = memoryStorage(300);
  const notes = [];
  const notify = (m) => notes.push(m);
  assert.equal(save({ storage: s, notify }), 'failed');
  assert.equal(save({ storage: s, notify }), 'failed');
  assert.deepEqual(notes, [SAVE_FAILED_TEXT]);
  // A later success re-arms the notice for the next failure.
  replaceState(defaultLibrary());
  assert.equal(save({ storage: s, notify }), 'full');
  replaceState({ ...defaultLibrary(), locations: [{ id: 'big', path: 'x'.repeat(500), games: [] }] });
  assert.equal(save({ storage: s, notify }), 'failed');
  assert.equal(notes.length, 2);
});

test('a stored library the page cannot read is kept under a backup key before anything is saved over it', () => {
  const cases = [
    ['damaged text', '{"locations": [', null],
    ['another shape', JSON.stringify({ version: 2, folders: [{ id: 'x' }] }), null],
    ['a different older backup stays', '[1,2]', 'an older backup'],
  ];
  for (const [name, raw, older] of cases) {
    const s = memoryStorage();
    s.data.set(LIBRARY_KEY, raw);
    if (older) s.data.set(BACKUP_KEY, older);
    assert.equal(load(s), KEPT_TEXT, name);
    assert.deepEqual({ ...state }, defaultLibrary(), name);
    const backups = [...s.data].filter(([k]) => k.startsWith(BACKUP_KEY));
    assert.ok(
      backups.some(([, v]) => v === raw),
      `${name}: the stored text is kept`,
    );
    if (older) assert.equal(s.data.get(BACKUP_KEY), older, `${name}: the older backup is not overwritten`);
    assert.equal(save({ storage: s, notify: assert.fail }), 'full', name);
    assert.equal(load(s), null, `${name}: the next start finds the new library`);
  }
});

test('with no room for the backup, the unreadable library is not saved over', () => {
  const raw = JSON.stringify({ version: 2, folders: 'x'.repeat(400) });
  const s = memoryStorage(300);
  s.data.set(LIBRARY_KEY, raw);
  assert.equal(load(s), NOT_KEPT_TEXT);
  replaceState({ ...defaultLibrary(), shelf: ['a'] });
  save({ storage: s, notify: () => {} });
  assert.equal(s.data.get(LIBRARY_KEY), raw);
  // Each start tries the copy again; once there is room it is made and the parts are read.
  const roomy = memoryStorage();
  for (const [k, v] of s.data) roomy.data.set(k, v);
  assert.equal(load(roomy), KEPT_TEXT);
  assert.equal(roomy.data.get(BACKUP_KEY), raw);
  assert.deepEqual(state.shelf, ['a']);
  // A readable library and nothing stored need no backup.
  for (const stored of [JSON.stringify({ locations: [] }), undefined]) {
    const t = memoryStorage();
    if (stored) t.data.set(LIBRARY_KEY, stored);
    assert.equal(load(t), null);
    assert.equal(
      [...t.data.keys()].some((k) => k.includes('.backup')),
      false,
    );
  }
});

test('a part the page cannot read is kept aside and starts empty; the other parts load', () => {
  const lib = {
    ...defaultLibrary(),
    locations: [loc('a', [game('G')])],
    shelf: ['steam|d:\\lib\\g'],
    meta: { k: { source: 'none' } },
  };
  const cases = [
    ['damaged shelf', 'shelf', '{"shelf": ['],
    ['locations without a list', 'locations', JSON.stringify({ locations: { a: 1 } })],
    ['info as a list', 'meta', '[1]'],
  ];
  for (const [name, part, raw] of cases) {
    const s = memoryStorage();
    replaceState(structuredClone(lib));
    save({ storage: s, notify: assert.fail });
    s.data.set(partKey(part), raw);
    assert.equal(load(s), partKeptText([`${partKey(part)}.backup`]), name);
    assert.equal(s.data.get(`${partKey(part)}.backup`), raw, name);
    const want = {
      ...structuredClone(lib),
      ...Object.fromEntries(
        (part === 'locations' ? ['locations', 'roots', 'drives'] : [part]).map((k) => [k, defaultLibrary()[k]]),
      ),
    };
    assert.deepEqual({ ...state }, want, name);
  }
  // With no room for the copy, that part is not written over; the rest still saves.
  const s = memoryStorage(60);
  s.data.set(partKey('shelf'), `{"shelf": [${'"x",'.repeat(20)}`);
  assert.equal(load(s), PART_NOT_KEPT_TEXT);
  state.shelf.push('new');
  state.launchers.steam = 'S';
  assert.equal(save({ storage: s, notify: () => {} }), 'failed');
  assert.match(s.data.get(partKey('shelf')), /^\{"shelf": \["x",/);
  assert.deepEqual(JSON.parse(s.data.get(partKey('settings'))).launchers, { steam: 'S' });
});

test('two windows, one storage: a change lands on top of what the other window saved', () => {
  const shared = memoryStorage();
  globalThis.localStorage = shared;
  try {
    shared.data.set(
      LIBRARY_KEY,
      JSON.stringify({ ...defaultLibrary(), locations: [loc('a'), loc('b')], shelf: ['k1', 'k2'] }),
    );
    load(shared);
    let redraws = 0;
    onChange(() => redraws++);
    // The other window reorders the shelf and saves that part...
    shared.data.set(partKey('shelf'), JSON.stringify({ shelf: ['k2', 'k1'] }));
    // ...then this one removes a location: the reorder survives, in memory and in storage.
    commit(
      (lib) => {
        lib.locations = lib.locations.filter((l) => l.id !== 'a');
      },
      { parts: ['locations'] },
    );
    const saved = readStored(shared);
    assert.deepEqual(saved.shelf, ['k2', 'k1']);
    assert.deepEqual(state.shelf, ['k2', 'k1']);
    assert.deepEqual(
      saved.locations.map((l) => l.id),
      ['b'],
    );
    assert.equal(redraws, 1);
    // The other window's save arrives as a storage event: taken up and redrawn; an unreadable or
    // unchanged value changes nothing.
    const win = new EventTarget();
    wireStorageSync(win);
    const storageEvent = (key) => Object.assign(new Event('storage'), { key });
    shared.data.set(partKey('shelf'), JSON.stringify({ shelf: ['k3'] }));
    win.dispatchEvent(storageEvent('stowly.theme'));
    assert.equal(redraws, 1, 'other keys are not the library');
    win.dispatchEvent(storageEvent(partKey('shelf')));
    assert.deepEqual([state.shelf, state.locations.map((l) => l.id), redraws], [['k3'], ['b'], 2]);
    win.dispatchEvent(storageEvent(partKey('shelf')));
    shared.data.set(partKey('shelf'), '{broken');
    win.dispatchEvent(storageEvent(partKey('shelf')));
    assert.deepEqual([state.shelf, redraws], [['k3'], 2]);
    // An older page in another window writes the whole library under the old key: taken up.
    shared.data.set(LIBRARY_KEY, JSON.stringify({ ...defaultLibrary(), locations: [loc('c')] }));
    win.dispatchEvent(storageEvent(LIBRARY_KEY));
    assert.deepEqual([state.locations.map((l) => l.id), redraws], [['c'], 3]);
    assert.deepEqual(
      readStored(shared).locations.map((l) => l.id),
      ['c'],
    );
  } finally {
    delete globalThis.localStorage;
  }
});

const gameLists = (s) => [...s.data.keys()].filter((k) => k.startsWith(GAMES_PREFIX));
const storedRefs = (s) => JSON.parse(s.data.get(partKey('locations'))).locations.map((l) => l.gamesRef);

test('a rescan writes the list of locations and, in place, only the game lists that changed', () => {
  const s = memoryStorage();
  const before = [loc('a', [game('A')]), loc('b', [game('B')]), loc('c', [game('C')])];
  replaceState({ ...defaultLibrary(), locations: structuredClone(before) });
  save({ storage: s, notify: assert.fail });
  const refs = storedRefs(s);
  // A full scan stamps every location anew; one folder's game grew.
  const after = before.map((l) => ({ ...structuredClone(l), id: `${l.id}2`, scannedAt: 'later' }));
  after[1].games[0].bytes = 99;
  replaceState({ ...defaultLibrary(), locations: structuredClone(after) });
  s.writes.length = 0;
  assert.equal(save({ storage: s, notify: assert.fail }), 'full');
  assert.deepEqual(s.writes, [gamesKey(refs[1]), partKey('locations')]);
  assert.deepEqual(storedRefs(s), refs);
  // A folder gone takes its list along; one listed twice (in any case) keeps a list per listing.
  const twice = { ...loc('a3', [game('X')]), path: 'd:\\A' };
  replaceState({ ...defaultLibrary(), locations: [after[0], twice] });
  save({ storage: s, notify: assert.fail });
  assert.equal(gameLists(s).length, 2);
  load(s);
  assert.deepEqual(state.locations, [after[0], twice]);
});

test("a library near the quota keeps its locations whole, and a save that cannot fit loses no folder's games", () => {
  const big = (id) =>
    loc(
      id,
      Array.from({ length: 12 }, (_, i) => game(`${id} ${i}`)),
    );
  const whole = JSON.stringify({ locations: [big('a'), big('b')], roots: [], drives: [] });
  const list = JSON.stringify(big('a').games).length + 40;
  // Stored whole by an older page. With no room for a list beside it the locations stay whole,
  // replaced in place; with room for one list they move into lists a round at a time.
  for (const [room, lists] of [
    [list / 2, 0],
    [list * 1.5, 2],
  ]) {
    const s = memoryStorage(Infinity, { total: whole.length + 30 + room });
    s.data.set(partKey('locations'), whole);
    load(s);
    state.locations[0].games.pop();
    assert.notEqual(save({ storage: s, notify: assert.fail }), 'failed', `room ${room}`);
    assert.equal(gameLists(s).length, lists, `room ${room}`);
    const saved = structuredClone(state.locations);
    load(s);
    assert.deepEqual(state.locations, saved, `room ${room}`);
  }
  // Stored as lists, with no room for a bigger library either way: the save fails and says so,
  // and every stored folder still has its own games, as before or as now.
  const t = memoryStorage(Infinity, { total: 2000 });
  replaceState({ ...defaultLibrary(), locations: [loc('a', [game('a 0')]), loc('b', [game('b 0')])] });
  save({ storage: t, notify: assert.fail });
  replaceState({ ...defaultLibrary(), locations: [big('a'), big('b')] });
  const notes = [];
  assert.equal(save({ storage: t, notify: (m) => notes.push(m) }), 'failed');
  assert.deepEqual(notes, [SAVE_FAILED_TEXT]);
  assert.equal(load(t), null);
  for (const l of state.locations)
    assert.ok(
      l.games.every((g) => g.name.startsWith(`${l.id} `)),
      l.id,
    );
});

test('game lists stored inline, missing or unreadable', () => {
  const good = [game('A')];
  const goodRef = hashRef('steam|d:\\l');
  const stored = (games) => ({ id: 'l', client: 'steam', path: 'D:\\l', source: 'import', scannedAt: 't', ...games });
  const cases = [
    // As pages before game lists had their own keys stored them.
    ['inline', { games: good }, {}, null, good],
    ['pointed at', { gamesRef: goodRef }, { [goodRef]: JSON.stringify(good) }, null, good],
    ['missing', { gamesRef: goodRef }, {}, MISSING_GAMES_TEXT, []],
    ['not a list', { gamesRef: goodRef }, { [goodRef]: '{"name":' }, partKeptText([`${gamesKey(goodRef)}.backup`]), []],
    ['a ref that is no key', { gamesRef: '../x' }, {}, MISSING_GAMES_TEXT, []],
  ];
  for (const [name, ref, lists, message, games] of cases) {
    const s = memoryStorage();
    const other = loc('o', [game('O')]);
    s.data.set(partKey('locations'), JSON.stringify({ locations: [stored(ref), other], roots: [], drives: [] }));
    for (const [r, text] of Object.entries(lists)) s.data.set(gamesKey(r), text);
    assert.equal(load(s), message, name);
    assert.deepEqual(state.locations, [{ ...stored({}), games }, other], name);
    if (message?.startsWith('Part')) assert.equal(s.data.get(`${gamesKey(goodRef)}.backup`), lists[goodRef], name);
    // Saved again, whatever was read is stored the new way and reads back the same.
    state.shelf.push('k');
    save({ storage: s, notify: assert.fail });
    assert.equal(load(s), null, `${name}, next start`);
    assert.deepEqual(state.locations, [{ ...stored({}), games }, other], `${name}, next start`);
  }
});

test('an unreadable game list with no room for a copy keeps the locations from being saved over it', () => {
  // Too long for one value: the copy cannot be made, while the locations themselves would fit.
  const raw = `[${'{"name":"x"},'.repeat(100)}`;
  const ref = hashRef('steam|d:\\l');
  const s = memoryStorage(1000);
  const index = JSON.stringify({
    locations: [{ id: 'l', client: 'steam', path: 'D:\\l', gamesRef: ref }],
    roots: [],
    drives: [],
  });
  s.data.set(partKey('locations'), index);
  s.data.set(gamesKey(ref), raw);
  assert.equal(load(s), PART_NOT_KEPT_TEXT);
  state.locations.push(loc('new'));
  assert.equal(save({ storage: s, notify: () => {} }), 'failed');
  assert.deepEqual([s.data.get(partKey('locations')), s.data.get(gamesKey(ref))], [index, raw]);
  // With room the copy is made, and the locations are saved.
  const roomy = memoryStorage();
  for (const [k, v] of s.data) roomy.data.set(k, v);
  load(roomy);
  state.locations.push(loc('new'));
  assert.equal(save({ storage: roomy, notify: assert.fail }), 'full');
  assert.equal(roomy.data.get(`${gamesKey(ref)}.backup`), raw);
  assert.deepEqual(
    readStored(roomy).locations.map((l) => l.id),
    ['l', 'new'],
  );
});

test("another window's game lists are taken up once the locations pointing at them are stored", () => {
  const shared = memoryStorage();
  globalThis.localStorage = shared;
  try {
    const mine = [loc('a', [game('A')]), loc('b', [game('B')])];
    replaceState({ ...defaultLibrary(), locations: structuredClone(mine) });
    save({ notify: assert.fail });
    const win = new EventTarget();
    wireStorageSync(win);
    const event = () => win.dispatchEvent(Object.assign(new Event('storage'), { key: partKey('locations') }));
    // The other window measured folder b again: its list changes, its location does not.
    const theirs = structuredClone(mine);
    theirs[1].games[0].bytes = 7;
    const { locations, texts } = splitGames(theirs);
    const refB = locations[1].gamesRef;
    const textB = texts.get(refB);
    // Its list is written first and its locations after: until then nothing is taken up, and
    // what this window holds stays as it is.
    shared.data.set(gamesKey(refB), textB);
    event();
    assert.deepEqual(state.locations, mine);
    shared.data.set(partKey('locations'), JSON.stringify({ locations, roots: [], drives: [] }));
    event();
    assert.deepEqual(state.locations, theirs);
    // A change made here lands on top of it.
    commit((lib) => {
      lib.locations[0].games[0].bytes = 9;
    });
    assert.deepEqual(
      readStored(shared).locations.map((l) => l.games[0].bytes),
      [9, 7],
    );
    // Locations pointing at a list not there yet, or at one since replaced, are not taken up.
    const before = structuredClone(state.locations);
    for (const list of [null, '[]']) {
      const other = splitGames([loc('c', [game('C')])]);
      const [refC] = other.texts.keys();
      if (list) shared.data.set(gamesKey(refC), list);
      shared.data.set(partKey('locations'), JSON.stringify({ locations: other.locations, roots: [], drives: [] }));
      event();
      assert.deepEqual(state.locations, before, list ?? 'no list');
    }
  } finally {
    delete globalThis.localStorage;
  }
});

const event = (win, key) => win.dispatchEvent(Object.assign(new Event('storage'), { key }));
const size = (s, key) => 2 * (key.length + s.data.get(key).length);

test("a damaged list of locations keeps its folders' games until the user removes the backups", () => {
  const lib = { ...defaultLibrary(), locations: [loc('a', [game('A')]), loc('b', [game('B')])] };
  const cases = [
    ['cut short', (text) => text.slice(0, -20)],
    ['another shape', (text) => JSON.stringify({ locations: { list: JSON.parse(text).locations } })],
  ];
  for (const [name, damage] of cases) {
    const s = memoryStorage();
    replaceState(structuredClone(lib));
    save({ storage: s, notify: assert.fail });
    const [refA, refB] = storedRefs(s);
    const lists = new Map(gameLists(s).map((k) => [k, s.data.get(k)]));
    s.data.set(partKey('locations'), damage(s.data.get(partKey('locations'))));
    const backup = `${partKey('locations')}.backup`;
    assert.equal(load(s), partKeptText([backup]), name);
    // The new library: folder a scanned again with other games, b as it was, and a new folder c.
    state.locations.push(loc('a', [game('A2')]), loc('b', [game('B')]), loc('c', [game('C')]));
    assert.equal(save({ storage: s, notify: assert.fail }), 'full', name);
    for (const [k, text] of lists) assert.equal(s.data.get(k), text, `${name}: ${k} is kept for the backup`);
    const now = structuredClone(state.locations);
    assert.equal(load(s), null, name);
    assert.deepEqual(state.locations, now, `${name}: the new library reads back`);
    // b's list is shared with the new library; a's old list is the backup's alone.
    assert.deepEqual(storedBackups(s), { count: 1, bytes: size(s, backup) + size(s, gamesKey(refA)) }, name);
    assert.equal(clearBackups(s), 1, name);
    assert.deepEqual(storedBackups(s), { count: 0, bytes: 0 }, name);
    assert.deepEqual(gameLists(s).sort(), storedRefs(s).map(gamesKey).sort(), `${name}: the lists in use stay`);
    assert.ok(storedRefs(s).includes(refB), name);
    assert.equal(load(s), null, name);
    assert.deepEqual(state.locations, now, `${name}: after the backups went`);
  }
});

test("another window's part this one cannot read is kept aside before a change here writes over it", () => {
  // The other window's locations point at a list only it wrote.
  const theirs = splitGames([loc('z', [game('Z')])]);
  const [refZ] = theirs.texts.keys();
  const cutShort = JSON.stringify({ locations: theirs.locations, roots: [], drives: [] }).slice(0, -15);
  // Long enough that a value of its length finds no room where the library's parts do.
  const pad = `"${'x'.repeat(400)}`;
  const cases = [
    ['locations', `${cutShort}${pad}`, (lib) => lib.locations.push(loc('n'))],
    ['meta', `{"meta": {"k": ${pad}`, (lib) => Object.assign(lib.meta, { k: { source: 'none' } })],
  ];
  for (const roomy of [true, false]) {
    for (const [part, raw, change] of cases) {
      const name = `${part}${roomy ? '' : ', no room for a copy'}`;
      const shared = memoryStorage(roomy ? Infinity : raw.length - 1);
      globalThis.localStorage = shared;
      const notes = [];
      onStorageNotice((t) => notes.push(t));
      try {
        replaceState({ ...defaultLibrary(), locations: [loc('a', [game('A')])] });
        save({ notify: assert.fail });
        load(shared);
        const win = new EventTarget();
        wireStorageSync(win);
        shared.data.set(gamesKey(refZ), theirs.texts.get(refZ));
        shared.data.set(partKey(part), raw);
        event(win, partKey(part));
        const backup = `${partKey(part)}.backup`;
        assert.deepEqual(notes, [roomy ? partKeptText([backup]) : PART_NOT_KEPT_TEXT], name);
        commit(change);
        if (roomy) {
          assert.equal(shared.data.get(backup), raw, name);
          assert.notEqual(shared.data.get(partKey(part)), raw, `${name}: the change is stored`);
        } else assert.equal(shared.data.get(partKey(part)), raw, `${name}: not written over`);
        assert.equal(shared.data.get(gamesKey(refZ)), theirs.texts.get(refZ), `${name}: the list it points at stays`);
      } finally {
        delete globalThis.localStorage;
        onStorageNotice(() => {});
      }
    }
  }
});

test('a save here leaves the locations another window stored, and their lists, until they are taken up', () => {
  const shared = memoryStorage();
  globalThis.localStorage = shared;
  try {
    const mine = [loc('a', [game('A')]), loc('b', [game('B')])];
    replaceState({ ...defaultLibrary(), locations: structuredClone(mine) });
    save({ notify: assert.fail });
    load(shared);
    const win = new EventTarget();
    wireStorageSync(win);
    // The other window measured b again and found c and d; d's list is not stored yet.
    const theirs = [...structuredClone(mine), loc('c', [game('C')]), loc('d', [game('D')])];
    theirs[1].games[0].bytes = 7;
    const { locations, texts } = splitGames(theirs);
    const [, refB, refC, refD] = locations.map((l) => l.gamesRef);
    for (const r of [refB, refC]) shared.data.set(gamesKey(r), texts.get(r));
    const part = JSON.stringify({ locations, roots: [], drives: [] });
    shared.data.set(partKey('locations'), part);
    event(win, partKey('locations'));
    assert.deepEqual(state.locations, mine, 'not taken up while a list is missing');
    // A change here that touches no location, saving every part whose text changed.
    commit((lib) => {
      lib.shelf.push('k');
    });
    assert.deepEqual(
      [refB, refC].map((r) => shared.data.get(gamesKey(r))),
      [texts.get(refB), texts.get(refC)],
      'their lists are neither written over nor swept',
    );
    assert.equal(shared.data.get(partKey('locations')), part);
    // Its last list arrives: the other window's library is taken up whole, the change here kept.
    shared.data.set(gamesKey(refD), texts.get(refD));
    event(win, partKey('locations'));
    assert.deepEqual([state.locations, state.shelf], [theirs, ['k']]);
    assert.equal(load(shared), null);
    assert.deepEqual(state.locations, theirs);
    // A change here to a location while theirs wait is stored whole: it is the newest.
    const next = splitGames([loc('e', [game('E')])]);
    shared.data.set(partKey('locations'), JSON.stringify({ locations: next.locations, roots: [], drives: [] }));
    event(win, partKey('locations'));
    commit((lib) => {
      lib.locations.pop();
    });
    const kept = structuredClone(state.locations);
    assert.equal(load(shared), null);
    assert.deepEqual(state.locations, kept);
    assert.deepEqual(
      kept.map((l) => l.id),
      ['a', 'b', 'c'],
    );
  } finally {
    delete globalThis.localStorage;
  }
});

test('a library stored whole with no room to move into parts stays the only copy, and the user is told', () => {
  const old = { ...defaultLibrary(), locations: [loc('a', [game('A')]), loc('b', [game('B')])], shelf: ['k'] };
  const raw = JSON.stringify(old);
  // Room for a small part beside the old copy, not for all of them even without it.
  const s = memoryStorage(Infinity, { total: raw.length + 60 });
  s.data.set(LIBRARY_KEY, raw);
  assert.equal(load(s), SAVE_FAILED_TEXT);
  assert.deepEqual({ ...state }, old);
  const notes = [];
  state.shelf.push('k2');
  assert.equal(save({ storage: s, notify: (m) => notes.push(m) }), 'failed');
  assert.deepEqual([...s.data], [[LIBRARY_KEY, raw]], 'no part is written beside it');
  assert.deepEqual(notes, [], 'told once, at start');
  assert.equal(load(s), SAVE_FAILED_TEXT, 'the next start finds the same library, and says so again');
  assert.deepEqual({ ...state }, old);
  // Once there is room, the next save moves the library over with the change made meanwhile.
  state.shelf.push('k2');
  s.limits.total = Infinity;
  assert.equal(save({ storage: s, notify: assert.fail }), 'full');
  assert.equal(s.data.has(LIBRARY_KEY), false);
  assert.equal(load(s), null);
  assert.deepEqual({ ...state }, { ...old, shelf: ['k', 'k2'] });
});

test('each key keeps its newest few backups, the same text once', () => {
  const cases = [
    ['five different texts', ['1', '2', '3', '4', '5'], ['3', '4', '5']],
    ['a text seen again', ['1', '2', '2', '3'], ['1', '2', '3']],
  ];
  for (const [name, texts, want] of cases) {
    const s = memoryStorage();
    for (const t of texts) {
      s.data.set(partKey('shelf'), `{"shelf": ${t}`);
      assert.match(load(s), /^Part of your stored library could not be read/, name);
    }
    const kept = [...s.data].filter(([k]) => k.startsWith(`${partKey('shelf')}.backup`)).map(([, v]) => v.slice(-1));
    assert.deepEqual(kept.sort(), want, name);
    assert.deepEqual(storedBackups(s).count, want.length, name);
  }
  // A damaged list of locations pushed out takes the lists only it pointed at along.
  const s = memoryStorage();
  for (const id of ['a', 'b', 'c', 'd']) {
    replaceState({ ...defaultLibrary(), locations: [loc(id, [game(id)])] });
    save({ storage: s, notify: assert.fail });
    s.data.set(partKey('locations'), s.data.get(partKey('locations')).slice(0, -10));
    load(s);
  }
  save({ storage: s, notify: assert.fail, parts: ['locations'] });
  assert.deepEqual(
    gameLists(s)
      .map((k) => JSON.parse(s.data.get(k))[0].name)
      .sort(),
    ['b', 'c', 'd'],
  );
});
