import { test } from 'node:test';
import assert from 'node:assert/strict';
import { replaceState, state, defaultLibrary } from '../../src/library.js';
import { LIBRARY_KEY, SAVE_FAILED_TEXT, load, save } from '../../src/storage.js';

/** A local-storage stand-in with a quota counted in characters, like the browser's. */
function memoryStorage(quota = Infinity, { disabled = false } = {}) {
  const data = new Map();
  return {
    data,
    getItem: (k) => { if (disabled) throw new Error('SecurityError'); return data.has(k) ? data.get(k) : null; },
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
    ['bad members repaired', JSON.stringify({ locations: [{ id: 'l' }], shelf: 'oops', roots: null, drives: {}, meta: [], icons: 'x', launchers: null, launchOverride: 5, extra: { keep: 1 } }),
      { ...defaultLibrary(), locations: [{ id: 'l' }], extra: { keep: 1 } }],
    ['good members kept', JSON.stringify({ locations: [], shelf: ['steam|x'], meta: { 'steam|x': { source: 'none' } } }),
      { ...defaultLibrary(), shelf: ['steam|x'], meta: { 'steam|x': { source: 'none' } } }],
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
  replaceState({ ...defaultLibrary(), locations: [{ id: 'x', client: 'steam', path: 'D:\\', games: [] }], icons: { 'launcher|steam': 'data:x' }, future: 1 });
  assert.equal(save({ storage: s, notify: assert.fail }), 'full');
  replaceState(defaultLibrary());
  load(s);
  assert.equal(state.locations[0].id, 'x');
  assert.equal(state.icons['launcher|steam'], 'data:x');
  assert.equal(state.future, 1);
});

test('a library over the quota is saved without its icon cache, never losing locations', () => {
  const icon = `data:image/png;base64,${'A'.repeat(5000)}`;
  const lib = { ...defaultLibrary(), locations: [{ id: 'keep', client: 'steam', path: 'D:\\', games: [{ name: 'G', path: 'D:\\G', bytes: 1 }] }],
    shelf: ['steam|d:\\g'], meta: { 'steam|d:\\g': { source: 'none', genres: [] } }, icons: { 'launcher|steam': icon, 'ico2|steam|d:\\g': icon } };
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
