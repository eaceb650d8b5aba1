// The shelf's membership: an ordered list of game keys in the library.
import { state } from './library.js';
import { gameKey } from './paths.js';
import { commit } from './changes.js';

export const onShelf = (game) => state.shelf.includes(gameKey(game));

/** Called with the key after a game joins the shelf (the information lookup hooks in here). */
export const shelfHooks = { added: null };

export function addToShelf(key) {
  // Already there: nothing to change, save or look up.
  if (state.shelf.includes(key)) return;
  commit(
    (lib) => {
      if (!lib.shelf.includes(key)) lib.shelf.push(key);
    },
    { parts: ['shelf'] },
  );
  shelfHooks.added?.(key);
}

export function removeFromShelf(key) {
  commit(
    (lib) => {
      lib.shelf = lib.shelf.filter((k) => k !== key);
    },
    { parts: ['shelf'] },
  );
}

export function toggleShelf(game) {
  const key = gameKey(game);
  if (onShelf(game)) removeFromShelf(key);
  else addToShelf(key);
}
