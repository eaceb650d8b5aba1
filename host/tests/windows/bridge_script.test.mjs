// The page side of the Windows bridge, run against a stand-in for WebView2's message channel.
// usage: node --test host/tests/windows/bridge_script.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

// The script as the header composes it: its transport's pieces around the shared host object.
const source = (path) => readFileSync(new URL(`../../src/${path}`, import.meta.url), 'utf8');
const hostObject = source('app/host_object_script.h').match(/R"JS\(([\s\S]*?)\)JS"/)[1];
const declaration = source('window/windows/bridge_script.h').split('BRIDGE_SCRIPT =')[1];
const script = [...declaration.matchAll(/R"JS\(([\s\S]*?)\)JS"|HOST_OBJECT_SCRIPT/g)]
  .map((m) => m[1] ?? hostObject)
  .join('');

// A fresh window whose chrome.webview records what the page posts and lets the test answer.
function load({ top = true } = {}) {
  const posted = [];
  const handlers = [];
  const window = {
    chrome: {
      webview: {
        postMessage: (message) => posted.push(structuredClone(message)),
        addEventListener: (type, handler) => type === 'message' && handlers.push(handler),
      },
    },
    console: { error: () => {} },
  };
  window.window = window;
  window.top = top ? window : {};
  const context = vm.createContext(window);
  vm.runInContext(script, context);
  const deliver = (data) => handlers.forEach((handler) => handler({ data }));
  return { window, posted, deliver };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));

test('invoke posts the command with an id and resolves with the answer for that id', async () => {
  const { window, posted, deliver } = load();
  const first = window.stowlyHost.invoke('list_dir', { path: 'C:\\Games' });
  const second = window.stowlyHost.invoke('app_ready');
  assert.equal(posted.length, 2);
  assert.deepEqual({ ...posted[0], id: undefined }, { op: 'invoke', name: 'list_dir', args: { path: 'C:\\Games' }, id: undefined });
  assert.deepEqual(posted[1].args, {});
  assert.notEqual(posted[0].id, posted[1].id);
  deliver({ id: posted[1].id, value: null });
  deliver({ id: posted[0].id, value: { dirs: ['Steam'], files: [] } });
  assert.deepEqual(await first, { dirs: ['Steam'], files: [] });
  assert.equal(await second, null);
});

test('an error answer rejects with the plain text', async () => {
  const { window, posted, deliver } = load();
  const call = window.stowlyHost.invoke('List_Dir', {});
  deliver({ id: posted[0].id, error: 'Command List_Dir not found' });
  await assert.rejects(call, (e) => e === 'Command List_Dir not found');
});

test('answers for unknown or already answered ids are ignored', async () => {
  const { window, posted, deliver } = load();
  let settled = 0;
  window.stowlyHost.invoke('scan_pc').then(() => settled++, () => settled++);
  deliver({ id: posted[0].id + 1, value: 'not yours' });
  await settle();
  assert.equal(settled, 0);
  deliver({ id: posted[0].id, value: 'report' });
  deliver({ id: posted[0].id, error: 'late' });
  await settle();
  assert.equal(settled, 1);
});

test('events reach every listener of their name until it stops listening', () => {
  const { window, deliver } = load();
  const lines = [];
  const stop = window.stowlyHost.listen('scan-line', (line) => lines.push(line));
  window.stowlyHost.listen('other', () => lines.push('wrong'));
  deliver({ event: 'scan-line', payload: 'Steam: 3 games' });
  deliver({ event: 'scan-line', payload: 'Epic Games: none' });
  stop();
  deliver({ event: 'scan-line', payload: 'after' });
  assert.deepEqual(lines, ['Steam: 3 games', 'Epic Games: none']);
});

test('a throwing listener does not keep the others from their event', () => {
  const { window, deliver } = load();
  const seen = [];
  window.stowlyHost.listen('scan-line', () => { throw new Error('broken'); });
  window.stowlyHost.listen('scan-line', (line) => seen.push(line));
  deliver({ event: 'scan-line', payload: 'x' });
  assert.deepEqual(seen, ['x']);
});

test('pickFolder and fetch post their requests in the shape the host reads', () => {
  const { window, posted } = load();
  window.stowlyHost.pickFolder('Choose a game folder');
  window.stowlyHost.fetch('https://store.steampowered.com/api/appdetails?appids=440', {
    headers: { Accept: 'application/json', 'X-Count': 3 },
  });
  window.stowlyHost.fetch('https://www.wikidata.org/w/api.php', { method: 'POST', body: 'a=1' });
  assert.equal(posted[0].op, 'pickFolder');
  assert.equal(posted[0].title, 'Choose a game folder');
  assert.deepEqual(
    { op: posted[1].op, url: posted[1].url, method: posted[1].method, headers: posted[1].headers, body: posted[1].body },
    { op: 'fetch', url: 'https://store.steampowered.com/api/appdetails?appids=440', method: 'GET',
      headers: { Accept: 'application/json', 'X-Count': '3' }, body: null },
  );
  assert.equal(posted[2].method, 'POST');
  assert.equal(posted[2].body, 'a=1');
});

test('the object is frozen, and frames other than the top one get none', () => {
  const { window } = load();
  assert.ok(Object.isFrozen(window.stowlyHost));
  assert.ok(Object.keys(window).includes('stowlyHost'));
  const frame = load({ top: false });
  assert.equal('stowlyHost' in frame.window, false);
});
