// Panels draw the per-game and per-location controls; the modules that own those actions
// (launching and game information, rescanning and editing locations) register their handlers
// here, so a panel never needs to know them.

/** @type {Partial<Record<'play'|'info'|'uninstall', (game: object) => unknown>>} */
export const gameActions = {};

/** @type {Partial<Record<'remove'|'rescan'|'path'|'relocate'|'undo', (location: object, control: Element) => unknown>>} */
export const locationActions = {};
