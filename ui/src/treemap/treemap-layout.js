// Squarified treemap layout (Bruls, Huizing and van Wijk). Coordinates stay fractional.

/** Games with bytes become items, largest first; equal sizes keep list order. */
export function treemapItems(games) {
  return games
    .filter((g) => (g.bytes || 0) > 0)
    .map((g) => ({ v: g.bytes, game: g }))
    .sort((a, b) => b.v - a.v);
}

function worst(sum, amax, amin, side) {
  const l2 = side * side;
  const s2 = sum * sum;
  return Math.max((l2 * amax) / s2, s2 / (l2 * amin));
}

/**
 * Appends one placed rectangle {v, game, x, y, w, h} per item to `out`. Stops early, leaving
 * the rest unplaced, when the free rectangle has no width or height left.
 */
export function squarify(items, x, y, width, height, out) {
  if (!items.length) return out;
  const total = items.reduce((s, it) => s + it.v, 0);
  const scale = (width * height) / total;
  const free = { x, y, w: width, h: height };
  let row = [];
  let rowSum = 0;
  let rowMax = 0;
  let rowMin = Infinity;

  const layRow = () => {
    if (free.w >= free.h) {
      const stripW = rowSum / free.h;
      let yy = free.y;
      for (const it of row) {
        const h = (it.v * scale) / stripW;
        out.push({ ...it, x: free.x, y: yy, w: stripW, h });
        yy += h;
      }
      free.x += stripW;
      free.w -= stripW;
    } else {
      const stripH = rowSum / free.w;
      let xx = free.x;
      for (const it of row) {
        const w = (it.v * scale) / stripH;
        out.push({ ...it, x: xx, y: free.y, w, h: stripH });
        xx += w;
      }
      free.y += stripH;
      free.h -= stripH;
    }
    row = [];
    rowSum = 0;
    rowMax = 0;
    rowMin = Infinity;
  };

  let i = 0;
  while (i < items.length) {
    const side = Math.min(free.w, free.h);
    const c = items[i];
    const a = c.v * scale;
    if (
      !row.length
      || worst(rowSum + a, Math.max(rowMax, a), Math.min(rowMin, a), side) <= worst(rowSum, rowMax, rowMin, side)
    ) {
      row.push(c);
      rowSum += a;
      rowMax = Math.max(rowMax, a);
      rowMin = Math.min(rowMin, a);
      i++;
    } else {
      layRow();
    }
    if (free.w <= 0 || free.h <= 0) return out;
  }
  if (row.length) layRow();
  return out;
}

/**
 * Games laid out inside their groups: `keys` names the grouping of each level (the drive, then
 * the launcher), and every group takes the area of its games' bytes, so each game keeps the area
 * the flat layout would give it. Groups are ordered by bytes, largest first, stably; a game's
 * rectangle lies inside its group's. Returns the games' rectangles, group by group, and the
 * groups' own ({key, depth, v, x, y, w, h}; depth 0 is the outermost).
 */
export function nestedLayout(games, keys, x, y, width, height) {
  const rects = [];
  const groups = [];
  const place = (items, depth, bx, by, bw, bh) => {
    if (depth === keys.length) {
      squarify(items, bx, by, bw, bh, rects);
      return;
    }
    const byKey = new Map();
    for (const it of items) {
      const k = keys[depth](it.game);
      const g = byKey.get(k) ?? { key: k, v: 0, items: [] };
      g.v += it.v;
      g.items.push(it);
      byKey.set(k, g);
    }
    const placed = squarify(
      [...byKey.values()].sort((a, b) => b.v - a.v),
      bx,
      by,
      bw,
      bh,
      [],
    );
    for (const g of placed) {
      groups.push({ key: g.key, depth, v: g.v, x: g.x, y: g.y, w: g.w, h: g.h });
      place(g.items, depth + 1, g.x, g.y, g.w, g.h);
    }
  };
  place(treemapItems(games), 0, x, y, width, height);
  return { rects, groups };
}
