// The page's folders stand in layers, and every import points down: a module knows the layers
// below its own and never the ones above, nor another folder of its own layer. Run over src/, it
// names each import that breaks this and fails. usage: node scripts/check-layers.mjs [src]
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, posix, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

/**
 * Bottom first. A folder's name stands for everything in it; a file of src/ itself is named
 * with its extension.
 */
export const LAYERS = [
  ['config.js'], // deployment choices, read by the build scripts too
  ['library'], // the data: state, storage, reading reports; no markup of its own
  ['shell'], // the toolkit: the bridge to the host, the clock, the DOM helpers, dialogs, toasts
  ['info'], // game information looked up on the web
  ['actions'], // what a game offers (launch, details, uninstall) and where handlers register
  ['reclaim', 'shelf'],
  ['scan'], // Settings holds Reclaim's threshold
  ['panels'], // the location cards offer the scan's undo
  ['treemap'], // the map says what the panels say when the filters leave nothing
  ['page'], // the composer: the redraw, the pages, the browser's tools
  ['main.js'], // boots and wires everything
];

/** The folder (or file of src/ itself) a module path inside src/ belongs to. */
const partOf = (path) => path.split('/')[0];

// Static imports and re-exports, bare imports for effect, dynamic imports and JSDoc's
// `import('…')` types: a type from above is knowledge of above too.
const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(\s*|\bimport\s+)(['"])([^'"\n]+)\1/g;

/**
 * Every import that does not point down, as "file: imports 'spec' (why)".
 * @param {Record<string, string>} sources module path inside src/ (with `/`) to its text
 * @param {string[][]} [layers]
 */
export function layerBreaks(sources, layers = LAYERS) {
  const rank = new Map(layers.flatMap((names, i) => names.map((name) => [name, i])));
  const breaks = [];
  for (const [file, text] of Object.entries(sources)) {
    const from = partOf(file);
    if (!rank.has(from)) {
      breaks.push(`${file}: ${from} has no layer (add it to LAYERS in scripts/check-layers.mjs)`);
      continue;
    }
    for (const [, , spec] of text.matchAll(SPECIFIER)) {
      if (!spec.startsWith('./') && !spec.startsWith('../')) continue;
      const target = posix.join(posix.dirname(file), spec);
      const to = partOf(target);
      const says = `${file}: imports '${spec}'`;
      if (target.startsWith('../')) breaks.push(`${says} (outside src/)`);
      else if (to === from) continue;
      else if (!rank.has(to)) breaks.push(`${says} (${to} has no layer)`);
      else if (rank.get(to) > rank.get(from)) breaks.push(`${says} (${to} is above ${from})`);
      else if (rank.get(to) === rank.get(from)) breaks.push(`${says} (${to} and ${from} share a layer)`);
    }
  }
  return breaks;
}

/** The page's modules under `root`, by their path inside it. */
export function readSources(root) {
  const sources = {};
  for (const entry of readdirSync(root, { recursive: true, encoding: 'utf8' })) {
    const path = entry.split(/[\\/]/).join('/');
    if (path.endsWith('.js')) sources[path] = readFileSync(join(root, entry), 'utf8');
  }
  return sources;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = resolve(process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), '../src'));
  const breaks = layerBreaks(readSources(root));
  if (breaks.length) {
    console.error(`Imports that do not point down the page's layers (ui/README.md, Layers):\n  ${breaks.join('\n  ')}`);
    process.exit(1);
  }
  console.log(`${root}: every import points down`);
}
