import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';
import { newHome, startApp } from './driver.mjs';

test('the theme and the window come back after a restart', async () => {
  const home = await newHome();
  let app = await startApp({ home });
  const before = await app.exec(() => document.documentElement.dataset.theme ?? null);
  await app.click('#themeBtn');
  const chosen = await app.exec(() => document.documentElement.dataset.theme);
  assert.notEqual(chosen, before);
  await app.close();

  const state = JSON.parse(await readFile(join(home, '.config/com.tarnwick.stowly/.window-state.json'), 'utf8'));
  assert.equal(state.main.visible, true);
  assert.equal(state.main.width, 1380);

  app = await startApp({ home });
  try {
    assert.equal(await app.exec(() => document.documentElement.dataset.theme), chosen);
    assert.equal(await app.exec(() => localStorage.getItem('stowly.theme')), chosen);
  } finally {
    await app.close();
  }
});
