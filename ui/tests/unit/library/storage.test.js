import { test } from 'node:test';
import assert from 'node:assert/strict';
import { replaceState, state, defaultLibrary } from '../../../src/library/library.js';
import { commit, onChange, wireStorageSync } from '../../../src/library/changes.js';
import {
  BACKUP_KEY,
  KEPT_TEXT,
  LIBRARY_KEY,
  NOT_KEPT_TEXT,
  SAVE_FAILED_TEXT,
  load,
  save,
} from '../../../src/library/storage.js';

/** A local-storage stand-in with a quota counted in characters, like the browser's. */
function memoryStorage(quota = Infinity, { disabled = false } = {}) {
  const data = new Map();
  return {
    data,
    getItem: (k) => {
      if (disabled) throw new Error('SecurityError');
      return data.has(k) ? data.get(k) : null;
    },
    setItem(k, v) {
      if (disabled) throw new Error('SecurityError');
      if (String(v).length > quota) throw Object.assign(new Error('quota'), { name: 'QuotaExceededError' });
      data.set(k, String(v));
    },
    removeItem: (k) => data.delete(k),
  };
}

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
  }
});

test('load survives storage that throws', () => {
  replaceState({ ...defaultLibrary(), locations: [{ id: 'old' }] });
  load(memoryStorage(Infinity, { disabled: true }));
  assert.deepEqual(state.locations, []);
});

test('save writes the whole library, round-tripping through load', () => {
  const s = memoryStorage();
  replaceState({
    ...defaultLibrary(),
    locations: [{ id: 'x', client: 'steam', path: 'D:\\', games: [] }],
    icons: { 'launcher|steam': 'data:x' },
    future: 1,
  });
  assert.equal(save({ storage: s, notify: assert.fail }), 'full');
  replaceState(defaultLibrary());
  load(s);
  assert.equal(state.locations[0].id, 'x');
  assert.equal(state.icons['launcher|steam'], 'data:x');
  assert.equal(state.future, 1);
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
  replaceState(structuredClone(lib));
  const s = memoryStorage(2000);
  const notes = [];
  assert.equal(save({ storage: s, notify: (m) => notes.push(m) }), 'lean');
  assert.deepEqual(notes, []);
  // The running page keeps its icons; only the stored copy goes without them.
  assert.equal(state.icons['launcher|steam'], icon);
  const stored = JSON.parse(s.data.get(LIBRARY_KEY));
  assert.deepEqual(stored, { ...lib, icons: {} });
});

test('when even the lean copy does not fit, the user is told once', () => {
  replaceState({ ...defaultLibrary(), locations: [{ id: 'big', path: 'x'.repeat(500), games: [] }] });
  const s = memoryStorage(300);
  s.data.set(LIBRARY_KEY, 'previous');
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
  }
});

test('with no room for the backup, the unreadable library is not saved over', () => {
  const raw = JSON.stringify({ version: 2, folders: 'x'.repeat(400) });
  const s = memoryStorage(300);
  s.data.set(LIBRARY_KEY, raw);
  assert.equal(load(s), NOT_KEPT_TEXT);
  replaceState({ ...defaultLibrary(), shelf: ['a'] });
  assert.equal(save({ storage: s, notify: () => {} }), 'failed');
  assert.equal(s.data.get(LIBRARY_KEY), raw);
  // A readable library and nothing stored need no backup.
  for (const stored of [JSON.stringify({ locations: [] }), undefined]) {
    const t = memoryStorage();
    if (stored) t.data.set(LIBRARY_KEY, stored);
    assert.equal(load(t), null);
    assert.equal(
      [...t.data.keys()].some((k) => k.startsWith(BACKUP_KEY)),
      false,
    );
  }
});

test('two windows, one storage: a change lands on top of what the other window saved', () => {
  const shared = memoryStorage();
  globalThis.localStorage = shared;
  try {
    const loc = (id) => ({ id, client: 'steam', path: `D:\\${id}`, games: [] });
    shared.data.set(
      LIBRARY_KEY,
      JSON.stringify({ ...defaultLibrary(), locations: [loc('a'), loc('b')], shelf: ['k1', 'k2'] }),
    );
    load(shared);
    let redraws = 0;
    onChange(() => redraws++);
    // The other window reorders the shelf and saves...
    shared.data.set(
      LIBRARY_KEY,
      JSON.stringify({ ...defaultLibrary(), locations: [loc('a'), loc('b')], shelf: ['k2', 'k1'] }),
    );
    // ...then this one removes a location: the reorder survives.
    commit((lib) => {
      lib.locations = lib.locations.filter((l) => l.id !== 'a');
    });
    const saved = JSON.parse(shared.data.get(LIBRARY_KEY));
    assert.deepEqual(saved.shelf, ['k2', 'k1']);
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
    shared.data.set(LIBRARY_KEY, JSON.stringify({ ...defaultLibrary(), shelf: ['k3'] }));
    win.dispatchEvent(storageEvent('stowly.theme'));
    assert.equal(redraws, 1, 'other keys are not the library');
    win.dispatchEvent(storageEvent(LIBRARY_KEY));
    assert.deepEqual([state.shelf, redraws], [['k3'], 2]);
    win.dispatchEvent(storageEvent(LIBRARY_KEY));
    shared.data.set(LIBRARY_KEY, '{broken');
    win.dispatchEvent(storageEvent(LIBRARY_KEY));
    assert.deepEqual([state.shelf, redraws], [['k3'], 2]);
  } finally {
    delete globalThis.localStorage;
  }
});
