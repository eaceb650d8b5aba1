import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { newHome, startApp } from './driver.mjs';

let app;
let library;

before(async () => {
  const home = await newHome();
  // A real Steam library folder: one installed game with its manifest and a few files.
  library = join(home, 'Games', 'SteamLibrary');
  const game = join(library, 'steamapps', 'common', 'Fixture Quest');
  await mkdir(join(game, 'data'), { recursive: true });
  await writeFile(join(game, 'FixtureQuest.exe'), Buffer.alloc(64 * 1024));
  await writeFile(join(game, 'data', 'level1.pak'), Buffer.alloc(300 * 1024));
  await writeFile(join(library, 'steamapps', 'appmanifest_4242.acf'),
    '"AppState"\n{\n\t"appid"\t\t"4242"\n\t"name"\t\t"Fixture Quest"\n\t"installdir"\t\t"Fixture Quest"\n}\n');
  // No scanner here: the folder dialog is answered with the library, as automation allows.
  app = await startApp({ home, env: { STOWLY_AUTOMATION_PICK_FOLDER: library } });
});
after(async () => { await app?.close(); });

test('a folder scan through the bridge adds the picked folder as a location with its game', async () => {
  await app.click('#scanBtn');
  await app.waitFor(() => document.getElementById('scanDlg').open, { what: 'the plan dialog' });
  await app.click('#scanDlg button[type="submit"][value="ok"]');
  await app.waitFor(() => document.querySelectorAll('#locs .loc').length === 1, { timeout: 60000, what: 'the new location' });
  const names = await app.exec(() => [...document.querySelectorAll('#tbody .gname')].map((e) => e.textContent));
  assert.deepEqual(names, ['Fixture Quest']);
  const [saved, games] = await app.exec(() => {
    const locations = JSON.parse(localStorage.getItem('stowly.v2.locations')).locations;
    return [locations, JSON.parse(localStorage.getItem(`stowly.v2.games.${locations[0]?.gamesRef}`))];
  });
  assert.equal(saved.length, 1);
  assert.equal(saved[0].client, 'steam');
  assert.ok(saved[0].path.startsWith(library), saved[0].path);
  assert.equal(games[0].bytes, (64 + 300) * 1024);
  assert.equal(games[0].files, 2);
});
