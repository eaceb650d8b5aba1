// The page as shipped, plus timing hooks the benchmark drives from outside.
import '../ui/src/main.js';
import { state } from '../ui/src/library.js';
import { render } from '../ui/src/render.js';
import { load, save } from '../ui/src/storage.js';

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

window.__bench = {
  library() {
    const runs = 15;
    const stored = localStorage.getItem('stowly.v1');
    return {
      loadRenderMs: time(() => { load(); render(); }, runs),
      saveMs: time(() => save(), runs),
      savedChars: localStorage.getItem('stowly.v1').length,
      // Reference: the bare cost of parsing and writing the same text, with nothing else.
      jsonRoundTripMs: time(() => JSON.stringify(JSON.parse(stored)), runs),
      games: state.locations.reduce((n, l) => n + l.games.length, 0),
      locations: state.locations.length,
    };
  },
};
