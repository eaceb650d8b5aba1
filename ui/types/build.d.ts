// Names the page's bundler defines (scripts/build.mjs); absent when a module runs unbundled.
declare const STOWLY_SCANNER_SCRIPT: string | undefined;
/** [family, weight, base64 WOFF2] per face. */
declare const STOWLY_FONTS: [string, string, string][] | undefined;
