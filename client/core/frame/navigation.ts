export type IconName =
  | 'house'
  | 'check-box'
  | 'journal'
  | 'bar-chart'
  | 'tags'
  | 'chat'
  | 'gear'
  | 'trophy'
  | 'download'
  | 'help'
  | 'switch'
  | 'logout'
  | 'login'
  | 'chevron-right'
  | 'sidebar'
  | 'more'
  | 'close'

export interface NavEntry {
  to: string
  labelKey: string
  icon: IconName
}

/** Sidebar order; the first four are the bottom tabs on narrow screens. */
export const NAV_ENTRIES: readonly NavEntry[] = [
  { to: '/app', labelKey: 'app.nav.record', icon: 'house' },
  { to: '/todo', labelKey: 'app.nav.todo', icon: 'check-box' },
  { to: '/diary', labelKey: 'app.nav.diary', icon: 'journal' },
  { to: '/analytics', labelKey: 'app.nav.analytics', icon: 'bar-chart' },
  { to: '/tags', labelKey: 'app.tagManagement', icon: 'tags' },
]

export const BOTTOM_TAB_COUNT = 4
export const NARROW_SCREEN_MAX_WIDTH = 768

export function isEntryCurrent(entry: NavEntry, path: string): boolean {
  if (entry.to === '/app') return path === '/app'
  if (entry.to === '/tags') return path.startsWith('/tags')
  return path.startsWith(entry.to)
}

export function unreadBadge(count: number): string {
  return count > 99 ? '99+' : String(count)
}
