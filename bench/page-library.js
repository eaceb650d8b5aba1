// A generated library of the size the page should stay quick with: 2,000 games in 300
// locations over a handful of drives and every launcher, with some looked-up genres.
const CLIENT_KEYS = ['steam', 'epic', 'gog', 'battlenet', 'ea', 'xbox', 'ubisoft', 'rockstar', 'riot', 'amazon', 'itch', 'other'];
const DRIVES = ['C:', 'D:', 'E:', 'F:', 'G:'];
const GENRES = ['Action', 'Adventure', 'RPG', 'Strategy', 'Simulation', 'Racing', 'Puzzle', 'Indie'];
const WORDS = ['Orbit', 'Lantern', 'Keep', 'Racer', 'Tactics', 'Frontier', 'Echo', 'Harbor', 'Signal', 'Drift', 'Ember', 'Quarry'];

function rng(seed) {
  return () => ((seed = (seed * 1664525 + 1013904223) >>> 0) / 2 ** 32);
}

export function generateLibrary({ games = 2000, locations = 300 } = {}) {
  const r = rng(42);
  const pick = (list) => list[Math.floor(r() * list.length)];
  const lib = { locations: [], roots: [], drives: [], shelf: [], launchOverride: {}, meta: {}, icons: {}, launchers: {} };
  for (const d of DRIVES) lib.drives.push({ drive: d, label: `Disk ${d[0]}`, total: 2 * 1024 ** 4, free: Math.floor(r() * 1024 ** 4) });
  for (let i = 0; i < locations; i++) {
    const client = CLIENT_KEYS[i % CLIENT_KEYS.length];
    const path = `${DRIVES[i % DRIVES.length]}\\Library ${i}\\${client}`;
    lib.locations.push({ id: `loc${i}`, client, path, source: i % 3 ? 'import' : 'browser', scannedAt: '2025-06-01T12:00:00.0000000+02:00', games: [] });
    lib.roots.push({ client, path, from: 'default folder', exists: i % 7 !== 0 });
  }
  for (let i = 0; i < games; i++) {
    const loc = lib.locations[i % locations];
    const name = `${pick(WORDS)} ${pick(WORDS)} ${i}`;
    const path = `${loc.path}\\${name}`;
    loc.games.push({
      name, path,
      bytes: Math.floor(r() ** 3 * 150 * 1024 ** 3),
      files: Math.floor(r() * 20000),
      lastModified: new Date(Date.UTC(2020, 0, 1) + Math.floor(r() * 5 * 365 * 864e5)).toISOString(),
      from: 'Steam app manifest', appId: String(1000 + i),
      launch: { kind: 'uri', target: `steam://rungameid/${1000 + i}` },
    });
    if (i % 2 === 0) {
      lib.meta[`${loc.client}|${path.toLowerCase()}`] = {
        source: 'steam', name, genres: [pick(GENRES), pick(GENRES)], developers: ['Studio'], released: '2021', fetchedAt: '2025-06-01T12:00:00Z',
      };
    }
    if (i % 40 === 0) lib.shelf.push(`${loc.client}|${path.toLowerCase()}`);
  }
  return lib;
}
