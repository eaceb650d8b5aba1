// The page reads the golden reports of report/ (what the real scanner writes) with its real
// import, and its own vocabularies agree with the schema's lists, so a change to the format on
// either side shows here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { CLIENTS } from '../../../src/library/clients.js';
import { parseImport } from '../../../src/library/import-core.js';
import { LEFTOVER_KINDS } from '../../../src/library/leftovers.js';

const reportDir = new URL('../../../../report/', import.meta.url);
const schema = JSON.parse(readFileSync(new URL('scan-report.schema.json', reportDir), 'utf8'));
const golden = (name) => readFileSync(new URL(`golden/${name}`, reportDir), 'utf8');

let n = 0;
const opts = { newId: () => `id${++n}`, now: () => '2026-01-01T00:00:00.000Z' };

test("the page's client table holds the schema's client keys, in its order, and only 'other' besides", () => {
  const pageKeys = CLIENTS.map((c) => c.key).filter((k) => k !== 'other');
  assert.deepEqual(pageKeys, schema.$defs.clientKey.enum);
  assert.ok(CLIENTS.some((c) => c.key === 'other'));
});

test("the page's leftover kinds are the schema's", () => {
  assert.deepEqual([...LEFTOVER_KINDS].sort(), [...schema.$defs.leftoverKind.enum].sort());
});

for (const name of ['sample-pc.json', 'older-scanner.json', 'no-games.json', 'four-games.json']) {
  test(`${name} imports game for game, root for root and drive for drive`, () => {
    const text = golden(name);
    const report = JSON.parse(text);
    const parsed = parseImport(text, opts);
    assert.ok(!('error' in parsed), `import refused ${name}: ${'error' in parsed ? parsed.error : ''}`);
    if ('error' in parsed) return;

    assert.deepEqual(
      parsed.locations.map((l) => [l.client, l.path, l.scannedAt]),
      report.locations.map((l) => [l.client, l.path, report.generatedAt]),
    );
    const games = parsed.locations.flatMap((l) => l.games);
    const written = report.locations.flatMap((l) => l.games);
    assert.equal(games.length, written.length);
    written.forEach((w, i) => {
      const g = games[i];
      assert.deepEqual(
        [g.name, g.path, g.bytes, g.files, g.lastModified, g.from, g.appId],
        [w.name, w.path, w.bytes, w.files, w.lastModified, w.from, w.appId ?? null],
        w.path,
      );
      // The records travel unchanged to the launch and uninstall commands and the Shelf.
      assert.deepEqual(g.launch, w.launch ?? null, w.path);
      assert.deepEqual(g.uninstall, w.uninstall ?? null, w.path);
      assert.deepEqual(g.art, w.art ?? null, w.path);
      assert.equal(g.declaredBytes, w.declaredBytes, w.path);
      assert.equal(g.lastPlayed, w.lastPlayed, w.path);
      assert.equal(g.state, w.state, w.path);
    });

    assert.deepEqual(parsed.roots, report.roots);
    assert.deepEqual(
      parsed.drives,
      report.drives.map((d) => ({ ...d, drive: d.drive.toUpperCase() })),
    );
    assert.deepEqual(parsed.launchers, report.launchers);
    if ('leftovers' in report) {
      assert.deepEqual(
        parsed.leftovers?.map((l) => [l.client, l.path, l.kind, l.bytes, l.files, l.from]),
        report.leftovers.map((l) => [l.client, l.path, l.kind, l.bytes, l.files, l.from]),
      );
    } else {
      // An older report says nothing about leftovers: the library keeps what it holds.
      assert.equal(parsed.leftovers, undefined);
    }
    assert.deepEqual(parsed.unreadable, report.unreadable);
  });
}

test('the sample PC report carries what the Reclaim page needs', () => {
  const parsed = parseImport(golden('sample-pc.json'), opts);
  if ('error' in parsed) assert.fail(parsed.error);
  const games = parsed.locations.flatMap((l) => l.games);
  assert.ok(games.some((g) => g.state === 'incomplete'));
  assert.ok(games.some((g) => g.declaredBytes !== undefined && g.bytes > g.declaredBytes));
  assert.ok(games.some((g) => g.lastPlayed !== undefined));
  assert.ok((parsed.leftovers ?? []).length > 0);
});
