// Time from starting the program to the page's `app_ready` call, with a stored library of
// 0, 500, 2,000 and 10,000 games, against a plain WebKitGTK window loading an empty page (the floor
// no page can beat), all in the same run. Two starts are timed, each against the floor that
// starts alike: a first start, whose window stays hidden until the page is ready, against the
// empty window hidden until its page has loaded; and a return start, whose window was closed
// while visible and is shown at once, against the empty window shown at once. A last, automated
// start of each library reads the page's own clock, to show where the time goes.
// Then the rest of the page: the time from `app_ready` until the whole installed page is laid
// out, read from the page's own marks through automated starts (WebDriver, the window shown as
// on a first start). `stowly:app-ready` is set as the page makes the ready call; `stowly:laid-out`
// once the panels below the first screen (matrix, location cards, roots, Reclaim, Shelf) and
// the games table are written and a forced layout of the document has run over them (reading its
// scroll height). The table draws its first rows and the others as they come near the view (the
// page's README), so with the table below the fold that is its first rows. It is printed beside the first start to `app_ready` and, summed with it, as a
// ratio to the empty window. Run under an X server:
//   xvfb-run -a node bench/startup.mjs [build folder]      (bench/startup.sh does this)
import { spawn } from 'node:child_process';
import { mkdir, rm, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { generateLibrary } from './page-library.js';

const build = resolve(process.argv[2] ?? 'build');
process.env.STOWLY_BIN ??= `${build}/stowly`;
const { newHome, startApp } = await import('../tests/app/driver.mjs');
const RUNS = Number(process.env.RUNS ?? 7);
const SIZES = [0, 500, 2000, 10000];

// Starts a program and resolves with the milliseconds until `marker` appears on its
// standard error; the program is then stopped.
function timeTo(program, args, env, marker) {
  return new Promise((done, fail) => {
    const start = performance.now();
    const child = spawn(program, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'ignore', 'pipe'] });
    let log = '';
    let elapsed = null;
    const timer = setTimeout(() => child.kill('SIGKILL'), 60000);
    child.stderr.on('data', (chunk) => {
      log += chunk;
      if (elapsed === null && log.includes(marker)) {
        elapsed = performance.now() - start;
        child.kill('SIGTERM');
      }
    });
    child.on('exit', () => {
      clearTimeout(timer);
      elapsed === null ? fail(new Error(`${program} ended before "${marker}": ${log.slice(-400)}`)) : done(elapsed);
    });
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const appEnv = (home) => ({
  HOME: home, XDG_CONFIG_HOME: '', XDG_CACHE_HOME: '', XDG_DATA_HOME: '',
  WEBKIT_DISABLE_COMPOSITING_MODE: '1', STOWLY_LOG_CALLS: '1',
});

// Each library is stored through the real page (under the key older pages used, which the page
// moves into its parts), then read back after a reload to be sure it is the one the next start finds.
const homes = {};
for (const games of SIZES) {
  const home = await newHome();
  if (games) {
    const lib = generateLibrary({ games, locations: Math.min(300, games) });
    const app = await startApp({ home });
    await app.exec((text) => localStorage.setItem('stowly.v1', text), JSON.stringify(lib));
    await app.exec(() => location.reload());
    await app.waitFor((n) => JSON.parse(localStorage.getItem('stowly.v2.locations') ?? '{}').locations?.length === n,
      { args: [lib.locations.length], what: 'the stored library' });
    await app.close();
  }
  homes[games] = home;
}
const floorHome = await newHome();

// Where the host remembers its window (APP_IDENTIFIER in host/src/core/config.h): the remembered
// visibility decides which start this is.
const stateFile = (home) => join(home, '.config', 'com.tarnwick.stowly', '.window-state.json');
const STARTS = {
  first: {
    title: 'first start: the window hidden until the page is ready',
    floor: [],
    prepare: (home) => rm(stateFile(home), { force: true }),
  },
  return: {
    title: 'return start: the window remembered visible, so shown at once',
    floor: ['--shown'],
    prepare: async (home) => {
      await mkdir(join(stateFile(home), '..'), { recursive: true });
      const main = { width: 1380, height: 900, maximized: false, fullscreen: false, decorations: true, visible: true };
      await writeFile(stateFile(home), JSON.stringify({ main }));
    },
  },
};

const times = {};
for (const start of Object.keys(STARTS)) {
  times[start] = { floor: [] };
  for (const games of SIZES) times[start][games] = [];
}
// Interleaved rounds, so a busy moment of the machine touches every case alike.
for (let round = 0; round < RUNS; round++) {
  for (const [name, start] of Object.entries(STARTS)) {
    times[name].floor.push(await timeTo(`${build}/host/bench/empty_window`, start.floor, appEnv(floorHome), 'ready'));
    for (const games of SIZES) {
      await start.prepare(homes[games]);
      times[name][games].push(await timeTo(process.env.STOWLY_BIN, [], appEnv(homes[games]), 'stowly: call app_ready'));
    }
  }
}

console.log(`start to ready, median of ${RUNS} (min in brackets):`);
for (const [name, start] of Object.entries(STARTS)) {
  const t = times[name];
  const floor = median(t.floor);
  console.log(`\n${start.title}`);
  console.log(`  empty WebKitGTK window: ${floor.toFixed(0)} ms (${Math.min(...t.floor).toFixed(0)})`);
  for (const games of SIZES) {
    const m = median(t[games]);
    const least = Math.min(...t[games]);
    // The fastest runs' ratio too: on a shared machine the median can catch a busy spell.
    console.log(`  stowly, ${String(games).padStart(5)} games:   ${m.toFixed(0)} ms (${least.toFixed(0)})` +
      `   ratio to the empty window ${(m / floor).toFixed(2)} (fastest: ${(least / Math.min(...t.floor)).toFixed(2)})`);
  }
}

// Where the page's time goes: its own clock from navigation to the end of its script
// (parse, storage load, first render) and to the ready call.
console.log('\nthe page\'s clock (ms since navigation; one automated start each):');
for (const games of SIZES) {
  const app = await startApp({ home: homes[games] });
  const t = await app.exec(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    // The storage load's share: reading and parsing the stored text once more.
    const start = performance.now();
    let text = '';
    for (const key of Object.keys(localStorage).filter((k) => k.startsWith('stowly.v2.'))) {
      const raw = localStorage.getItem(key);
      JSON.parse(raw);
      text += raw;
    }
    return { interactive: nav.domInteractive, stored: text.length, parse: performance.now() - start };
  });
  await app.close();
  // The page's script sits inline at the end of the markup, so it has run by domInteractive. (The
  // web view reports the response's end only once that script has run, so it says nothing more.)
  console.log(`  ${String(games).padStart(5)} games: markup parsed and script run (compile, fonts, ` +
    `storage load, first render) ${t.interactive.toFixed(0)}; ` +
    `stored text ${(t.stored / 1024).toFixed(0)} KiB, read and parsed again in ${t.parse.toFixed(0)}`);
}

// The rest of the page after the ready call, from the page's marks (see the header).
console.log(`\nthe rest of the page: app_ready to the whole page laid out, median of ${RUNS} automated starts (min):`);
const firstFloor = median(times.first.floor);
for (const games of SIZES) {
  const after = [];
  for (let run = 0; run < RUNS; run++) {
    const app = await startApp({ home: homes[games] });
    const t = await app.waitFor(() => {
      const at = (name) => performance.getEntriesByName(name)[0]?.startTime;
      const ready = at('stowly:app-ready');
      const laid = at('stowly:laid-out');
      return ready != null && laid != null && { ready, laid };
    }, { what: 'the page laid out' });
    await app.close();
    after.push(t.laid - t.ready);
  }
  const m = median(after);
  const whole = median(times.first[games]) + m;
  console.log(`  ${String(games).padStart(5)} games: ${m.toFixed(0)} ms (${Math.min(...after).toFixed(0)}); ` +
    `first start to the whole page laid out ${whole.toFixed(0)} ms, ratio to the empty window ${(whole / firstFloor).toFixed(2)}`);
}
