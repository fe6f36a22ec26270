/**
 * The `timeRecord` store: the signed-in account's working copy of its time
 * records. Every load and save captures the account it started under and
 * drops its reply when the account, token, time zone or load generation has
 * moved on meanwhile, so a late reply can never land in another account.
 */
import { defineStore } from 'pinia'
import { computed, ref, shallowRef, watch } from 'vue'
import { apiEnvironment } from '@/core/api/apiEnvironment'
import { t } from '@/core/i18n'
import { useAuthStore } from '@/core/auth/store'
import { dayBounds, resolveAccountTimeZone, yearBounds } from '@/core/time/timeZone'
import { recordsApi, type DayCountsData, type DayCountsQuery, type RecordStatistics } from './api'
import { homeCache as defaultHomeCache, type HomeCache } from './homeCache'
import { captureLocation, isLocationCaptureOn } from './location'
import { createRangeLoader, RangeLoadError } from './rangeLoader'
import {
  compareNewestFirst,
  normaliseRecord,
  toWireChanges,
  toWireRecord,
  type CaptureLocation,
  type TimeRecord,
  type TimeRecordChanges,
  type TimeRecordDraft,
  type WireRecord,
  type WireRecordInput,
} from './types'
import { refusalText as serviceRefusalText } from '@/core/api/failureText'

type RecordMessage =
  | 'fetchFailed'
  | 'saveFailed'
  | 'updateFailed'
  | 'deleteFailed'
  | 'focusFailed'
  | 'sessionChanged'
  | 'rangeStale'
  | 'badPaging'
  | 'incomplete'

/** The store's own texts, from the catalogue in the current language. */
export function recordText(key: RecordMessage): string {
  return t(`timeRecord.store.${key}`)
}

const RANGE_REASON_TEXT: Record<string, RecordMessage> = {
  stale: 'rangeStale',
  paging: 'badPaging',
  incomplete: 'incomplete',
}

export const RECORD_SESSION_CHANGED = 'RECORD_SESSION_CHANGED'
const RESORT_HEAD = 100
const DAY_MS = 24 * 60 * 60 * 1000

/** A failure raised by the store, carrying the code a caller may act on. */
export class RecordStoreError extends Error {
  readonly code?: string
  constructor(message: string, code?: string) {
    super(message)
    this.name = 'RecordStoreError'
    this.code = code
  }
}

interface Envelope {
  success?: boolean
  message?: string
  error?: string
}

function refusalText(body: Envelope | undefined, fallback: string): string {
  return serviceRefusalText(body) || fallback
}

/** The text to show for a failure: the service's message, else the error's, else the operation's. */
export function failureText(error: unknown, fallback: string): string {
  if (error instanceof RangeLoadError && error.reason in RANGE_REASON_TEXT) {
    return recordText(RANGE_REASON_TEXT[error.reason])
  }
  if (typeof error === 'object' && error !== null) {
    const data = (error as { response?: { data?: { message?: unknown } } }).response?.data
    if (typeof data?.message === 'string' && data.message) return serviceRefusalText(data) ?? data.message
    const message = (error as { message?: unknown }).message
    if (typeof message === 'string' && message) return message
  }
  return fallback
}

function startMs(record: TimeRecord): number {
  return Date.parse(record.start_time)
}

function sortNewestFirst(list: TimeRecord[]): TimeRecord[] {
  return [...list].sort(compareNewestFirst)
}

function localDateOf(ms: number): string {
  const d = new Date(ms)
  const pad = (n: number) => String(n).padStart(2, '0')
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
}

const PLAIN_DATE = /^\d{4}-\d{2}-\d{2}$/

interface AcknowledgedFocus {
  record: TimeRecord
  revision: number
  userId: number
  token: string
}

export interface TimeRecordStoreDeps {
  homeCache?: HomeCache
  now?: () => number
}

let injected: TimeRecordStoreDeps = {}

/** Tests swap the cache and the clock; production uses the shared ones. */
export function setTimeRecordStoreDeps(deps: TimeRecordStoreDeps): void {
  injected = deps
}

export const useTimeRecordStore = defineStore('timeRecord', () => {
  const auth = useAuthStore()
  const cache = injected.homeCache ?? defaultHomeCache
  const now = injected.now ?? (() => Date.now())

  const records = ref<TimeRecord[]>([])
  const loading = ref(false)
  const error = ref<string | null>(null)
  const totalCount = ref(0)
  const dataRevision = ref(0)
  const yearLists = shallowRef<Record<number, TimeRecord[]>>({})
  const acknowledgedFocus = shallowRef<AcknowledgedFocus | null>(null)
  let loadGeneration = 0
  let sessionCounter = 0
  let running = 0

  const userId = computed<number | null>(() => {
    const id = auth.user?.id
    return typeof id === 'number' ? id : null
  })
  const timeZone = computed(() => resolveAccountTimeZone(auth.user))

  // Cleared synchronously with the switch, so nothing of the old account is
  // visible even for one frame and every running operation sees a new context.
  watch(
    () => [userId.value, auth.token] as const,
    () => {
      records.value = []
      yearLists.value = {}
      totalCount.value = 0
      acknowledgedFocus.value = null
      sessionCounter += 1
      loadGeneration += 1
    },
    { flush: 'sync' },
  )

  function contextKey(): string {
    return JSON.stringify([auth.token ?? '', timeZone.value, loadGeneration])
  }

  const rangeLoader = createRangeLoader({
    contextKey,
    fetchPage: (page) => recordsApi.getRecords(page),
  })

  async function track<T>(operation: () => Promise<T>): Promise<T> {
    running += 1
    loading.value = true
    error.value = null
    try {
      return await operation()
    } finally {
      running -= 1
      loading.value = running > 0
    }
  }

  // ----- derived values -----

  const todayRecords = computed(() => {
    const today = localDateOf(now())
    return sortNewestFirst(records.value.filter((r) => localDateOf(startMs(r)) === today))
  })
  const withinLast = (ms: number) =>
    computed(() => {
      const from = now() - ms
      return records.value.filter((r) => startMs(r) >= from)
    })
  const weekRecords = withinLast(7 * DAY_MS)
  const monthRecords = withinLast(30 * DAY_MS)
  const allTags = computed(() => [...new Set(records.value.flatMap((r) => r.tags))])
  const tagStats = computed(() => {
    const stats: Record<string, number> = {}
    for (const r of records.value) {
      const minutes = Math.round((Date.parse(r.end_time) - startMs(r)) / 60000)
      if (!Number.isFinite(minutes)) continue
      for (const tag of r.tags) stats[tag] = (stats[tag] ?? 0) + minutes
    }
    return stats
  })
  const currentAcknowledgedFocus = computed<TimeRecord | null>(() => {
    const ack = acknowledgedFocus.value
    if (!ack) return null
    if (ack.revision !== dataRevision.value || ack.userId !== userId.value || ack.token !== auth.token) {
      return null
    }
    return ack.record
  })

  // ----- invalidation -----

  function invalidateRecordLoads(): void {
    loadGeneration += 1
    dataRevision.value += 1
    cache.renewRevision(userId.value)
  }

  // ----- loads -----

  /** Instant bounds of a range given as instants or plain dates (days in the account zone). */
  function rangeInstants(start: string, end: string): [number, number] {
    const from = PLAIN_DATE.test(start) ? dayBounds(start, timeZone.value).start : start
    const to = PLAIN_DATE.test(end) ? dayBounds(end, timeZone.value).end : end
    return [Date.parse(from), Date.parse(to)]
  }

  /** Every record starting in [start, end], through the home read cache unless bypassed. */
  async function loadRecordsInRange(start: string, end: string, bypassCache = false): Promise<TimeRecord[]> {
    const load = () => rangeLoader.load(start, end)
    const wire = bypassCache
      ? await load()
      : await cache.read<WireRecord[]>(
          { userId: userId.value, timeZone: timeZone.value },
          `records:${start}:${end}`,
          load,
        )
    return wire.map((w) => normaliseRecord(w))
  }

  function fetchRecordsByDateRange(start: string, end: string, year: number): Promise<TimeRecord[] | null> {
    return track(async () => {
      const key = contextKey()
      let from = start
      let to = end
      const bounds = yearBounds(year, timeZone.value)
      const wholeYear = start === `${year}-01-01` && end === `${year}-12-31`
      if (wholeYear) {
        from = bounds.start
        to = bounds.end
      }
      try {
        const loaded = sortNewestFirst(await loadRecordsInRange(from, to))
        if (contextKey() !== key) return null
        const [lo, hi] = rangeInstants(from, to)
        const inside = (r: TimeRecord) => startMs(r) >= lo && startMs(r) <= hi
        const isYearRange = from === bounds.start && to === bounds.end
        const lists = { ...yearLists.value }
        if (isYearRange) {
          lists[year] = loaded
        } else {
          for (const listYear of Object.keys(lists).map(Number)) {
            const yb = yearBounds(listYear, timeZone.value)
            const [ylo, yhi] = [Date.parse(yb.start), Date.parse(yb.end)]
            if (yhi < lo || ylo > hi) continue
            const kept = lists[listYear].filter((r) => !inside(r))
            const added = loaded.filter((r) => startMs(r) >= ylo && startMs(r) <= yhi)
            lists[listYear] = sortNewestFirst([...kept, ...added])
          }
        }
        yearLists.value = lists
        records.value = sortNewestFirst([...loaded, ...records.value.filter((r) => !inside(r))])
        return loaded
      } catch (failure) {
        if (contextKey() === key && !(failure instanceof RangeLoadError && failure.stale)) {
          error.value = failureText(failure, recordText('fetchFailed'))
        }
        return null
      }
    })
  }

  async function fetchAllPages(): Promise<{ list: TimeRecord[]; total: number }> {
    const first = await recordsApi.getRecords({ page: 1, limit: 100 })
    if (!first.success || !Array.isArray(first.data?.records)) {
      throw new RecordStoreError(refusalText(first, recordText('fetchFailed')))
    }
    const pages = Number(first.data.pagination?.pages ?? 1)
    const rest = await Promise.all(
      Array.from({ length: Math.max(0, pages - 1) }, (_, i) =>
        recordsApi.getRecords({ page: i + 2, limit: 100 }),
      ),
    )
    const wire = [...first.data.records]
    for (const body of rest) {
      if (!body.success || !Array.isArray(body.data?.records)) {
        throw new RecordStoreError(refusalText(body, recordText('fetchFailed')))
      }
      wire.push(...body.data.records)
    }
    return {
      list: wire.map((w) => normaliseRecord(w)),
      total: Number(first.data.pagination?.total ?? wire.length),
    }
  }

  function fetchRecords(): Promise<void> {
    return track(async () => {
      const key = contextKey()
      try {
        const { list, total } = await fetchAllPages()
        if (contextKey() !== key) return
        records.value = sortNewestFirst(list)
        totalCount.value = total
      } catch (failure) {
        if (contextKey() !== key) return
        records.value = []
        error.value = failureText(failure, recordText('fetchFailed'))
      }
    })
  }

  function fetchTodayRecords(): Promise<void> {
    return track(async () => {
      const key = contextKey()
      try {
        const body = await recordsApi.getRecords({ page: 1, limit: 100 })
        if (contextKey() !== key) return
        if (!body.success || !Array.isArray(body.data?.records)) {
          throw new RecordStoreError(refusalText(body, recordText('fetchFailed')))
        }
        const today = localDateOf(now())
        records.value = sortNewestFirst(
          body.data.records.map((w) => normaliseRecord(w)).filter((r) => localDateOf(startMs(r)) === today),
        )
      } catch (failure) {
        if (contextKey() !== key) return
        records.value = []
        error.value = failureText(failure, recordText('fetchFailed'))
      }
    })
  }

  function fetchRecordsByDateRangePaginated(
    start: string,
    end: string,
    page = 1,
    limit = 500,
    append = false,
  ) {
    return track(async () => {
      const key = contextKey()
      try {
        const body = await recordsApi.getRecords({ startDate: start, endDate: end, page, limit })
        if (!body.success || !Array.isArray(body.data?.records)) {
          throw new RecordStoreError(refusalText(body, recordText('fetchFailed')))
        }
        const list = body.data.records.map((w) => normaliseRecord(w))
        const totalPages = Number(body.data.pagination?.pages ?? 1)
        const total = Number(body.data.pagination?.total ?? list.length)
        if (contextKey() === key) {
          records.value = sortNewestFirst(append ? [...records.value, ...list] : list)
        }
        return { records: list, hasMore: page < totalPages, total, currentPage: page, totalPages }
      } catch (failure) {
        if (contextKey() === key) error.value = failureText(failure, recordText('fetchFailed'))
        throw failure
      }
    })
  }

  /** Day counts and streak of the record page, through the home read cache. */
  function loadDayCounts(query: Omit<DayCountsQuery, 'tz'>) {
    const tz = timeZone.value
    return cache.read<DayCountsData | null>(
      { userId: userId.value, timeZone: tz },
      `dayCounts:${query.start}:${query.end}:${query.today}:${query.streak === false ? 0 : 1}`,
      async () => {
        const body = await recordsApi.getDayCounts({ ...query, tz })
        if (!body.success) throw new RecordStoreError(refusalText(body, recordText('fetchFailed')))
        return body.data ?? null
      },
    )
  }

  /** The all-time statistics, through the home read cache. */
  function loadAllStatistics() {
    return cache.read<RecordStatistics | null>(
      { userId: userId.value, timeZone: timeZone.value },
      'statistics:all',
      async () => {
        const body = await recordsApi.getStatistics('all')
        if (!body.success) throw new RecordStoreError(refusalText(body, recordText('fetchFailed')))
        return body.data ?? null
      },
    )
  }

  // ----- writes -----

  async function locationForSave(): Promise<CaptureLocation | null> {
    if (!isLocationCaptureOn(auth.user?.settings)) return null
    try {
      return await captureLocation(userId.value, recordsApi.resolveCity)
    } catch {
      return null
    }
  }

  function savedFrom(data: unknown): WireRecord[] {
    if (Array.isArray(data)) return data as WireRecord[]
    if (data && typeof data === 'object') {
      const list = (data as { records?: unknown }).records
      if (Array.isArray(list)) return list as WireRecord[]
      if ('id' in data) return [data as WireRecord]
    }
    return []
  }

  /** Posts a batch under the account, token and base address current when the call began. */
  function saveRecords(drafts: TimeRecordDraft[]): Promise<TimeRecord[]> {
    return track(async () => {
      const session = {
        userId: userId.value,
        token: auth.token,
        baseURL: apiEnvironment.getCurrentApiUrl(),
        counter: sessionCounter,
      }
      const unchanged = () =>
        session.userId === userId.value &&
        session.token === auth.token &&
        session.baseURL === apiEnvironment.getCurrentApiUrl() &&
        session.counter === sessionCounter
      try {
        const location = await locationForSave()
        const bodies: WireRecordInput[] = drafts.map((draft) => {
          const withPlace =
            location && !('capture_location' in draft) ? { ...draft, capture_location: location } : draft
          return toWireRecord(withPlace)
        })
        if (!session.token || session.userId === null || !unchanged()) {
          throw new RecordStoreError(recordText('sessionChanged'), RECORD_SESSION_CHANGED)
        }
        const body = await recordsApi.createRecords(bodies, {
          token: session.token,
          baseURL: session.baseURL,
        })
        if (!body.success) throw new RecordStoreError(refusalText(body, recordText('saveFailed')))
        const saved = savedFrom(body.data).map((w) => normaliseRecord(w))
        if (!unchanged()) return saved
        invalidateRecordLoads()
        const combined = [...sortNewestFirst(saved), ...records.value]
        records.value = [...sortNewestFirst(combined.slice(0, RESORT_HEAD)), ...combined.slice(RESORT_HEAD)]
        totalCount.value += saved.length
        return saved
      } catch (failure) {
        if (unchanged()) error.value = failureText(failure, recordText('saveFailed'))
        throw failure
      }
    })
  }

  function findCached(id: number): TimeRecord | undefined {
    return (
      records.value.find((r) => r.id === id) ??
      Object.values(yearLists.value)
        .flat()
        .find((r) => r.id === id)
    )
  }

  function updateRecord(id: number, changes: TimeRecordChanges): Promise<TimeRecord> {
    return track(async () => {
      const key = sessionCounter
      try {
        let effective = changes
        if (!('capture_location' in changes) && !findCached(id)?.capture_location) {
          const location = await locationForSave()
          if (location) effective = { ...changes, capture_location: location }
        }
        const body = await recordsApi.updateRecord(id, toWireChanges(effective))
        if (!body.success || !body.data?.record) {
          throw new RecordStoreError(refusalText(body, recordText('updateFailed')))
        }
        const updated = normaliseRecord(body.data.record)
        if (key !== sessionCounter) return updated
        invalidateRecordLoads()
        records.value = records.value.map((r) => (r.id === id ? updated : r))
        return updated
      } catch (failure) {
        if (key === sessionCounter) error.value = failureText(failure, recordText('updateFailed'))
        throw failure
      }
    })
  }

  function deleteRecord(id: number): Promise<void> {
    return track(async () => {
      const key = sessionCounter
      try {
        const body = await recordsApi.deleteRecord(id)
        if (!body.success) throw new RecordStoreError(refusalText(body, recordText('deleteFailed')))
        if (key !== sessionCounter) return
        invalidateRecordLoads()
        records.value = records.value.filter((r) => r.id !== id)
      } catch (failure) {
        if (key === sessionCounter) error.value = failureText(failure, recordText('deleteFailed'))
        throw failure
      }
    })
  }

  function saveFocusRecord(body: WireRecordInput): Promise<TimeRecord | null> {
    return track(async () => {
      const session = { userId: userId.value, token: auth.token, counter: sessionCounter }
      const unchanged = () =>
        session.counter === sessionCounter && session.token === auth.token && session.userId === userId.value
      let reply: Awaited<ReturnType<typeof recordsApi.createRecord>>
      try {
        reply = await recordsApi.createRecord(body)
        if (!reply.success) throw new RecordStoreError(refusalText(reply, recordText('focusFailed')))
      } catch (failure) {
        if (unchanged()) error.value = failureText(failure, recordText('focusFailed'))
        throw failure
      }
      if (!unchanged()) return null
      const wire = reply.data?.record
      let acknowledged: TimeRecord | null = null
      if (
        wire &&
        Number.isInteger(wire.id) &&
        wire.userId === session.userId &&
        typeof wire.startTime === 'string' &&
        !Number.isNaN(Date.parse(wire.startTime)) &&
        typeof wire.endTime === 'string' &&
        Date.parse(wire.endTime) > Date.parse(wire.startTime)
      ) {
        acknowledged = normaliseRecord(wire)
        records.value = [acknowledged, ...records.value.filter((r) => r.id !== acknowledged?.id)]
      }
      invalidateRecordLoads()
      if (acknowledged && session.userId !== null && session.token) {
        acknowledgedFocus.value = {
          record: acknowledged,
          revision: dataRevision.value,
          userId: session.userId,
          token: session.token,
        }
      }
      return acknowledged
    })
  }

  // ----- year lists -----

  function getYearRecords(year: number): TimeRecord[] {
    const list = yearLists.value[year]
    if (list) return list
    const bounds = yearBounds(year, timeZone.value)
    const [lo, hi] = [Date.parse(bounds.start), Date.parse(bounds.end)]
    return records.value.filter((r) => startMs(r) >= lo && startMs(r) <= hi)
  }

  function hasYearRecords(year: number): boolean {
    return year in yearLists.value
  }

  return {
    records,
    loading,
    error,
    totalCount,
    dataRevision,
    yearLists,
    timeZone,
    todayRecords,
    weekRecords,
    monthRecords,
    allTags,
    tagStats,
    currentAcknowledgedFocus,
    fetchRecords,
    fetchTodayRecords,
    fetchRecordsByDateRange,
    loadRecordsInRange,
    fetchRecordsByDateRangePaginated,
    loadDayCounts,
    loadAllStatistics,
    saveRecords,
    updateRecord,
    deleteRecord,
    saveFocusRecord,
    invalidateRecordLoads,
    getYearRecords,
    hasYearRecords,
  }
})
