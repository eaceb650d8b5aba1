// Writes the host's fetch allow-list as a C++ source file:
// node fetch-sites.mjs OUTPUT.cpp [CONFIG.js, by default ui/src/config.js]
// The page names the web services its lookups ask (FETCH_ORIGINS in ui/src/config.js); the host
// lets its fetch reach those and nothing else, so the list is kept there once and the host's
// copy is made from it at build time. Each entry must be a bare https origin: a path, a query,
// credentials or another scheme would be an allow-list entry the host cannot mean.
import { writeFile } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const [output, config = resolve(root, 'ui/src/config.js')] = process.argv.slice(2);
const { FETCH_ORIGINS } = await import(pathToFileURL(resolve(config)).href);

if (!Array.isArray(FETCH_ORIGINS) || FETCH_ORIGINS.length === 0) throw new Error(`${config} names no FETCH_ORIGINS`);
const sites = FETCH_ORIGINS.map((origin) => {
  const url = new URL(origin);
  if (url.protocol !== 'https:' || url.origin !== origin || url.username || url.password)
    throw new Error(`a fetch origin must be a bare https origin such as https://example.org, not ${origin}`);
  return { host: url.hostname, port: url.port === '' ? 443 : Number(url.port) };
});
if (sites.some((s) => /[^a-z0-9.-]/.test(s.host))) throw new Error(`unexpected characters in a fetch host: ${FETCH_ORIGINS}`);

await writeFile(output, `#include "core/config.h"

namespace stowly {

std::vector<AllowedSite> default_fetch_sites() {
    return {${sites.map((s) => `{"${s.host}", ${s.port}}`).join(', ')}};
}

}  // namespace stowly
`);
