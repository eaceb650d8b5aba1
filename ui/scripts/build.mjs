// Bundles the page into one self-contained document: markup, style and script inline, the fonts
// and the scanner's text (the browser mode offers it for download) as JSON data blocks beside the
// script, and the application icon as a data URL. The desktop host embeds exactly this file.
import { build } from 'esbuild';
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { SITE_URL, SITE_HOST } from '../src/config.js';
import { ICONS } from '../src/shell/icons.js';
import { fontRows } from './fonts.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const uiRoot = resolve(here, '..');
const projectRoot = resolve(uiRoot, '..');

const attr = (s) => s.replace(/&/g, '&amp;').replace(/"/g, '&quot;');
// A data block is raw text to the markup parser: with no "<" in it, nothing can end it early.
const dataBlock = (value) => JSON.stringify(value).replace(/</g, '\\u003c');

/**
 * @param {{entry?: string, scannerText?: string}} [options] another entry module (the page
 *   benchmark wraps the page's own) and the scanner text to carry instead of the real script.
 */
export async function buildPage({ entry = resolve(uiRoot, 'src/main.js'), scannerText } = {}) {
  const scanner =
    scannerText ?? (await readFile(resolve(projectRoot, 'scanner/stowly-scan.ps1'), 'utf8').catch(() => ''));
  const icon = await readFile(resolve(projectRoot, 'host/icons/128x128.png'));
  const common = { bundle: true, write: false, minify: true, legalComments: 'none', logLevel: 'error' };
  const js = await build({
    ...common,
    entryPoints: [entry],
    format: 'iife',
    target: 'es2022',
  });
  const css = await build({ ...common, entryPoints: [resolve(uiRoot, 'src/styles.css')] });
  const script = js.outputFiles[0].text;
  const style = css.outputFiles[0].text;
  // An inline script ends at the first "</script" whatever the JavaScript means by it.
  if (/<\/script/i.test(script)) throw new Error('bundled script contains "</script"; escape it in the source');
  if (/<\/style/i.test(style)) throw new Error('bundled style sheet contains "</style"');
  const template = await readFile(resolve(uiRoot, 'src/index.html'), 'utf8');
  const fill = {
    ICON: `data:image/png;base64,${icon.toString('base64')}`,
    STYLE: style,
    SCRIPT: script,
    FONT_DATA: dataBlock(await fontRows()),
    SCANNER_DATA: dataBlock(scanner),
    SITE_URL: attr(SITE_URL),
    SITE_HOST: attr(SITE_HOST),
    ICON_GLOBE: ICONS.globe,
    ICON_GEAR: ICONS.gear,
    ICON_THEME: ICONS.theme,
    ICON_PLUS: ICONS.plus,
    ICON_DOWN: ICONS.down,
  };
  // A function replacement, so "$" sequences in the bundle are never read as patterns.
  return template.replace(/\{\{([A-Z_]+)\}\}/g, (whole, key) => {
    if (!(key in fill)) throw new Error(`unknown placeholder ${whole} in index.html`);
    return fill[key];
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const out = resolve(process.cwd(), process.argv[2] ?? 'dist/index.html');
  const html = await buildPage();
  await mkdir(dirname(out), { recursive: true });
  await writeFile(out, html);
}
