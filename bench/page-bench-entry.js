// The page as shipped, plus timing hooks the benchmark drives from outside.
import '../ui/src/main.js';
import { filteredGames } from '../ui/src/panels/filters.js';
import { allGames, state } from '../ui/src/library/library.js';
import { render } from '../ui/src/shell/render.js';
import { load, save } from '../ui/src/library/storage.js';
import { renderTreemap } from '../ui/src/treemap/treemap.js';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function time(fn, runs) {
  const xs = [];
  for (let i = 0; i < runs; i++) {
    const t = performance.now();
    fn();
    xs.push(performance.now() - t);
  }
  return median(xs);
}

async function timeAsync(fn, runs) {
  const xs = [];
  for (let i = 0; i < runs; i++) {
    const t = performance.now();
    await fn();
    xs.push(performance.now() - t);
  }
  return median(xs);
}

/** Resolves once the table's later rows, appended after the click returns, are all in place. */
function tableComplete() {
  return new Promise((resolve) => {
    const check = () => {
      const rows = document.querySelectorAll('#tbody tr').length;
      const want = Number(/^[\d,.\s]+/.exec(document.getElementById('tfoot').textContent)[0].replace(/\D/g, ''));
      if (rows >= want) resolve();
      else setTimeout(check, 0);
    };
    check();
  });
}

window.__bench = {
  async clickToCompleteTable() {
    // Timed: the click that clears the filter again, so all 2,000 rows must come back.
    const chip = () => document.querySelector('#filters .chip[data-c="steam"]');
    const xs = [];
    for (let i = 0; i < 9; i++) {
      chip().click();
      await tableComplete();
      xs.push(await timeAsync(async () => {
        chip().click();
        await tableComplete();
      }, 1));
    }
    return median(xs);
  },
  library() {
    const runs = 15;
    const stored = localStorage.getItem('stowly.v1');
    return {
      loadRenderMs: time(() => { load(); render(); }, runs),
      saveMs: time(() => save(), runs),
      savedChars: localStorage.getItem('stowly.v1').length,
      // Reference: the bare cost of parsing and writing the same text, with nothing else.
      jsonRoundTripMs: time(() => JSON.stringify(JSON.parse(stored)), runs),
      // A chip click toggles a filter and re-renders the whole page; a header click only the table.
      filterClickMs: time(() => document.querySelector('#filters .chip[data-c="steam"]').click(), runs * 2),
      headerClickMs: time(() => document.querySelector('#table th[data-k="name"]').click(), runs * 2),
      treemapMs: time(() => renderTreemap(filteredGames(allGames())), runs),
      games: state.locations.reduce((n, l) => n + l.games.length, 0),
      locations: state.locations.length,
    };
  },
};
