// The store's year lists as the heatmap and the list view read them: each year is loaded once per
// account, time zone and store revision. A load overtaken by an account switch or a write comes
// back empty-handed (null with no error); the watcher below then asks again for what is missing.

import { computed, ref, watch } from 'vue'
import { useTimeRecordStore } from '../store'
import type { TimeRecord } from '../types'

export function useYearLists() {
  const store = useTimeRecordStore()
  const wanted = ref<number[]>([])
  const running = ref(0)
  const failed = ref(false)
  // The store revision each year was loaded at; a write makes every year stale.
  const loadedAt = new Map<number, number>()
  const inFlight = new Map<number, Promise<void>>()

  function isCurrent(year: number): boolean {
    return store.hasYearRecords(year) && loadedAt.get(year) === store.dataRevision
  }

  function load(year: number): Promise<void> {
    const running_ = inFlight.get(year)
    if (running_) return running_
    const revision = store.dataRevision
    running.value += 1
    const work = store
      .fetchRecordsByDateRange(`${year}-01-01`, `${year}-12-31`, year)
      .then((list) => {
        if (list !== null) loadedAt.set(year, revision)
        else if (store.error) failed.value = true
      })
      .finally(() => {
        inFlight.delete(year)
        running.value -= 1
        // Overtaken meanwhile: ask again while the year is still wanted.
        if (!failed.value && wanted.value.includes(year) && !isCurrent(year)) void load(year)
      })
    inFlight.set(year, work)
    return work
  }

  /** Makes sure the years are loaded; resolves once they are. */
  async function ensure(years: readonly number[]): Promise<void> {
    failed.value = false
    wanted.value = [...new Set([...wanted.value, ...years])]
    await Promise.all(years.filter((year) => !isCurrent(year)).map(load))
  }

  watch(
    () => [store.dataRevision, store.timeZone, store.yearLists] as const,
    () => {
      const missing = wanted.value.filter((year) => !isCurrent(year))
      if (missing.length && !failed.value) void Promise.all(missing.map(load))
    },
  )

  function recordsOf(years: readonly number[]): TimeRecord[] {
    return years.flatMap((year) => store.getYearRecords(year))
  }

  return { ensure, recordsOf, loading: computed(() => running.value > 0), failed }
}
