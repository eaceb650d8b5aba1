// The import-direction check: what it takes for an import, and which ones it names.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { layerBreaks } from '../../../scripts/check-layers.mjs';

const LAYERS = [['config.js'], ['data'], ['toolkit'], ['left', 'right'], ['composer'], ['main.js']];

describe('layerBreaks', () => {
  const cases = [
    ['an import one layer down', { 'toolkit/a.js': "import { x } from '../data/x.js';" }, []],
    ['an import several layers down', { 'composer/a.js': "import { x } from '../data/x.js';" }, []],
    ['a module of its own folder, nested or not', { 'left/a.js': "import './b.js';\nimport '../left/deep/c.js';" }, []],
    [
      'a file of src/ itself, down',
      { 'main.js': "import { a } from './composer/a.js';\nimport { C } from './config.js';" },
      [],
    ],
    ['packages and node modules', { 'data/a.js': "import { test } from 'node:test';\nimport x from 'pkg/x.js';" }, []],
    [
      'an import up',
      { 'data/a.js': "import { toast } from '../toolkit/toast.js';" },
      ["data/a.js: imports '../toolkit/toast.js' (toolkit is above data)"],
    ],
    [
      'a folder of the same layer',
      { 'left/a.js': "import { b } from '../right/b.js';" },
      ["left/a.js: imports '../right/b.js' (right and left share a layer)"],
    ],
    [
      'a file of src/ itself, up',
      { 'composer/a.js': "import { boot } from '../main.js';" },
      ["composer/a.js: imports '../main.js' (main.js is above composer)"],
    ],
    [
      'an import over several lines',
      { 'data/a.js': "import {\n  one,\n  two,\n} from '../composer/c.js';" },
      ["data/a.js: imports '../composer/c.js' (composer is above data)"],
    ],
    [
      'a re-export',
      { 'data/a.js': "export { one } from '../left/l.js';" },
      ["data/a.js: imports '../left/l.js' (left is above data)"],
    ],
    [
      'an import for its effect alone',
      { 'toolkit/a.js': 'import "../left/l.js";' },
      ["toolkit/a.js: imports '../left/l.js' (left is above toolkit)"],
    ],
    [
      'a dynamic import',
      { 'left/a.js': "const { c } = await import('../composer/c.js');" },
      ["left/a.js: imports '../composer/c.js' (composer is above left)"],
    ],
    [
      'a JSDoc type from above',
      { 'data/a.js': "/** @type {import('../toolkit/t.js').Thing} */\nlet t;" },
      ["data/a.js: imports '../toolkit/t.js' (toolkit is above data)"],
    ],
    [
      'a path that goes around through another folder',
      { 'data/a.js': "import '../data/../composer/c.js';" },
      ["data/a.js: imports '../data/../composer/c.js' (composer is above data)"],
    ],
    [
      'a path out of src/',
      { 'data/a.js': "import '../../scripts/build.mjs';" },
      ["data/a.js: imports '../../scripts/build.mjs' (outside src/)"],
    ],
    [
      'a folder without a layer, importing or imported',
      { 'extra/a.js': "import '../data/x.js';", 'left/b.js': "import '../extra/a.js';" },
      [
        'extra/a.js: extra has no layer (add it to LAYERS in scripts/check-layers.mjs)',
        "left/b.js: imports '../extra/a.js' (extra has no layer)",
      ],
    ],
    [
      'each import of a module on its own',
      {
        'data/a.js': "import '../data/ok.js';\nimport '../toolkit/t.js';\nimport { c } from '../composer/c.js';",
      },
      [
        "data/a.js: imports '../toolkit/t.js' (toolkit is above data)",
        "data/a.js: imports '../composer/c.js' (composer is above data)",
      ],
    ],
  ];
  for (const [name, sources, expected] of cases) {
    test(name, () => assert.deepEqual(layerBreaks(sources, LAYERS), expected));
  }
});
