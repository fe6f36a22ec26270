/** The workspace's stored preferences: the default view and the board theme (shared with the inbox). */

export const DEFAULT_VIEW_KEY = 'todo_default_view'
export const BOARD_THEME_KEY = 'inbox_theme'

export type TodoDefaultView = 'today' | 'week'

export const BOARD_THEMES = [
  'default',
  'classic-sticky',
  'ocean-breeze',
  'warm-sunset',
  'fresh-mint',
  'vintage-paper',
  'pastel-soft',
  'modern-chic',
  'minimalist-white',
  'cherry-blossom',
  'deep-blue',
] as const
export type BoardTheme = (typeof BOARD_THEMES)[number]

function read(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

function write(key: string, value: string): void {
  try {
    localStorage.setItem(key, value)
  } catch {
    // The choice then lasts for this page only.
  }
}

/** The stored default view; an old "calendar" is rewritten as "week". */
export function readDefaultView(): TodoDefaultView {
  const stored = read(DEFAULT_VIEW_KEY)
  if (stored === 'calendar') {
    write(DEFAULT_VIEW_KEY, 'week')
    return 'week'
  }
  return stored === 'week' ? 'week' : 'today'
}

export function writeDefaultView(view: TodoDefaultView): void {
  write(DEFAULT_VIEW_KEY, view)
}

/** The stored board theme; anything unknown is reset to "default". */
export function readBoardTheme(): BoardTheme {
  const stored = read(BOARD_THEME_KEY)
  if ((BOARD_THEMES as readonly string[]).includes(stored ?? '')) return stored as BoardTheme
  if (stored !== null) write(BOARD_THEME_KEY, 'default')
  return 'default'
}

export function writeBoardTheme(theme: BoardTheme): void {
  write(BOARD_THEME_KEY, theme)
}

/** Card colours of each board theme: background, border and accent. */
export const BOARD_THEME_COLOURS: Record<BoardTheme, [string, string, string] | null> = {
  default: null,
  'classic-sticky': ['#fff6b3', '#eadb7a', '#a08400'],
  'ocean-breeze': ['#e3f4fb', '#a9d8ec', '#1f7aa6'],
  'warm-sunset': ['#ffe9dc', '#f4b896', '#c2561f'],
  'fresh-mint': ['#e3f7ec', '#a5dcbd', '#24875a'],
  'vintage-paper': ['#f4ecdc', '#d8c7a4', '#7a5b2e'],
  'pastel-soft': ['#f3e8fb', '#d7bdea', '#8150a8'],
  'modern-chic': ['#eef0f3', '#c5cad3', '#2f3a4c'],
  'minimalist-white': ['#ffffff', '#e3e3e3', '#555555'],
  'cherry-blossom': ['#fde8ef', '#f3b5ca', '#c23d6b'],
  'deep-blue': ['#1f2f4d', '#34507f', '#9cc2ff'],
}
