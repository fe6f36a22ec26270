/** Wire shapes of the analytics endpoints. */

export interface TagNode {
  minutes: number
  count: number
  direct: number
  children: Record<string, TagNode>
}

export interface DailyEntry {
  date: string
  minutes: number
  byPrimary: Record<string, number>
}

export interface PlanEntry {
  id: number
  title: string
  planMinutes: number
  actualMinutes: number
}

export interface AnalyticsSummary {
  range: { start?: string; end?: string; days: number }
  totals: {
    minutes: number
    activeDays: number
    avgRecordMinutes: number
    records: number
    ratedCount: number
    ratingAvg: number
  }
  compareTotals: { minutes: number; activeDays: number; avgRecordMinutes: number } | null
  tree: Record<string, TagNode>
  comparePrimary: Record<string, number>
  daily: DailyEntry[]
  hourTotals: number[]
  weekday: { minutes: number; days: number }[]
  heat: number[][]
  depth: { deep: number; focus: number; medium: number; short: number; fragment: number }
  linkRate: number
  coverage: {
    recordedRatio: number
    blankDays: number
    under: number
    untagged: number
    noReviewDays: number
  }
  todo: {
    total: number
    completed: number
    inProgress: number
    plan: PlanEntry[]
    planTotal: number
    completedByDay: { date: string; count: number }[]
    byPriority: Record<'q1' | 'q2' | 'q3' | 'q4', [number, number]>
  }
}

export interface TagTrend {
  weeks: { weekStart: string; minutes: number }[]
  children: { name: string; minutes: number }[]
  hours: number[]
}

/** A record the focus task figures may count, with its linked todo's title. */
export interface FocusRecord {
  id: number
  startTime: string
  endTime: string
  content: string
  todoId: number | null
  importSource: string | null
  todoTitle: string | null
}

export type AnalysisType = 'timeRecord' | 'todo'

export interface ReportMeta {
  analysisType: AnalysisType
  startDate: string
  endDate: string
  timeRange?: string
  generatedAt?: string
}

export interface AiReport {
  id?: number
  report: string
  usage?: unknown
  reportMeta: ReportMeta
  reused?: boolean
}

export interface AiReportListEntry {
  id: number
  analysisType: AnalysisType
  startDate: string
  endDate: string
  createdAt?: string
}

export interface RecordCheckStats {
  periodLabel: string
  totalDays: number
  daysWithRecords: number
  emptyDays: number
  daysUnder8Hours: number
  recordsWithoutTags: number
  daysWithoutDiary: number
  totalRecords: number
  avgDailyHours: number
}
