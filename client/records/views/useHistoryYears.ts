// The years of records the page's history views need: the heatmap's, and the list's or the
// month's while one of them shows. Each view says which years it draws; the page loads their union.
import { computed, ref, watch, type Ref } from 'vue'
import { useYearLists } from '../history/useYearLists'
import { useTimeRecordStore } from '../store'
import type { PageView } from './pageView'

export type YearsOf = 'heatmap' | 'list' | 'month'

export function useHistoryYears(view: Ref<PageView>) {
  const store = useTimeRecordStore()
  const years = useYearLists()
  const yearsShown = ref<number[]>([])
  const asked: Record<YearsOf, number[]> = { heatmap: [], list: [], month: [] }

  function wantYears() {
    const extra = view.value === 'list' ? asked.list : view.value === 'month' ? asked.month : []
    yearsShown.value = [...new Set([...asked.heatmap, ...extra])]
    void years.ensure(yearsShown.value)
  }
  function showYears(of: YearsOf, list: number[]) {
    asked[of] = list
    wantYears()
  }
  const historyRecords = computed(() => {
    void store.yearLists
    return years.recordsOf(yearsShown.value)
  })
  watch(view, () => wantYears())

  return { years, historyRecords, wantYears, showYears }
}
