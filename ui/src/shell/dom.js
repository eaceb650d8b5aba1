export const $ = (sel, root = document) => root.querySelector(sel);
export const $$ = (sel, root = document) => [...root.querySelectorAll(sel)];

/** Shows the large image when it loads, and falls back once to the small one when it does not. */
export function hiResImg(img, large, small) {
  if (!img || !large || large === small) return;
  img.onerror = () => {
    img.onerror = null;
    if (small) img.src = small;
  };
  img.src = large;
}
