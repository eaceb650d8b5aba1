// The page as shipped, plus timing hooks the benchmark drives from outside.
import '../ui/src/main.js';
import { commit } from '../ui/src/library/changes.js';
import { filteredGames } from '../ui/src/library/filters.js';
import { exportDocument, mergeImport, parseImport } from '../ui/src/library/import-core.js';
import { retireUnseen } from '../ui/src/library/unseen.js';
import { importJson } from '../ui/src/scan/import-export.js';
import { allGames, countedGames, state, uid } from '../ui/src/library/library.js';
import { render } from '../ui/src/page/render.js';
import { drawRowsTo } from '../ui/src/panels/games-table.js';
import { load, save } from '../ui/src/library/storage.js';
import { renderTreemap } from '../ui/src/treemap/treemap.js';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Each sample repeats `fn` for at least 5 ms, since the page's clock is coarse (0.1 ms here).
function time(fn, runs) {
  const xs = [];
  for (let i = 0; i < runs; i++) {
    let n = 0;
    let took = 0;
    const t = performance.now();
    do {
      fn();
      n++;
      took = performance.now() - t;
    } while (took < 5);
    xs.push(took / n);
  }
  return median(xs);
}

const turn = () => new Promise((resolve) => setTimeout(resolve, 0));

/** Draws the table's every row, as the find keys do (the others are drawn as they near the view). */
function tableComplete() {
  drawRowsTo(Number.POSITIVE_INFINITY);
  return turn();
}

const chip = () => document.querySelector('#filters .chip[data-c="steam"]');

window.__bench = {
  async measure(runs) {
    const whole = JSON.stringify(state);
    const r = {
      games: allGames().length,
      locations: state.locations.length,
      // Reference: the bare cost of parsing and writing the library as one text, with nothing else.
      jsonMs: time(() => JSON.stringify(JSON.parse(whole)), runs),
      loadRenderMs: time(() => {
        load();
        render();
      }, runs),
      // A chip click toggles a filter and redraws the page; a header click only the table.
      filterMs: time(() => chip().click(), runs * 2),
      headerMs: time(() => document.querySelector('#table th[data-k="name"]').click(), runs * 2),
      treemapMs: time(() => renderTreemap(filteredGames(countedGames(allGames()))), runs),
      // Every key the library is stored under: its parts and the game lists they point at.
      savedChars: Object.keys(localStorage)
        .filter((k) => k.startsWith('stowly.v2.'))
        .reduce((n, k) => n + k.length + localStorage.getItem(k).length, 0),
    };
    if (chip().classList.contains('on')) chip().click();
    await turn();

    // The click that clears the filter again, with every row of the table drawn.
    const xs = [];
    for (let i = 0; i < runs; i++) {
      chip().click();
      await tableComplete();
      const t = performance.now();
      chip().click();
      await tableComplete();
      xs.push(performance.now() - t);
    }
    r.filterCompleteMs = median(xs);

    // A shelf change the way the page makes one: take up other windows' saves, change, save.
    const key = `steam|${state.locations[0].games[0].path.toLowerCase()}`;
    r.shelfSaveMs = time(() => commit((lib) => {
      lib.shelf = lib.shelf.includes(key) ? lib.shelf.filter((k) => k !== key) : [...lib.shelf, key];
    }, { redraw: false, parts: ['shelf'] }), runs * 2);

    // A full scan's import of the same PC: its save alone (the goal), and the whole import with
    // the reading of the report and the redraw.
    const report = JSON.stringify(exportDocument(state));
    const ys = [];
    for (let i = 0; i < runs; i++) {
      const parsed = parseImport(report, { newId: uid, allowEmpty: true });
      const before = [...state.locations];
      mergeImport(state, parsed);
      retireUnseen(state, before, parsed);
      const t = performance.now();
      const result = save({ parts: ['locations', 'settings'] });
      ys.push(performance.now() - t);
      // A save that did not fit would be quick and mean nothing.
      if (result !== 'full') throw new Error(`the import's save came out ${result}`);
    }
    r.importSaveMs = median(ys);
    r.importMs = time(() => importJson(report, { silent: true, fullScan: true }), runs);
    await turn();
    return r;
  },
};
