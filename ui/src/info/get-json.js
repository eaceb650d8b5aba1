// JSON from the lookup services, through the host's allow-listed fetch.
import { hostFetch } from '../shell/bridge.js';

export const USER_AGENT = 'Stowly/1.0 (desktop app; game metadata lookup)';

/** Thrown for HTTP 429, so the lookup queue can pause instead of counting a failure. */
export class RateLimitError extends Error {
  constructor() {
    super('rate limited');
    this.rateLimited = true;
  }
}

export const isRateLimit = (err) => !!err?.rateLimited;

/** @param {(url: string, init: object) => Promise<{status: number, body: string}>} [fetcher] */
export async function getJson(url, fetcher = hostFetch) {
  const res = await fetcher(url, {
    method: 'GET',
    headers: { Accept: 'application/json', 'User-Agent': USER_AGENT },
  });
  if (res.status === 429) throw new RateLimitError();
  if (!(res.status >= 200 && res.status < 300)) throw new Error(`HTTP ${res.status} for ${url}`);
  return JSON.parse(res.body);
}
