// The design's three fonts, carried inside the page as WOFF2 data URLs from their npm packages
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

/** The @font-face rules, one per family and weight. */
export async function fontFaces() {
  const rules = [];
  for (const [family, pkg, weights] of FONTS) {
    const dir = join(dirname(require.resolve(`${pkg}/package.json`)), 'files');
    const base = pkg.split('/')[1];
    for (const weight of weights) {
      const data = await readFile(join(dir, `${base}-latin-${weight}-normal.woff2`));
      rules.push(
        `@font-face{font-family:"${family}";font-style:normal;font-weight:${weight};font-display:swap;`
          + `src:url(data:font/woff2;base64,${data.toString('base64')}) format("woff2")}`,
      );
    }
  }
  return rules.join('');
}
