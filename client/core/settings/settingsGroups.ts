/** The groups of the settings page, in order, and how a deep link picks one. */

export type GroupId = 'account' | 'look' | 'habit' | 'ai' | 'connect' | 'about'

export interface SettingsGroup {
  id: GroupId
  labelKey: string
}

export const SETTINGS_GROUPS: readonly SettingsGroup[] = [
  { id: 'account', labelKey: 'interface202610.account' },
  { id: 'look', labelKey: 'interface202610.settingsAppearance' },
  { id: 'habit', labelKey: 'interface202610.habits' },
  { id: 'ai', labelKey: 'interface202610.assistant' },
  { id: 'connect', labelKey: 'interface202610.connections' },
  { id: 'about', labelKey: 'interface202610.dataAbout' },
]

const DEEP_LINKS: Record<string, GroupId> = {
  profile: 'account',
  security: 'account',
  personalization: 'look',
  reminder: 'habit',
  ai: 'ai',
  wechat: 'connect',
  api: 'connect',
  about: 'about',
  feedback: 'about',
}

export interface DeepLink {
  group: GroupId
  /** The id of the element to scroll to after the group, when there is one to look for. */
  anchor: string | null
}

/** `section`, else `tab`, of the page's query. */
export function deepLinkOf(query: Record<string, unknown>): DeepLink | null {
  const pick = (value: unknown) => (Array.isArray(value) ? value[0] : value)
  const key = pick(query.section) ?? pick(query.tab)
  if (typeof key !== 'string' || !(key in DEEP_LINKS)) return null
  return { group: DEEP_LINKS[key], anchor: key === 'profile' ? null : `stg-${key}` }
}

/**
 * The group whose top is nearest the top of the visible band (which leaves out the top 15 % and
 * the bottom 70 % of the window), given each group's top relative to the window. Scrolled to the
 * end of the page, the last group in sight is the one: short last groups never reach the band.
 */
export function activeGroup(
  tops: readonly { id: GroupId; top: number }[],
  windowHeight: number,
  atEnd = false,
): GroupId | null {
  if (tops.length === 0) return null
  if (atEnd) {
    const inSight = tops.filter((entry) => entry.top < windowHeight)
    if (inSight.length) return inSight[inSight.length - 1].id
  }
  const bandTop = windowHeight * 0.15
  const bandBottom = windowHeight * 0.3
  let best: { id: GroupId; top: number } | null = null
  for (const entry of tops) {
    if (entry.top <= bandBottom && (best === null || entry.top > best.top)) best = entry
  }
  if (best) return best.id
  // Every group starts below the band: the first one is the nearest.
  let nearest = tops[0]
  for (const entry of tops)
    if (Math.abs(entry.top - bandTop) < Math.abs(nearest.top - bandTop)) nearest = entry
  return nearest.id
}
