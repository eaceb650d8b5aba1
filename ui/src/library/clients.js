// The launcher table. Its order is the order of the client choice in the scan dialog and the
// order in which free-text launcher names are matched, so rows must not be re-sorted.

/** @typedef {{key: string, name: string, slot: number}} Client */

/** @type {readonly Client[]} */
export const CLIENTS = Object.freeze([
  { key: 'steam', name: 'Steam', slot: 1 },
  { key: 'epic', name: 'Epic Games', slot: 2 },
  { key: 'gog', name: 'GOG Galaxy', slot: 3 },
  { key: 'battlenet', name: 'Battle.net', slot: 4 },
  { key: 'ea', name: 'EA', slot: 5 },
  { key: 'xbox', name: 'Xbox', slot: 6 },
  { key: 'ubisoft', name: 'Ubisoft', slot: 7 },
  // The small launchers share one slot so that charts read them as a single "other" colour.
  { key: 'rockstar', name: 'Rockstar', slot: 8 },
  { key: 'riot', name: 'Riot', slot: 8 },
  { key: 'amazon', name: 'Amazon Games', slot: 8 },
  { key: 'itch', name: 'itch.io', slot: 8 },
  // A Linux machine's launchers: each holds a large part of its games, so each has its colour.
  { key: 'heroic', name: 'Heroic', slot: 9 },
  { key: 'lutris', name: 'Lutris', slot: 10 },
  { key: 'flatpak', name: 'Flatpak', slot: 11 },
  { key: 'other', name: 'Other / manual', slot: 8 },
]);

const BY_KEY = new Map(CLIENTS.map((c) => [c.key, c]));

/** Folder names the folder scan never enters, compared lower-cased. */
export const SKIP_DIRS = new Set([
  'windows',
  '$recycle.bin',
  'system volume information',
  'programdata',
  'users',
  'appdata',
  'node_modules',
  '.git',
  'temp',
  'tmp',
  '$windows.~bt',
  '$windows.~ws',
  'recovery',
  'perflogs',
  'windowsapps',
  'msocache',
  'intel',
  'amd',
  'nvidia',
  'onedrivetemp',
  'config.msi',
  'documents and settings',
]);

export const isClientKey = (key) => typeof key === 'string' && BY_KEY.has(key);

/** Keys outside the table behave as `other` everywhere. */
const clientOf = (key) => BY_KEY.get(key) ?? BY_KEY.get('other');

export const clientName = (key) => clientOf(key).name;
export const clientSlot = (key) => clientOf(key).slot;
export const clientColor = (key) => `var(--s${clientSlot(key)})`;
