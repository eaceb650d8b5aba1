import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { newHome, startApp } from './driver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const samplePc = join(resolve(here, '../..'), 'scanner/sample-pc/bin');
const gameRows = () => document.querySelectorAll('#tbody tr:not(.none)').length;

test('the library, the theme and the window come back after a restart', async () => {
  const home = await newHome();
  let app = await startApp({ home, path: samplePc });
  // Rows with a Play button are the report's; the games a running scan announces have none.
  await app.waitFor(() => document.querySelectorAll('#tbody [data-act="play"]').length >= 20,
    { timeout: 240000, what: 'the first scan to fill the library' });
  const games = await app.exec(gameRows);
  const before = await app.exec(() => document.documentElement.dataset.theme ?? null);
  await app.click('#themeBtn');
  const chosen = await app.exec(() => document.documentElement.dataset.theme);
  assert.notEqual(chosen, before);
  await app.close();

  const state = JSON.parse(await readFile(join(home, '.config/com.tarnwick.stowly/.window-state.json'), 'utf8'));
  assert.equal(state.main.visible, true);
  assert.equal(state.main.width, 1380);

  // The second run has no scanner at all: what it shows can only come from storage.
  app = await startApp({ home });
  try {
    assert.equal(await app.exec(() => document.documentElement.dataset.theme), chosen);
    await app.waitFor((n) => document.querySelectorAll('#tbody tr:not(.none)').length === n, { args: [games] });
  } finally {
    await app.close();
  }
});
