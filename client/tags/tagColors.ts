/**
 * Colour rules of tags. A user's own colour wins (full path, then its first
 * segment); otherwise each view falls back to its own palette.
 */

export type TagColorMap = Record<string, string | undefined>

export const LIBRARY_PALETTE = [
  '#5b5bd6',
  '#9b6ad8',
  '#d06aa0',
  '#e0703e',
  '#d39a2c',
  '#3fbf7f',
  '#2bb3a3',
  '#4f8fd6',
  '#7a8a99',
] as const

export const CHART_PALETTE = [
  '#1f77b4',
  '#ff7f0e',
  '#2ca02c',
  '#d62728',
  '#9467bd',
  '#8c564b',
  '#e377c2',
  '#7f7f7f',
  '#bcbd22',
  '#17becf',
] as const

export const RECORD_PALETTE = CHART_PALETTE.slice(0, 7)

const HEX_COLOR = /^#[0-9a-fA-F]{6}$/

export function isHexColor(value: unknown): value is string {
  return typeof value === 'string' && HEX_COLOR.test(value)
}

function firstSegment(path: string): string {
  return path.split('/')[0]
}

/** The user's colour for a path: its own entry, else its first segment's. */
export function ownOrRootColor(path: string, colors: TagColorMap): string | undefined {
  return colors[path] || colors[firstSegment(path)] || undefined
}

/** Colour on the tag page: own, first segment's, else the library palette by the root's index. */
export function libraryColor(path: string, colors: TagColorMap, rootNames: readonly string[]): string {
  const user = ownOrRootColor(path, colors)
  if (user) return user
  const index = Math.max(0, rootNames.indexOf(firstSegment(path)))
  return LIBRARY_PALETTE[index % LIBRARY_PALETTE.length]
}

/** Moves each channel toward white: c → round(c + (255 − c) × (1 − keep)). */
export function lightenTowardWhite(hex: string, keep: number): string {
  if (!isHexColor(hex)) return hex
  const channels = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16))
  return (
    '#' +
    channels
      .map((c) =>
        Math.round(c + (255 - c) * (1 - keep))
          .toString(16)
          .padStart(2, '0'),
      )
      .join('')
  )
}

/**
 * Colour of a node in the radial graph: its own; else its root's colour (own,
 * else the chart palette by the root's index among the roots), lightened by
 * 20 % at level 2 and 40 % at level 3 so that a branch reads as one family.
 */
export function graphNodeColor(path: string, level: number, rootIndex: number, colors: TagColorMap): string {
  const own = colors[path]
  if (own) return own
  const rootColor = colors[firstSegment(path)] || CHART_PALETTE[rootIndex % CHART_PALETTE.length]
  if (level <= 1) return rootColor
  return lightenTowardWhite(rootColor, level === 2 ? 0.8 : 0.6)
}

/** Record views: user colour, else the 7-colour palette by the first segment's sorted position. */
export function recordTagColor(
  path: string,
  colors: TagColorMap,
  sortedFirstSegments: readonly string[],
): string {
  const user = ownOrRootColor(path, colors)
  if (user) return user
  const index = sortedFirstSegments.indexOf(firstSegment(path))
  return RECORD_PALETTE[index < 0 ? 0 : index % RECORD_PALETTE.length]
}

const SOFT_BY_ROOT: Record<string, number> = { 工作: 0, 学习: 1, 思考: 2, 健康: 3, 生活: 4 }
export const SOFT_THEME_VARIABLES = [
  '--qz-tag-work',
  '--qz-tag-learn',
  '--qz-tag-think',
  '--qz-tag-health',
  '--qz-tag-life',
] as const

/** Stable 32-bit string hash (×31 over code points) so a tag picks the same soft colour on every page. */
export function segmentHash(segment: string): number {
  let hash = 0
  for (const char of segment) hash = (Math.imul(hash, 31) + (char.codePointAt(0) ?? 0)) >>> 0
  return hash
}

/**
 * Under the "liquid" themes a tag takes one of five soft theme colours by its
 * first segment; null when the theme does not apply or a colour is missing.
 */
export function softTagColor(path: string, theme: string | null | undefined, themeColors: readonly string[]) {
  if (theme !== 'liquid' && theme !== 'liquid-night') return null
  if (themeColors.length !== 5 || !themeColors.every(isHexColor)) return null
  const root = firstSegment(path)
  const index = root in SOFT_BY_ROOT ? SOFT_BY_ROOT[root] : segmentHash(root) % 5
  return themeColors[index]
}

/** Record views: the user's colour, else the soft theme colour under the glass themes, else the palette. */
export function recordViewTagColor(
  path: string,
  colors: TagColorMap,
  sortedFirstSegments: readonly string[],
  theme: string | null | undefined,
  themeColors: readonly string[],
): string {
  return (
    ownOrRootColor(path, colors) ??
    softTagColor(path, theme, themeColors) ??
    recordTagColor(path, colors, sortedFirstSegments)
  )
}
