/**
 * The records API object: one function per service operation on time
 * records. Each returns the reply body unchanged; callers test `success`.
 */
import { apiClient } from '@/core/api/apiClient'
import type { ApiEnvelope, ApiRequestOptions } from '@/core/api/types'
import type { Pagination, WireRecord, WireRecordInput } from './types'

export interface RecordListQuery {
  page?: number
  limit?: number
  /** An ISO instant, or a plain date (a day in the account time zone). */
  startDate?: string
  endDate?: string
  /** Every record overlapping the range instead of those starting in it. */
  overlap?: boolean
}

export interface RecordListData {
  records: WireRecord[]
  pagination?: Pagination
}

export interface RecordSearchQuery {
  todoId?: number
  hasTodo?: boolean
  dateFrom?: string
  dateTo?: string
  tags?: string
  /** Words found in a record's text or the line it was typed as. */
  keyword?: string
  limit?: number
}

export interface RecordStatistics {
  period: string
  totalRecords: number
  totalUniqueTags: number
  activeDays: number
  tagStats: Record<string, number>
}

export interface DayCountsQuery {
  start: string
  end: string
  today: string
  tz: string
  /** false asks the service to skip the streak. */
  streak?: boolean
}

export interface DayCountsData {
  days?: { date: string; count: number; minutes?: number }[]
  counts?: Record<string, number>
  streak?: number
}

/** A write pinned to the account that started it: its own token and base address. */
export interface PinnedSession {
  token: string
  baseURL: string
}

export const DAY_COUNTS_TIMEOUT_MS = 30_000
export const COMPARISON_TIMEOUT_MS = 90_000

/** What the week and day views send for the written plan-versus-actual analysis. */
export interface ComparisonRequest {
  viewType: 'day' | 'week'
  dateLabel: string
  actualRecords: { start_time: string; end_time: string; content: string; tags: string[] }[]
  plannedTodos: {
    title: string
    plannedStartTime: string
    plannedEndTime: string
    tags: string[]
    tag: string | null
  }[]
}
export const TODO_RECORDS_LIMIT = 500
export const LINKED_COUNT_LIMIT = 1000

function pinned(session: PinnedSession | undefined, options: ApiRequestOptions = {}): ApiRequestOptions {
  if (!session) return options
  return {
    ...options,
    baseURL: session.baseURL,
    headers: { ...options.headers, Authorization: `Bearer ${session.token}` },
  }
}

function listParams(query: RecordListQuery): Record<string, unknown> {
  const params: Record<string, unknown> = {}
  if (query.page !== undefined) params.page = query.page
  if (query.limit !== undefined) params.limit = query.limit
  if (query.startDate) params.startDate = query.startDate
  if (query.endDate) params.endDate = query.endDate
  if (query.overlap) params.overlap = 'true'
  return params
}

function searchParams(query: RecordSearchQuery): Record<string, unknown> {
  const params: Record<string, unknown> = {}
  if (query.todoId !== undefined) params.todoId = query.todoId
  if (query.hasTodo !== undefined) params.hasTodo = String(query.hasTodo)
  if (query.dateFrom) params.dateFrom = query.dateFrom
  if (query.dateTo) params.dateTo = query.dateTo
  if (query.tags) params.tags = query.tags
  if (query.keyword) params.keyword = query.keyword
  if (query.limit !== undefined) params.limit = query.limit
  return params
}

export const recordsApi = {
  getRecords(query: RecordListQuery = {}, options?: ApiRequestOptions) {
    return apiClient.get<RecordListData>('/records', { ...options, params: listParams(query) })
  },

  /** Today's list as the widget reads it: the local date for both bounds. */
  getTodayRecords(localDate: string) {
    return apiClient.get<RecordListData>('/records', {
      params: { startDate: localDate, endDate: localDate, limit: 100 },
    })
  },

  createRecord(record: WireRecordInput) {
    return apiClient.post<{ record: WireRecord }>('/records', record)
  },

  /** All or nothing on the service's side. */
  createRecords(records: WireRecordInput[], session?: PinnedSession) {
    return apiClient.post<{ records?: WireRecord[] } | WireRecord[] | WireRecord>(
      '/records/batch',
      records,
      pinned(session),
    )
  },

  importRecords(records: WireRecordInput[], session?: PinnedSession) {
    return apiClient.post<{ records?: WireRecord[]; imported?: number }>(
      '/records/import',
      { records },
      pinned(session),
    )
  },

  updateRecord(id: number, changes: Record<string, unknown>) {
    return apiClient.put<{ record: WireRecord }>(`/records/${encodeURIComponent(id)}`, changes)
  },

  deleteRecord(id: number) {
    return apiClient.delete<unknown>(`/records/${encodeURIComponent(id)}`)
  },

  searchRecords(query: RecordSearchQuery, options?: ApiRequestOptions) {
    return apiClient.get<{ records: WireRecord[] }>('/records/search', {
      ...options,
      params: searchParams(query),
    })
  },

  /** Records linked to one todo; [] unless the reply is a successful list. */
  async getRecordsByTodoId(todoId: number): Promise<WireRecord[]> {
    const body = await recordsApi.searchRecords({ todoId, limit: TODO_RECORDS_LIMIT })
    return body.success && Array.isArray(body.data?.records) ? body.data.records : []
  },

  /** Todo id → number of linked records; {} on any failure. */
  async getLinkedRecordCounts(): Promise<Record<number, number>> {
    try {
      const body = await recordsApi.searchRecords({ hasTodo: true, limit: LINKED_COUNT_LIMIT })
      if (!body.success || !Array.isArray(body.data?.records)) return {}
      const counts: Record<number, number> = {}
      for (const record of body.data.records) {
        if (typeof record.todoId === 'number') counts[record.todoId] = (counts[record.todoId] ?? 0) + 1
      }
      return counts
    } catch {
      return {}
    }
  },

  getStatistics(period = 'all') {
    return apiClient.get<RecordStatistics>('/records/statistics', { params: { period } })
  },

  getDayCounts(query: DayCountsQuery) {
    const params: Record<string, unknown> = {
      start: query.start,
      end: query.end,
      today: query.today,
      tz: query.tz,
    }
    if (query.streak === false) params.streak = '0'
    return apiClient.get<DayCountsData>('/records/day-counts', { params, timeout: DAY_COUNTS_TIMEOUT_MS })
  },

  compareCalendar(request: ComparisonRequest) {
    return apiClient.post<{ analysis: string }>('/ai/calendar-comparison', request, {
      timeout: COMPARISON_TIMEOUT_MS,
    })
  },

  /** The city at a point; empty text when the service names none. */
  async resolveCity(latitude: number, longitude: number): Promise<string> {
    const body = await apiClient.post<{ city?: string }>('/location/reverse-geocode', { latitude, longitude })
    return typeof body.data?.city === 'string' ? body.data.city : ''
  },
}

export type RecordsApi = typeof recordsApi
export type { ApiEnvelope }
