// Writes the Content-Security-Policy the host serves a page with, as a C++ source file:
// node page-policy.mjs PAGE.html OUTPUT.cpp
// The page's inline scripts (and its few inline event handlers) are allowed by their SHA-256
// hashes, so no other script can run, even one injected into its markup; its JSON data blocks
// never run and get none; styles may be inline; images come only from the page itself, data: and
// blob: URLs and the store's art host; fonts only from data: URLs (the page makes its faces from
// bytes it carries); nothing else reaches the network.
import { createHash } from 'node:crypto';
import { readFile, writeFile } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const { STEAM_CDN } = await import(resolve(root, 'ui/src/config.js'));

const [input, output] = process.argv.slice(2);
const html = await readFile(input, 'utf8');

const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const decode = (text) => text.replace(/&(quot|amp|lt|gt|#39|apos);/g, (_, e) => ({ quot: '"', amp: '&', lt: '<', gt: '>', '#39': "'", apos: "'" })[e]);

const scripts = [...html.matchAll(/<script(?![^>]*\s(?:src=|type="application\/json"))[^>]*>([\s\S]*?)<\/script\s*>/gi)].map((m) => hash(m[1]));
// Handlers of the markup itself only: a script's text may hold markup that must stay refused.
const markup = html.replace(/<(script|style)\b[^>]*>[\s\S]*?<\/\1\s*>/gi, '');
const handlers = [...markup.matchAll(/<[a-z][^>]*?\son[a-z]+\s*=\s*(?:"([^"]*)"|'([^']*)')/gi)].map((m) => hash(decode(m[1] ?? m[2])));
const scriptSources = [...new Set(scripts)];
if (handlers.length) scriptSources.push("'unsafe-hashes'", ...new Set(handlers));

const policy = [
  "default-src 'none'",
  `script-src ${scriptSources.length ? scriptSources.join(' ') : "'none'"}`,
  "style-src 'unsafe-inline'",
  'font-src data:',
  `img-src 'self' data: blob: ${new URL(STEAM_CDN).origin}`,
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

if (/["\\\n]/.test(policy)) throw new Error(`unexpected characters in the policy: ${policy}`);
await writeFile(output, `#include "core/page.h"

namespace stowly {

std::string page_content_security_policy() { return "${policy}"; }

}  // namespace stowly
`);
