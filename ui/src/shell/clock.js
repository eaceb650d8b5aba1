// Every wait the page makes on purpose (lookup pacing, rate-limit pauses, waiting for a
// launcher, the scan schedule and the Settings refresh) goes through here, so tests can run
// minutes of waiting in no time.

const realClock = {
  // Looked up on each call rather than captured, so a clock installed into the page later
  // (as browser automation does) still drives these waits.
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (id) => globalThis.clearTimeout(id),
  now: () => Date.now(),
};

let clock = realClock;

/** Replaces the clock (tests); without an argument restores the real one. */
export function useClock(next) {
  clock = next ?? realClock;
}

export const sleep = (ms) => new Promise((resolve) => clock.setTimeout(resolve, ms));

/** Calls `fn` after `ms`; returns the function that cancels it. */
export function later(fn, ms) {
  const id = clock.setTimeout(fn, ms);
  return () => clock.clearTimeout(id);
}

export const now = () => clock.now();

/** Calls `fn` every `ms` until the returned function is called. Built on `later`, so a test clock
 * needs nothing beyond a timeout. */
export function every(fn, ms) {
  let cancel = () => {};
  const tick = () => {
    cancel = later(tick, ms);
    fn();
  };
  cancel = later(tick, ms);
  return () => cancel();
}
