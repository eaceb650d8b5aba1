// Panels draw the per-game and per-location controls; the modules that own those actions
// (launching and game information, the shelf, rescanning and editing locations) register
// their handlers here, so a panel never needs to know them.
import { state } from './library.js';
import { gameKey } from './paths.js';

/** @type {Partial<Record<'play'|'shelf'|'info'|'uninstall', (game: object) => unknown>>} */
export const gameActions = {};

/** @type {Partial<Record<'remove'|'rescan'|'path', (location: object, control: Element) => unknown>>} */
export const locationActions = {};

export const onShelf = (game) => state.shelf.includes(gameKey(game));
