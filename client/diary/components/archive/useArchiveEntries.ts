// The written days the archive shows: loading them, the year and month filter with the search,
// paging, and the titles, seals and recorded time drawn beside each day.
import { computed, reactive, ref, watch } from 'vue'
import { useI18n } from 'vue-i18n'
import { toast } from '@/core/toast'
import { useAuthStore } from '@/core/auth/store'
import { useTimeRecordStore } from '@/records/store'
import { resolveAccountTimeZone } from '@/core/time/timeZone'
import { getFullUrl } from '@/core/api/assetUrl'
import {
  entryText,
  entryTitle,
  filterEntries,
  firstImageOf,
  isFullEntry,
  yearRail,
  type ArchiveEntry,
} from '../../archive/archiveEntries'
import { useDiaryArchiveStore } from '../../archive/archiveStore'
import { useDiaryLabels } from '../../composables/useDiaryLabels'
import { localDateText } from '../../composables/useReviewDates'
import { recordedMinutesByDay } from '../../dayRecords'
import { useDayThemeStore } from '../../dayThemeStore'
import { useDailyReviewsStore } from '../../store'
import type { DayThemeLevel } from '../../types'

export const ARCHIVE_PAGE = 200

export interface ArchiveCounts {
  filtered: number
  total: number
  filtering: boolean
  words: number
}

export function useArchiveEntries(search: () => string, onCounts: (counts: ArchiveCounts) => void) {
  const { t } = useI18n()
  const archive = useDiaryArchiveStore()
  const reviews = useDailyReviewsStore()
  const themes = useDayThemeStore()
  const labels = useDiaryLabels()
  const auth = useAuthStore()
  const recordStore = useTimeRecordStore()

  // The day's recorded time, from the records the record store holds.
  const recordedByDay = computed(() =>
    recordedMinutesByDay(recordStore.records, resolveAccountTimeZone(auth.user)),
  )
  const recordedOf = (date: string) => recordedByDay.value.get(date) ?? 0
  const today = computed(() => localDateText())

  const year = ref<number | null>(null)
  const month = ref<number | null>(null)
  const openYear = ref<number | null>(null)
  const shown = ref(ARCHIVE_PAGE)
  const selected = ref<string | null>(null)
  const readingBody = ref(false)
  const brokenImages = reactive(new Set<string>())
  const writtenDates = computed(() => new Set(archive.entries.map((e) => e.date)))

  function titleOf(entry: ArchiveEntry): string {
    return entryTitle(entry, themes.getThemeByDate(entry.date), t('diary.untitledDay'))
  }
  const levelOf = (date: string) => (themes.getThemeLevelByDate(date) ?? 0) as DayThemeLevel
  function thumbnail(entry: ArchiveEntry): string | null {
    const src = firstImageOf(entry)
    return src ? getFullUrl(src) : null
  }
  function excerptOf(entry: ArchiveEntry): string {
    const text = entryText(entry)
    if (!text) return t('diary.gallery.noContent')
    const chars = [...text]
    return chars.length > 80 ? `${chars.slice(0, 80).join('')}...` : text
  }

  const filtered = computed(() =>
    filterEntries(archive.entries, { year: year.value, month: month.value, search: search() }, (e) => ({
      title: titleOf(e),
      longDate: labels.longDate(e.date),
    })),
  )
  const visible = computed(() => filtered.value.slice(0, shown.value))
  const rail = computed(() => yearRail(archive.entries))
  const hasToday = computed(() => archive.entries.some((e) => e.date === today.value))
  watch(
    [filtered, () => archive.entries],
    () =>
      onCounts({
        filtered: filtered.value.length,
        total: archive.entries.length,
        filtering: year.value !== null || Boolean(search().trim()),
        words: archive.entries.reduce((s, e) => s + e.wordCount, 0),
      }),
    { immediate: true },
  )
  const selectedEntry = computed(() => (selected.value ? archive.entryOf(selected.value) : null))

  function chooseYear(y: number | null) {
    if (y === null) {
      year.value = month.value = openYear.value = null
      return
    }
    if (openYear.value === y) {
      openYear.value = year.value = month.value = null
      return
    }
    openYear.value = year.value = y
    month.value = null
  }
  function chooseMonth(m: number) {
    month.value = month.value === m ? null : m
  }
  function loadMore() {
    if (shown.value < filtered.value.length) shown.value += ARCHIVE_PAGE
  }
  /** Makes sure the page holds the entry at `index` of the filtered days. */
  function reveal(index: number) {
    if (index >= shown.value) shown.value = Math.ceil((index + 1) / ARCHIVE_PAGE) * ARCHIVE_PAGE
  }

  async function load(force = false) {
    try {
      await archive.load(force)
      if (!selected.value && archive.entries[0]) selected.value = archive.entries[0].date
    } catch {
      toast.error(t('diary.loadFailed'))
    }
  }

  async function ensureBody(date: string): Promise<void> {
    const entry = archive.entryOf(date)
    if (entry && isFullEntry(entry)) {
      void reviews
        .reloadReview(date)
        .then((r) => r && archive.merge(r))
        .catch(() => undefined)
      return
    }
    readingBody.value = true
    try {
      const review = await reviews.reloadReview(date)
      if (review) archive.merge(review)
    } finally {
      readingBody.value = false
    }
  }

  return {
    archive,
    today,
    year,
    month,
    openYear,
    shown,
    selected,
    selectedEntry,
    readingBody,
    brokenImages,
    writtenDates,
    filtered,
    visible,
    rail,
    hasToday,
    titleOf,
    levelOf,
    recordedOf,
    thumbnail,
    excerptOf,
    chooseYear,
    chooseMonth,
    loadMore,
    reveal,
    load,
    ensureBody,
  }
}
