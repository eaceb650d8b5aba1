// The product's main loops in the real application: the real host, the real page in WebKitGTK,
// the real scanner under PowerShell 7 on the generated sample PC, real files.
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { newHome, startApp } from './driver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const path = [join(root, 'scanner/sample-pc/bin'), join(here, 'stand-ins/recording')].join(':');

let app;
let home;
let record;

before(async () => {
  home = await newHome();
  record = join(home, 'calls.txt');
  await writeFile(record, '');
  app = await startApp({ home, path, env: { STOWLY_TEST_RECORD: record, STOWLY_LOG_CALLS: '1' }, ready: false });
});
after(async () => { await app?.close(); });

const rows = async () => {
  await app.waitFor(() => document.querySelectorAll('#tbody tr:not(.none)').length >= 20,
    { timeout: 240000, what: 'the sample games in the table' });
  return app.exec(() => document.querySelectorAll('#tbody tr:not(.none)').length);
};

// The start-up cover itself lasts a fraction of a second here; the page's own tests cover it.
test('a first start scans the PC with its progress in view, then fills the dashboard', async () => {
  const log = await app.waitFor(() => {
    const p = document.getElementById('progress');
    const text = document.getElementById('plog')?.textContent ?? '';
    return p && !p.hidden && text.trim() ? text : null;
  }, { timeout: 60000, what: 'the progress block to stream the scanner' });
  assert.ok(log.length > 0);
  await app.waitFor(() => document.querySelectorAll('#tbody tr:not(.none)').length >= 20,
    { timeout: 240000, what: 'the sample games in the table' });
  assert.ok(await app.exec(() => !document.querySelector('#splash:not(.gone)')), 'the start-up cover is gone');
  const tiles = await app.exec(() => document.getElementById('stats').textContent);
  assert.match(tiles, /\d/);
  const painted = await app.exec(() => {
    const c = document.getElementById('treemap');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const colours = new Set();
    for (let i = 0; i < data.length; i += 4 * 97) colours.add(`${data[i]},${data[i + 1]},${data[i + 2]}`);
    return colours.size;
  });
  assert.ok(painted > 5, `the treemap is drawn (${painted} colours)`);
});

test('a filter click and a search narrow every panel', async () => {
  const before = { rows: await rows(), legend: await app.exec(() => document.getElementById('legend').textContent) };
  await app.click('#filters .chip');
  await app.waitFor((n) => document.querySelectorAll('#tbody tr:not(.none)').length < n, { args: [before.rows] });
  assert.notEqual(await app.exec(() => document.getElementById('legend').textContent), before.legend);
  await app.click('#filters .chip.on');
  await app.waitFor((n) => document.querySelectorAll('#tbody tr:not(.none)').length === n, { args: [before.rows] });

  const name = await app.exec(() => document.querySelector('#tbody .gname').textContent);
  await app.type('#search', name);
  await app.waitFor((n) => document.querySelectorAll('#tbody tr:not(.none)').length < n, { args: [before.rows] });
  const shown = await app.exec(() => [...document.querySelectorAll('#tbody .gname')].map((e) => e.textContent));
  assert.ok(shown.includes(name), `the searched game stays: ${shown}`);
  await app.exec(() => { const s = document.getElementById('search'); s.value = ''; s.dispatchEvent(new Event('input', { bubbles: true })); });
  await app.waitFor((n) => document.querySelectorAll('#tbody tr:not(.none)').length === n, { args: [before.rows] });
});

test('Play on a Steam game hands its URI to the shell', async () => {
  await rows();
  await app.click('.acts[data-key^="steam|"] [data-act="play"]');
  const calls = await waitForRecord(/rungameid/);
  assert.match(calls, /^rundll32\.exe url\.dll,FileProtocolHandler steam:\/\/rungameid\/\d+$/m);
});

test('Uninstall on an Epic game shows the hint and calls nothing', async () => {
  await rows();
  await app.click('.acts[data-key^="epic|"] [data-act="uninstall"]');
  await app.waitFor(() => document.getElementById('confirmDlg').open);
  assert.match(await app.exec(() => document.getElementById('confirmText').textContent), /\S/);
  await app.click('#confirmOk');
  await new Promise((r) => setTimeout(r, 500));
  assert.match(app.log(), /call scan_pc/, 'the call log reaches the test');
  assert.doesNotMatch(app.log(), /call uninstall_game/);
});

async function waitForRecord(pattern) {
  for (let i = 0; i < 100; i++) {
    const text = await readFile(record, 'utf8');
    if (pattern.test(text)) return text;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`no recorded call matching ${pattern}: ${await readFile(record, 'utf8')}`);
}
