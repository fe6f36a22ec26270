/**
 * The day-context loader of the today tab: the day's review, time records and todos, read
 * together. A refresh for the context already being read is shared unless forced; results for a
 * context that has since changed are dropped.
 */
import { reactive, watch } from 'vue'
import { dayBounds } from '@/core/time/timeZone'
import { recordsApi } from '@/records/api'
import type { WireRecord } from '@/records/types'
import { createTodoApi } from '@/todos/api'
import type { Todo } from '@/todos/types'
import { dailyReviewsApi } from '../api'
import type { DailyReview } from '../types'

export interface DayContextInputs {
  date: () => string
  timeZone: () => string
  accountId: () => string
  token: () => string
  active: () => boolean
}

export type DayRecord = WireRecord & { start_time?: string; end_time?: string }

const PAGE_SIZE = 500

/** Every record of the day in the account zone, page by page, without repeats. */
export async function recordsOfDay(date: string, zone: string): Promise<DayRecord[]> {
  const { start, end } = dayBounds(date, zone)
  const out: DayRecord[] = []
  const seen = new Set<unknown>()
  let pages = 1
  for (let page = 1; page <= pages; page += 1) {
    const body = await recordsApi.getRecords({ startDate: start, endDate: end, page, limit: PAGE_SIZE })
    if (body?.success !== true || !Array.isArray(body.data?.records)) throw new Error('Invalid records')
    if (page === 1) {
      const total: unknown = body.data.pagination?.pages
      if (typeof total !== 'number' || !Number.isInteger(total) || total < 0)
        throw new Error('Invalid pagination')
      pages = total
    }
    for (const record of body.data.records) {
      if (seen.has(record.id)) continue
      seen.add(record.id)
      out.push({
        ...record,
        start_time: typeof record.startTime === 'string' ? record.startTime : undefined,
        end_time: typeof record.endTime === 'string' ? record.endTime : undefined,
      })
    }
  }
  return out
}

export function useDayContext(inputs: DayContextInputs) {
  const state = reactive({
    review: null as DailyReview | null,
    records: [] as DayRecord[],
    todos: [] as Todo[],
    loading: false,
    error: false,
    contextError: false,
    ready: false,
  })
  const todoApi = createTodoApi()
  let running: { key: string; work: Promise<void> } | null = null
  const keyNow = () =>
    JSON.stringify([inputs.accountId(), inputs.token(), inputs.date(), inputs.timeZone(), inputs.active()])

  function refresh(force = false): Promise<void> {
    const key = keyNow()
    if (running && running.key === key && !force) return running.work
    Object.assign(state, {
      review: null,
      records: [],
      todos: [],
      error: false,
      contextError: false,
      ready: false,
    })
    const signedIn = Boolean(inputs.accountId() && inputs.token()) && inputs.active()
    state.loading = signedIn
    if (!signedIn) return Promise.resolve()
    const date = inputs.date()
    const zone = inputs.timeZone()
    const current = () => keyNow() === key
    const review = dailyReviewsApi.getReview(date).then(
      (found) => {
        if (!current()) return
        state.review = found
        state.ready = true
      },
      () => {
        if (current()) state.error = true
      },
    )
    const records = recordsOfDay(date, zone).then(
      (list) => {
        if (current()) state.records = list
      },
      () => {
        if (current()) state.contextError = true
      },
    )
    const todos = todoApi.fetchTodos(date, undefined, { silent: true }).then(
      (list) => {
        if (current()) state.todos = list
      },
      () => {
        if (current()) state.contextError = true
      },
    )
    const work = review.finally(() => {
      if (current()) state.loading = false
    })
    const all = Promise.all([work, records, todos]).then(() => {
      if (running?.key === key) running = null
    })
    running = { key, work: all }
    return all
  }

  watch(keyNow, () => void refresh(), { immediate: true })

  return { state, refresh }
}
