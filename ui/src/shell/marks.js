// The small marks panels share: a launcher's logo (or colour dot) and chip, the mark of an
// unfinished install and of a running game. Markup only; the library modules keep the data they read.
import { clientColor, clientName } from '../library/clients.js';
import { esc } from '../library/format.js';
import { logoFor } from '../library/library.js';
import { isRunning } from '../library/running.js';

export function clientMark(client) {
  const logo = logoFor(client);
  return logo ? `<img class="lg" src="${esc(logo)}" alt="">` : '<i></i>';
}

export function clientChip(client) {
  return `<span class="chip" style="--c:${clientColor(client)}">${clientMark(client)}${esc(clientName(client))}</span>`;
}

/** The small mark of a game its launcher reports as not fully installed. */
export function incompleteMark(game) {
  return game?.state === 'incomplete'
    ? '<span class="incomplete" title="The launcher reports this install as not finished">incomplete</span>'
    : '';
}

/** The small mark of a game the host saw running at the latest check. */
export function runningMark(game) {
  return isRunning(game) ? '<span class="running" title="This game is running">Running</span>' : '';
}
