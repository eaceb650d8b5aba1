import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startApp } from './driver.mjs';

let app;
before(async () => { app = await startApp(); });
after(async () => { await app?.close(); });

test('the page runs inside the host and reaches its commands', async () => {
  assert.equal(await app.exec(() => location.href), 'stowly://app/index.html');
  await assert.rejects(app.run(() => stowlyHost.invoke('List_Dir', { path: '/' })), /^Error: Command List_Dir not found$/);
  await assert.rejects(app.run(() => stowlyHost.invoke('list_dir', {})), /command list_dir missing required key path$/);
});

test('the bridge refuses fetches outside the allow-list without asking the network', async () => {
  for (const url of ['https://example.com/', 'http://store.steampowered.com/api/appdetails',
    'https://store.steampowered.com.example.com/', 'https://example.com@store.steampowered.com/']) {
    await assert.rejects(app.run((u) => stowlyHost.fetch(u), url), /fetch refused: /, url);
  }
});

test('the window never leaves the app', async () => {
  await app.exec(() => { location.href = 'https://example.com/'; });
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(await app.exec(() => location.href), 'stowly://app/index.html');
});
