/**
 * The `diaryArchive` store: the list of written days of the signed-in
 * account, newest first. It owns that list and a change counter per day: a
 * review saved or read in this page raises its day's counter, and a list load
 * that began before the raise leaves that day alone. Everything is forgotten
 * when the user, the token or the account's time zone changes; replies of a
 * load begun for another account are dropped.
 */
import { defineStore } from 'pinia'
import { computed, ref, shallowRef, watch } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { resolveAccountTimeZone } from '@/core/time/timeZone'
import { localDateText } from '../composables/useReviewDates'
import { useDayThemeStore } from '../dayThemeStore'
import { useDailyReviewsStore } from '../store'
import type { DailyReview } from '../types'
import { entryFromReview, entryFromSummary, mergeEntries, type ArchiveEntry } from './archiveEntries'

export const ARCHIVE_START = '1900-01-01'

/** The same day one month before `date` (the month's last day when it has fewer days). */
export function monthBefore(date: string): string {
  const [y, m, d] = date.split('-').map(Number)
  const month = m === 1 ? 12 : m - 1
  const year = m === 1 ? y - 1 : y
  const last = new Date(Date.UTC(year, month, 0)).getUTCDate()
  return `${year}-${String(month).padStart(2, '0')}-${String(Math.min(d, last)).padStart(2, '0')}`
}

export const useDiaryArchiveStore = defineStore('diaryArchive', () => {
  const auth = useAuthStore()
  const reviews = useDailyReviewsStore()
  const themes = useDayThemeStore()

  const entries = shallowRef<ArchiveEntry[]>([])
  const loading = ref(false)
  const loaded = ref(false)
  const failed = ref(false)
  const changes = new Map<string, number>()
  let running: Promise<void> | null = null
  let generation = 0

  const scopeKey = computed(
    () => `${auth.user?.id ?? ''}|${auth.token ?? ''}|${resolveAccountTimeZone(auth.user)}`,
  )
  watch(
    scopeKey,
    () => {
      generation += 1
      entries.value = []
      changes.clear()
      loaded.value = false
      loading.value = false
      running = null
    },
    { flush: 'sync' },
  )

  function countersNow(): Map<string, number> {
    return new Map(changes)
  }
  function changedSinceOf(at: Map<string, number>) {
    return (date: string) => (changes.get(date) ?? 0) !== (at.get(date) ?? 0)
  }

  /**
   * Loads the archive once per account, token and zone (again when forced);
   * a call while a load runs shares it. Resolves when the last month's full
   * reviews are merged; summaries and titles follow in the background.
   */
  function load(force = false, onBackground?: (work: Promise<void>) => void): Promise<void> {
    if (running) return running
    if (loaded.value && !force) return Promise.resolve()
    const at = generation
    const counters = countersNow()
    const today = localDateText()
    const since = monthBefore(today)
    const current = () => at === generation
    loading.value = true
    failed.value = false
    const work = (async () => {
      try {
        const recent = await reviews.loadReviewsInRange(since, today)
        if (!current()) return
        entries.value = mergeEntries(entries.value, recent.map(entryFromReview), {
          changedSince: changedSinceOf(counters),
        })
        loaded.value = true
        const rest = (async () => {
          await themes.fetchThemeRange(since, today).catch(() => undefined)
          const summaries = await reviews.loadSummariesInRange(ARCHIVE_START, today)
          if (!current()) return
          entries.value = mergeEntries(entries.value, summaries.map(entryFromSummary), {
            append: true,
            changedSince: changedSinceOf(counters),
          })
          await themes.fetchThemeRange(ARCHIVE_START, today).catch(() => undefined)
        })()
        rest.catch(() => undefined)
        onBackground?.(rest)
      } catch (failure) {
        if (current()) failed.value = true
        throw failure
      } finally {
        if (current()) {
          loading.value = false
          running = null
        }
      }
    })()
    running = work
    return work
  }

  /** A review read or saved in this page. */
  function merge(review: DailyReview): void {
    changes.set(review.date, (changes.get(review.date) ?? 0) + 1)
    entries.value = mergeEntries(
      entries.value.filter((e) => e.date !== review.date),
      [entryFromReview(review)],
    )
  }

  function remove(date: string): void {
    changes.set(date, (changes.get(date) ?? 0) + 1)
    entries.value = entries.value.filter((e) => e.date !== date)
  }

  function entryOf(date: string): ArchiveEntry | null {
    return entries.value.find((e) => e.date === date) ?? null
  }

  return { entries, loading, loaded, failed, load, merge, remove, entryOf }
})
