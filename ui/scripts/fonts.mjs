// The design's three fonts, carried inside the page as WOFF2 data from their npm packages
// (SIL Open Font License), so the app looks as designed offline and asks no font service.
// Latin subsets only, in the weights the style sheet uses.
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';

/** [family, package, weights] */
export const FONTS = [
  ['Chakra Petch', '@fontsource/chakra-petch', [500, 600, 700]],
  ['IBM Plex Sans', '@fontsource/ibm-plex-sans', [400, 500, 600]],
  ['IBM Plex Mono', '@fontsource/ibm-plex-mono', [400, 500]],
];

const require = createRequire(import.meta.url);

/**
 * The faces as rows of [family, weight, base64 WOFF2], for the page to register from its data block.
 * Faces made from bytes are ready before the first layout, so the page is never laid out with
 * the fallback fonts and then again once the fonts arrive, and showing the window early never
 * shows the fallback.
 */
export async function fontRows() {
  const rows = [];
  for (const [family, pkg, weights] of FONTS) {
    const dir = join(dirname(require.resolve(`${pkg}/package.json`)), 'files');
    const base = pkg.split('/')[1];
    for (const weight of weights) {
      const data = await readFile(join(dir, `${base}-latin-${weight}-normal.woff2`));
      rows.push([family, String(weight), data.toString('base64')]);
    }
  }
  return rows;
}
