export const DEFAULT_TAG_PALETTE = [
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

/**
 * Gives each top-level tag without a colour a palette colour by its place in the sorted list;
 * tags that keep their colour still hold their place. Returns null when nothing was added.
 */
export function withDefaultTagColors(
  tagPaths: readonly string[],
  existing: Readonly<Record<string, string>>,
): Record<string, string> | null {
  const names = [...new Set(tagPaths.map((path) => path.split('/')[0]))].sort((a, b) =>
    a < b ? -1 : a > b ? 1 : 0,
  )
  const colors = { ...existing }
  let added = false
  names.forEach((name, index) => {
    if (colors[name]) return
    colors[name] = DEFAULT_TAG_PALETTE[index % DEFAULT_TAG_PALETTE.length]
    added = true
  })
  return added ? colors : null
}
