import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { startApp } from './driver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
let app;
before(async () => { app = await startApp({ path: join(here, 'stand-ins/chatty') }); });
after(async () => { await app?.close(); });

test('scan lines reach the page in the order the scanner printed them', async () => {
  const lines = await app.run(async () => {
    const seen = [];
    const stop = stowlyHost.listen('scan-line', (line) => seen.push(line));
    const report = await stowlyHost.invoke('scan_pc');
    // Lines and the answer travel separately; let the last lines land.
    for (let i = 0; i < 50 && !seen.some((l) => /line 400$/.test(l)); i++) await new Promise((r) => setTimeout(r, 100));
    stop();
    return { seen, report };
  });
  assert.match(lines.report, /"computer":"TEST"/);
  // The page's own automatic scan may run beside this one: check each run's lines separately.
  const runs = new Map();
  for (const line of lines.seen) {
    const m = /^run (\d+) line (\d+)$/.exec(line);
    assert.ok(m, `unexpected line ${JSON.stringify(line)}`);
    if (!runs.has(m[1])) runs.set(m[1], []);
    runs.get(m[1]).push(Number(m[2]));
  }
  assert.ok(runs.size >= 1);
  const complete = [...runs.values()].filter((n) => n.length === 400);
  assert.ok(complete.length >= 1, 'one run delivered all its lines');
  for (const numbers of runs.values()) assert.deepEqual(numbers, numbers.map((_, i) => i + 1 + (numbers[0] - 1)));
});
