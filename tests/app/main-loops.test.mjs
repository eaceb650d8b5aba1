// The product's main loops in the real application: the real host, the real page in WebKitGTK,
// the real scanner under PowerShell 7 on the generated sample PC, real files.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { newHome, startApp, waitForRecord } from './driver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const path = [join(root, 'scanner/sample-pc/bin'), join(here, 'stand-ins/recording')].join(':');
const sampleDrives = join(process.env.STOWLY_SAMPLE_PC ?? join(root, 'scanner/sample-pc/out'), 'drives');

let app;
let home;
let record;

before(async () => {
  home = await newHome();
  record = join(home, 'calls.txt');
  await writeFile(record, '');
  // Steam is installed on this desktop: a program handles its links, so Play hands them on.
  await mkdir(join(home, '.local/share/applications'), { recursive: true });
  await writeFile(join(home, '.local/share/applications/steam.desktop'),
    '[Desktop Entry]\nType=Application\nName=Steam\nExec=/bin/true %u\nMimeType=x-scheme-handler/steam;\n');
  await writeFile(join(home, '.local/share/applications/mimeinfo.cache'), '[MIME Cache]\nx-scheme-handler/steam=steam.desktop;\n');
  app = await startApp({ home, path, env: { STOWLY_TEST_RECORD: record, STOWLY_LOG_CALLS: '1', STOWLY_DRIVES: sampleDrives }, ready: false });
});
after(async () => { await app?.close(); });

const rows = async () => {
  // Rows with a Play button are the report's; the games a running scan announces have none.
  await app.waitFor(() => document.querySelectorAll('#tbody [data-act="play"]').length >= 20,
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
  await app.waitFor(() => document.querySelectorAll('#tbody [data-act="play"]').length >= 20,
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
  const calls = await waitForRecord(record, /rungameid/);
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

test('the shelf takes games, shows local cover art and reorders by drag', async () => {
  await rows();
  // Two Steam games: the sample PC has cover art files for Steam games.
  const picks = await app.exec(() => [...document.querySelectorAll('#tbody tr')]
    .map((tr, i) => ({ i: i + 1, key: tr.querySelector('.acts')?.dataset.key }))
    .filter((r) => r.key?.startsWith('steam|')).slice(0, 2));
  assert.equal(picks.length, 2);
  for (const p of picks) await app.click(`#tbody tr:nth-child(${p.i}) [data-act="shelf"]`);
  await app.click('#tabs [data-page="shelf"]');
  const order = () => app.exec(() => [...document.querySelectorAll('#shelfGrid .gcard')].map((c) => c.dataset.key));
  await app.waitFor(() => document.querySelectorAll('#shelfGrid .gcard').length === 2, { what: 'two shelf cards' });
  const first = await order();
  assert.deepEqual([...first].sort(), picks.map((p) => p.key).sort());

  await app.waitFor(() => [...document.querySelectorAll('#shelfGrid .gcard img.art')]
    .some((img) => img.src.startsWith('data:image/')), { what: 'a cover read from the local art file' });
  assert.match(app.log(), /call read_image/);

  // A real drag with the X pointer: the first card onto the right half of the second.
  const rects = await app.exec(() => [...document.querySelectorAll('#shelfGrid .gcard')].map((c) => {
    const r = c.getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  }));
  await dragWithPointer(rects[0], rects[1]);
  await app.waitFor((was) => {
    const now = [...document.querySelectorAll('#shelfGrid .gcard')].map((c) => c.dataset.key);
    return now.length === 2 && now[0] === was[1] && now[1] === was[0];
  }, { args: [first], what: 'the dragged card to move after its neighbour' });
});

async function dragWithPointer(from, to) {
  const { execFileSync } = await import('node:child_process');
  const id = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Stowly$']).toString().trim().split('\n')[0];
  const geo = execFileSync('xdotool', ['getwindowgeometry', '--shell', id]).toString();
  const wx = Number(/X=(\d+)/.exec(geo)[1]);
  const wy = Number(/Y=(\d+)/.exec(geo)[1]);
  const sx = Math.round(wx + from.x + from.w / 2);
  const sy = Math.round(wy + from.y + from.h / 2);
  const tx = Math.round(wx + to.x + to.w * 0.8);
  const ty = Math.round(wy + to.y + to.h / 2);
  const x = (...args) => execFileSync('xdotool', args.map(String));
  x('mousemove', sx, sy);
  await new Promise((r) => setTimeout(r, 100));
  x('mousedown', 1);
  // A few small steps first: the toolkit starts a drag only past its threshold.
  for (let i = 1; i <= 5; i++) {
    x('mousemove', sx + i * 3, sy + i);
    await new Promise((r) => setTimeout(r, 50));
  }
  for (let i = 1; i <= 10; i++) {
    x('mousemove', Math.round(sx + ((tx - sx) * i) / 10), Math.round(sy + ((ty - sy) * i) / 10));
    await new Promise((r) => setTimeout(r, 60));
  }
  await new Promise((r) => setTimeout(r, 200));
  x('mouseup', 1);
}
