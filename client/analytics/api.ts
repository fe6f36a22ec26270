/** The analytics page's service calls; each returns the reply body unchanged. */
import { apiClient } from '@/core/api/apiClient'
import type { ApiEnvelope } from '@/core/api/types'
import type { FootprintTotals } from './footprint'
import type {
  AiReport,
  AiReportListEntry,
  AnalysisType,
  AnalyticsSummary,
  FocusRecord,
  RecordCheckStats,
  TagTrend,
} from './types'

export interface SummaryQuery {
  start: string
  end: string
  today: string
  tz: string
}

export interface AiReportRequest {
  timeRange: 'today' | 'yesterday' | 'week' | 'month' | 'custom'
  startDate: string
  endDate: string
  analysisType: AnalysisType
  forceRegenerate: boolean
}

export const analyticsApi = {
  summary(query: SummaryQuery) {
    return apiClient.get<AnalyticsSummary>('/analytics/summary', { params: { ...query }, timeout: 60_000 })
  },
  tagTrend(path: string, tz: string) {
    return apiClient.get<TagTrend>('/analytics/tag-trend', {
      params: { path, weeks: 12, tz },
      timeout: 60_000,
    })
  },
  footprint(start: string, end: string) {
    return apiClient.get<FootprintTotals>('/analytics/footprint', { params: { start, end }, timeout: 60_000 })
  },
  focusRecords(start: string, end: string) {
    return apiClient.get<{ records: FocusRecord[] }>('/analytics/focus-records', {
      params: { start, end },
      timeout: 60_000,
    })
  },
  aiReport(request: AiReportRequest) {
    return apiClient.post<AiReport>('/analytics/ai-report', request, { timeout: 300_000 })
  },
  aiReports() {
    return apiClient.get<{ reports: AiReportListEntry[] }>('/analytics/ai-reports', { params: { limit: 30 } })
  },
  aiReport_(id: number) {
    return apiClient.get<AiReport>(`/analytics/ai-reports/${encodeURIComponent(String(id))}`)
  },
  recordCheck(stats: RecordCheckStats) {
    return apiClient.post<{ analysis: string }>('/ai/record-health-check', { stats }, { timeout: 60_000 })
  },
  baseMap() {
    return apiClient.get<never>('/location/china-base-map', {
      timeout: 12_000,
      responseType: 'blob',
    }) as unknown as Promise<Blob>
  },
}

/** The reply's `data`, or the body itself when it carries none. */
export function replyData<T>(body: ApiEnvelope<T> | T): T {
  if (body && typeof body === 'object' && 'data' in (body as object)) {
    const data = (body as ApiEnvelope<T>).data
    if (data !== undefined && data !== null) return data
  }
  return body as T
}
