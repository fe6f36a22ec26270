// Parts of the record page that depend only on the day, the zone and the account: tag colours,
// the run of recorded days and the todos a record may link to.
import { computed, ref, watch, type Ref } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { themeState } from '@/core/theme/themeService'
import { useThemeVariables } from '@/core/theme/themeVariables'
import { todayInZone } from '@/core/time/timeZone'
import { SOFT_THEME_VARIABLES, recordViewTagColor } from '@/tags/tagColors'
import { recordStreak } from '../canvas/daySummary'
import { recordLinks, todoChangeRevision } from '../links'
import { useTimeRecordStore } from '../store'
import type { TimeRecord } from '../types'
import { linkableTodos, monthWindow, type PageLinkTodo } from './recordPageModel'

/** The colour of a tag on this page; tags used only in records get their own palette colour. */
export function usePageTagColors(library: () => readonly string[], dayRecords: () => readonly TimeRecord[]) {
  const auth = useAuthStore()
  // Tags used only in records (not yet in the library) still get their own palette colour.
  const firstSegments = computed(() =>
    [
      ...new Set([
        ...library().map((p) => p.split('/')[0]),
        ...dayRecords().flatMap((r) => r.tags.map((tag) => tag.split('/')[0])),
      ]),
    ].sort(),
  )
  const softColors = useThemeVariables(SOFT_THEME_VARIABLES)
  // One answer per tag for as long as the colours, the day's tags and the theme stay the same: the
  // views ask once per block, card and chip.
  const tagColorOf = computed(() => {
    // Copied, so that a colour changed in place also makes a new answer.
    const colors = { ...auth.tagColors }
    const segments = firstSegments.value
    const theme = themeState.theme
    const soft = softColors.value
    const known = new Map<string, string>()
    return (tag: string): string => {
      let colour = known.get(tag)
      if (colour === undefined) {
        colour = recordViewTagColor(tag, colors, segments, theme, soft)
        known.set(tag, colour)
      }
      return colour
    }
  })
  const tagColor = (tag: string) => tagColorOf.value(tag)
  return tagColor
}

/** Days recorded in a row: the service's figure, else what the page holds. */
export function useDayStreak(zone: Ref<string>, dayRecords: () => readonly TimeRecord[]) {
  const store = useTimeRecordStore()
  const serviceStreak = ref<number | null>(null)
  // Without the service's figure, the records this page holds still tell how many days ran on.
  const streak = computed(() => {
    if (serviceStreak.value !== null) return serviceStreak.value
    const held = new Map([...store.records, ...dayRecords()].map((r) => [r.id, r]))
    return recordStreak([...held.values()], todayInZone(zone.value), zone.value)
  })
  async function loadStreak() {
    const today = todayInZone(zone.value)
    try {
      const data = await store.loadDayCounts({ ...monthWindow(today), today })
      serviceStreak.value = typeof data?.streak === 'number' ? data.streak : null
    } catch {
      serviceStreak.value = null
    }
  }
  return { streak, loadStreak }
}

/** The todos a record of the day may link to, read again after every todo write. */
export function useLinkableTodos(zone: Ref<string>) {
  const todos = ref<PageLinkTodo[]>([])
  let todoLoad = 0
  async function loadTodos() {
    const mine = ++todoLoad
    try {
      const list = (await (await recordLinks()).todos.all()) ?? []
      if (mine === todoLoad) todos.value = linkableTodos(list, todayInZone(zone.value), zone.value)
    } catch {
      if (mine === todoLoad) todos.value = []
    }
  }
  // A todo written here or in another window changes what may be linked.
  watch(todoChangeRevision, (_now, before) => {
    if (before !== undefined) void loadTodos()
  })
  return { todos, loadTodos }
}
