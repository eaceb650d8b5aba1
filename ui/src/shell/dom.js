export const $ = (sel, root = document) => root.querySelector(sel);
export const $$ = (sel, root = document) => [...root.querySelectorAll(sel)];

/**
 * The value of a data block the build put in the page (a JSON script element that never runs),
 * or `fallback` when the page has none or it cannot be read. Large data travels this way rather
 * than inside the script: the script is compiled before anything is drawn, and data in it made
 * that compile twice as long.
 */
export function pageData(id, fallback) {
  const text = globalThis.document?.getElementById(id)?.textContent;
  if (!text) return fallback;
  try {
    return JSON.parse(text);
  } catch {
    return fallback;
  }
}

/** Shows the large image when it loads, and falls back once to the small one when it does not. */
export function hiResImg(img, large, small) {
  if (!img || !large || large === small) return;
  img.onerror = () => {
    img.onerror = null;
    if (small) img.src = small;
  };
  img.src = large;
}
