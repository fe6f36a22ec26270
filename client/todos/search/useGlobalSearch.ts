/**
 * The state of the todo search: the query, the applied and edited filters, results by page, and
 * the rule that only the latest search, sent under the token still stored, may show its reply.
 */
import { computed, ref, shallowRef } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { recordsApi } from '@/records/api'
import { resolveAccountTimeZone, todayInZone } from '@/core/time/timeZone'
import type { WireRecord } from '@/records/types'
import { todoEndpoints } from '../api'
import type { Todo } from '../types'
import { mergeRecordHits, recordSearchRequests, type RecordHit } from './recordHits'
import {
  activeFilterCount,
  buildSearchQuery,
  emptyFilters,
  groupResults,
  presetRange,
  resultKey,
  shouldSearch,
  type DatePreset,
  type SearchFilters,
} from './searchModel'

const TYPING_DELAY_MS = 300

export function useGlobalSearch(texts: { failed: string; completionUnavailable: string; badRange: string }) {
  const auth = useAuthStore()
  const timeZone = computed(() => resolveAccountTimeZone(auth.user))
  const today = () => todayInZone(timeZone.value)

  const query = ref('')
  const applied = ref<SearchFilters>(emptyFilters())
  const editing = ref<SearchFilters>(emptyFilters())
  const results = shallowRef<Todo[]>([])
  const recordHits = shallowRef<RecordHit[]>([])
  /** The records' search failed while the todos' did not: the todos are shown with a note. */
  const recordsFailed = ref(false)
  const total = ref(0)
  const page = ref(1)
  const hasMore = ref(false)
  const loading = ref(false)
  const loadingMore = ref(false)
  const error = ref('')
  const filterError = ref('')
  const showAllHistory = ref(false)

  let sequence = 0
  let controller: AbortController | null = null
  let timer: ReturnType<typeof setTimeout> | null = null

  const badge = computed(() => activeFilterCount(applied.value))
  const groups = computed(() => groupResults(results.value, today(), applied.value.basis, total.value))

  function cancel(): void {
    if (timer) clearTimeout(timer)
    timer = null
    controller?.abort()
    controller = null
  }

  async function run(nextPage = 1): Promise<void> {
    cancel()
    const filters = applied.value
    if (!shouldSearch(query.value, filters)) {
      sequence += 1
      results.value = []
      recordHits.value = []
      recordsFailed.value = false
      total.value = 0
      hasMore.value = false
      loading.value = false
      error.value = ''
      return
    }
    const mine = ++sequence
    const token = auth.token
    const abort = new AbortController()
    controller = abort
    if (nextPage === 1) {
      loading.value = true
      showAllHistory.value = false
    } else loadingMore.value = true
    error.value = ''
    // Records come with the first page only; a record failure leaves the todos standing.
    const asked = query.value
    const recordRequests = nextPage === 1 ? recordSearchRequests(asked, filters) : []
    const recordReplies = Promise.all(
      recordRequests.map(async (request) => {
        const reply = await recordsApi.searchRecords(request, { signal: abort.signal })
        if (!reply?.success || !Array.isArray(reply.data?.records)) throw new Error('record search failed')
        return reply.data.records
      }),
    ).then(
      (lists): WireRecord[][] | null => lists,
      () => null,
    )
    try {
      const body = await todoEndpoints.search(buildSearchQuery(asked, filters, timeZone.value, nextPage), {
        signal: abort.signal,
      })
      const records = await recordReplies
      if (mine !== sequence || token !== auth.token) return
      const data = body?.data
      if (!body?.success || !data || !Array.isArray(data.todos)) throw new Error(texts.failed)
      if (filters.basis === 'completedAt' && (data.page !== nextPage || typeof data.hasMore !== 'boolean'))
        throw new Error(texts.completionUnavailable)
      if (nextPage === 1) {
        results.value = data.todos
        recordHits.value = records ? mergeRecordHits(asked, records, timeZone.value) : []
        recordsFailed.value = records === null
      } else {
        const known = new Set(results.value.map(resultKey))
        results.value = [...results.value, ...data.todos.filter((todo) => !known.has(resultKey(todo)))]
      }
      total.value = typeof data.total === 'number' ? data.total : results.value.length
      page.value = nextPage
      hasMore.value = data.hasMore === true
    } catch (failure) {
      if (mine !== sequence || abort.signal.aborted) return
      error.value =
        failure instanceof Error && failure.message === texts.completionUnavailable
          ? texts.completionUnavailable
          : texts.failed
    } finally {
      if (mine === sequence) {
        loading.value = false
        loadingMore.value = false
      }
    }
  }

  function typed(): void {
    cancel()
    timer = setTimeout(() => void run(), TYPING_DELAY_MS)
  }

  function loadMore(): void {
    if (applied.value.basis !== 'completedAt' || !hasMore.value || loadingMore.value) return
    void run(page.value + 1)
  }

  function choosePreset(preset: DatePreset): void {
    const range = presetRange(preset, today())
    editing.value = { ...editing.value, preset, from: range.from, to: range.to }
  }

  /** Applies the edited filters; false (and nothing changed) when the range is backwards. */
  function applyFilters(): boolean {
    const next = editing.value
    if (next.from && next.to && next.from > next.to) {
      filterError.value = texts.badRange
      return false
    }
    filterError.value = ''
    applied.value = { ...next, statuses: [...next.statuses] }
    void run()
    return true
  }

  function resetFilters(): boolean {
    editing.value = emptyFilters()
    return applyFilters()
  }

  function editFilters(): void {
    editing.value = { ...applied.value, statuses: [...applied.value.statuses] }
    filterError.value = ''
  }

  return {
    query,
    applied,
    editing,
    results,
    recordHits,
    recordsFailed,
    total,
    hasMore,
    loading,
    loadingMore,
    error,
    filterError,
    showAllHistory,
    badge,
    groups,
    timeZone,
    today,
    run,
    typed,
    cancel,
    loadMore,
    choosePreset,
    applyFilters,
    resetFilters,
    editFilters,
  }
}
