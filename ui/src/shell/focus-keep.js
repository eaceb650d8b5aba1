// A redraw rebuilds panels from markup, which would drop the keyboard focus of whoever is
// working in them. Before a redraw the focused control is described by where it sits and what
// it does; afterwards the control so described in the new markup takes the focus again.

const attr = (name, value) => `[${name}="${CSS.escape(value)}"]`;

/** A selector that finds the same control in freshly drawn markup, or null when there is none. */
export function controlSelector(el) {
  if (!el || !el.closest) return null;
  if (el.id) return `#${CSS.escape(el.id)}`;
  const chip = el.closest('.chip.filter');
  const row = chip?.parentElement?.id;
  if (chip && row) {
    for (const name of ['data-c', 'data-d', 'data-g']) {
      if (chip.hasAttribute(name)) return `#${CSS.escape(row)} ${attr(name, chip.getAttribute(name))}`;
    }
  }
  const act = el.dataset?.act;
  const acts = el.closest('.acts[data-key]');
  if (acts && act) return `#tbody ${attr('data-key', acts.dataset.key)} ${attr('data-act', act)}`;
  const item = el.closest('.rcitem[data-rk]');
  if (item && act) return `#reclaimBody ${attr('data-rk', item.dataset.rk)} ${attr('data-act', act)}`;
  for (const name of ['data-rd', 'data-rc']) {
    if (el.closest('#reclaimFilters') && el.hasAttribute(name))
      return `#reclaimFilters ${attr(name, el.getAttribute(name))}`;
  }
  const loc = el.closest('.loc[data-loc]');
  if (loc && act) return `#locs ${attr('data-loc', loc.dataset.loc)} ${attr('data-act', act)}`;
  const cell = el.closest('#matrix [data-drive], #matrix [data-client]');
  if (cell) {
    const parts = ['data-drive', 'data-client']
      .filter((n) => cell.hasAttribute(n))
      .map((n) => attr(n, cell.getAttribute(n)));
    return `#matrix ${cell.tagName.toLowerCase()}${parts.join('')}${el === cell ? '' : ' button'}`;
  }
  return null;
}

/** Runs `redraw` and puts the focus back on the control the user was on, when it was redrawn. */
export function keepingFocus(redraw, doc = document) {
  const el = doc.activeElement;
  const sel = el && el !== doc.body ? controlSelector(el) : null;
  redraw();
  if (!sel || (el.isConnected && doc.activeElement === el)) return;
  /** @type {HTMLElement|null} */
  const target = doc.querySelector(sel);
  target?.focus({ preventScroll: true });
}
