// Deployment choices, kept in one place so they can change without touching the panels.

/** The product's web site, opened from the top bar in the desktop host. */
export const SITE_URL = 'https://stowly.app/';
export const SITE_HOST = new URL(SITE_URL).host;

/** Origin of the Steam CDN that keeps every app's store art under fixed file names. */
export const STEAM_CDN = 'https://shared.akamai.steamstatic.com';

/** The web services the game information lookup asks. */
export const STORE_ORIGIN = 'https://store.steampowered.com';
export const COMMUNITY_ORIGIN = 'https://steamcommunity.com';
export const WIKIDATA_ORIGIN = 'https://www.wikidata.org';

/**
 * The only origins the host's fetch reaches. The build writes the host's allow-list from this
 * list (host/cmake/fetch-sites.mjs), so a lookup site is added here and nowhere else.
 */
export const FETCH_ORIGINS = Object.freeze([STORE_ORIGIN, COMMUNITY_ORIGIN, WIKIDATA_ORIGIN]);
