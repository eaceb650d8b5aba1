// The host's fetch allow-list is written by the build from the page's FETCH_ORIGINS: what it
// writes for the real list, and the entries it refuses to turn into an allow-list.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { COMMUNITY_ORIGIN, FETCH_ORIGINS, STORE_ORIGIN, WIKIDATA_ORIGIN } from '../../../src/config.js';

const script = fileURLToPath(new URL('../../../../host/cmake/fetch-sites.mjs', import.meta.url));

/** Runs the generator on a config module holding `origins` (or the real config); the C++ text or the error. */
function generate(origins) {
  const dir = mkdtempSync(join(tmpdir(), 'stowly-fetch-sites-'));
  try {
    const args = [script, join(dir, 'out.cpp')];
    if (origins !== undefined) {
      writeFileSync(join(dir, 'config.mjs'), `export const FETCH_ORIGINS = ${JSON.stringify(origins)};\n`);
      args.push(join(dir, 'config.mjs'));
    }
    execFileSync(process.execPath, args, { stdio: 'pipe' });
    return { cpp: readFileSync(join(dir, 'out.cpp'), 'utf8') };
  } catch (e) {
    return { error: String(e.stderr) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const sitesOf = (cpp) => [...cpp.matchAll(/\{"([^"]+)", (\d+)\}/g)].map((m) => `${m[1]}:${m[2]}`);

test('the lookups ask only origins the host is told to allow', () => {
  for (const origin of [STORE_ORIGIN, COMMUNITY_ORIGIN, WIKIDATA_ORIGIN])
    assert.ok(FETCH_ORIGINS.includes(origin), origin);
  const out = generate(undefined);
  assert.ok(out.cpp, out.error);
  assert.deepEqual(sitesOf(out.cpp), ['store.steampowered.com:443', 'steamcommunity.com:443', 'www.wikidata.org:443']);
});

test('an origin on another port keeps its port', () => {
  const out = generate(['https://lookup.example:8443']);
  assert.ok(out.cpp, out.error);
  assert.deepEqual(sitesOf(out.cpp), ['lookup.example:8443']);
});

test('the build refuses a list entry that is not a bare https origin', () => {
  const cases = [
    ['plain http', ['http://store.example']],
    ['a path', ['https://store.example/api']],
    ['a query', ['https://store.example?x=1']],
    ['credentials', ['https://user:pw@store.example']],
    ['a trailing slash', ['https://store.example/']],
    ['another scheme', ['ftp://store.example']],
    ['no entries', []],
  ];
  for (const [name, origins] of cases) {
    const out = generate(origins);
    assert.equal(out.cpp, undefined, name);
    assert.match(out.error, /FETCH_ORIGINS|bare https origin/, name);
  }
});
