// The page's only door to the desktop host. The host places `stowlyHost` before any page
// script runs, so its presence alone decides the mode.
const host = globalThis.stowlyHost;

export const NATIVE = !!host;

export function invoke(name, args) {
  if (!host) return Promise.reject('not running in the desktop host');
  return host.invoke(name, args);
}
