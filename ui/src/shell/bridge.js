// The page's only door to the desktop host. The host places `stowlyHost` before any page
// script runs, so its presence alone decides the mode, synchronously, before the first render.
const host = globalThis.stowlyHost;

export const NATIVE = !!(host && typeof host.invoke === 'function');

/** Runs a host command; rejects with the host's plain error text. */
export function invoke(name, args) {
  if (!NATIVE) return Promise.reject('not running in the desktop host');
  return args === undefined ? host.invoke(name) : host.invoke(name, args);
}

/** Subscribes to a host event; returns the function that stops listening. */
export function listen(event, handler) {
  if (!NATIVE) return () => {};
  return host.listen(event, handler);
}

/** The host's folder dialog: the chosen folder's full path, or null when cancelled. */
export function pickFolder(title) {
  if (!NATIVE) return Promise.resolve(null);
  return host.pickFolder(title);
}

/** HTTP through the host's allow-list: resolves {status, headers, body}. */
export function hostFetch(url, options = {}) {
  if (!NATIVE) return Promise.reject('not running in the desktop host');
  return host.fetch(url, options);
}
