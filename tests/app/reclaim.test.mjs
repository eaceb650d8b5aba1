// Freeing space in the real application: the real scanner finds the sample PC's leftovers, the
// Reclaim page moves one to this desktop's trash through the real host, and a rescan no longer
// finds it. The test works on its own copy of the sample PC inside its home, so the folder moved
// is the test's own and the trash (the home's) sits on the same file system.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { access, readFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { newHome, startApp } from './driver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const LEFTOVER = 'D:\\SteamLibrary\\steamapps\\common\\Half-Life 2';

let app;
let home;
let sample;

const exists = (path) => access(path).then(() => true, () => false);

before(async () => {
  home = await newHome();
  sample = join(home, 'sample-pc');
  // A sample another test already built is copied (its sizes are sparse files); without one the
  // stand-in builds it on first use.
  const built = process.env.STOWLY_SAMPLE_PC ?? join(root, 'scanner/sample-pc/out');
  if (await exists(join(built, 'machine.json'))) {
    await new Promise((done, fail) => execFile('cp', ['-a', '--sparse=always', built, sample], (e) => (e ? fail(e) : done())));
  }
  app = await startApp({
    home,
    path: join(root, 'scanner/sample-pc/bin'),
    env: { STOWLY_SAMPLE_PC: sample, STOWLY_DRIVES: join(sample, 'drives') },
    ready: false,
  });
});
after(async () => { await app?.close(); });

const storedScanTime = () => app.exec(() => JSON.parse(localStorage.getItem('stowly.v2.locations') ?? '{}').locations?.[0]?.scannedAt ?? null);
const reclaimPaths = () => app.exec(() => [...document.querySelectorAll('#reclaimBody .rcitem .rcpath')].map((e) => e.textContent));

test('a leftover moved to the trash from the Reclaim page is gone after a rescan', async () => {
  // The first start scans the sample.
  // Rows with a Play button are the report's; the games a running scan announces have none.
  await app.waitFor(() => document.querySelectorAll('#tbody [data-act="play"]').length >= 20,
    { timeout: 400000, what: 'the sample games in the table' });
  await app.click('#tabs [data-page="reclaim"]');
  await app.waitFor(() => document.querySelector('#reclaimBody [data-act="recycle"]'), { what: 'leftovers that can be moved' });
  const headBefore = await app.exec(() => document.getElementById('reclaimHead').textContent);
  assert.match(headBefore, /^Up to \d+(\.\d)? GB can be freed by moving leftovers$/);
  const groups = await app.exec(() => [...document.querySelectorAll('#reclaimBody .rcgroup')].map((g) => g.dataset.group));
  assert.deepEqual(groups, ['leftovers', 'twice', 'incomplete', 'grown', 'stale'], 'the sample fills every group');
  assert.ok((await reclaimPaths()).includes(LEFTOVER));

  const folder = join(sample, 'drives/D/SteamLibrary/steamapps/common/Half-Life 2');
  assert.ok(await exists(join(folder, 'hl2/save/quick.sav')));
  await app.click('#reclaimBody .rcitem[data-rk$="half-life 2"] [data-act="recycle"]');
  await app.waitFor(() => document.getElementById('confirmDlg').open, { what: 'the confirmation' });
  assert.match(await app.exec(() => document.getElementById('confirmText').textContent), /^D:\\SteamLibrary\\steamapps\\common\\Half-Life 2\n/);
  await app.click('#confirmOk');
  await app.waitFor((t) => document.getElementById('toast').textContent === t,
    { args: [`Moved to the trash: ${LEFTOVER}`], what: 'the toast saying where it went' });

  // Out of its place and whole in the trash, with the record that puts it back.
  assert.equal(await exists(folder), false);
  const trash = join(home, '.local/share/Trash');
  assert.equal(await readFile(join(trash, 'files/Half-Life 2/hl2/save/quick.sav'), 'utf8'), 'sample save');
  assert.match(await readFile(join(trash, 'info/Half-Life 2.trashinfo'), 'utf8'), /^Path=.*\/drives\/D\/SteamLibrary\/steamapps\/common\/Half-Life%202$/m);
  assert.equal((await reclaimPaths()).includes(LEFTOVER), false);
  assert.notEqual(await app.exec(() => document.getElementById('reclaimHead').textContent), headBefore);

  // "Check now" scans again; the scanner no longer finds the folder, and the others stay.
  const scanned = await storedScanTime();
  await app.click('#settingsBtn');
  await app.click('#settingsDlg [data-act="check"]');
  await app.waitFor((t) => {
    const now = JSON.parse(localStorage.getItem('stowly.v2.locations') ?? '{}').locations?.[0]?.scannedAt;
    return now && now !== t;
  }, { args: [scanned], timeout: 300000, what: 'the rescan' });
  await app.exec(() => document.getElementById('settingsDlg').close());
  const after = await reclaimPaths();
  assert.equal(after.includes(LEFTOVER), false);
  assert.ok(after.includes('D:\\SteamLibrary\\steamapps\\downloading\\1086940'), `the other leftovers stay: ${after}`);
  const stored = await app.exec(() => JSON.parse(localStorage.getItem('stowly.v2.leftovers')).leftovers.map((l) => l.path));
  assert.equal(stored.includes(LEFTOVER), false);
});
