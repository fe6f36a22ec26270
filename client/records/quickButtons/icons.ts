// The built-in quick button icons: an id, the glyph drawn for it and its label key.
export const ICON_GLYPHS: Record<string, string> = {
  svg01: '⏱️',
  svg02: '⏰',
  svg03: '🎯',
  svg04: '📅',
  svg05: '💼',
  svg06: '💻',
  svg07: '⌨️',
  svg08: '📖',
  svg09: '🚗',
  svg10: '🚲',
  svg11: '🚌',
  svg12: '🏠',
  svg13: '☕',
  svg14: '🍚',
  svg15: '🥬',
  svg16: '🛍️',
  svg17: '💊',
  svg18: '🏃',
  svg19: '🚶',
  svg20: '🎮',
  svg21: '🎵',
  svg22: '📷',
  svg23: '😴',
}

/** The glyph of a built-in icon; any other icon value is shown as the text it is. */
export function iconGlyph(icon: string): string {
  return ICON_GLYPHS[icon] ?? (icon || '⚡')
}
