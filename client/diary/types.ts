/** Wire shapes of the diary: daily reviews, day themes, templates and the imprint stream. */
import type { CaptureLocation } from '@/records/types'

export interface DailyReview {
  date: string
  content: string
  diaryContent?: string
  plainContent?: string
  wordCount?: number
  captureLocation?: CaptureLocation | null
  /** Raised by every write; an editor sends the one it started from as `baseRevision`. */
  revision?: number
  createdAt?: string
  updatedAt?: string
  created_at?: string
  updated_at?: string
}

export interface ReviewSummary {
  date: string
  excerpt: string
  wordCount: number
  createdAt?: string
  updatedAt?: string
  firstImage?: string
}

export type DayThemeLevel = 0 | 1 | 2 | 3

export interface DayThemeInfo {
  date: string
  theme: string
  is_ai_generated: boolean
  level: DayThemeLevel | null
}

export interface ReviewTemplate {
  id: number
  name: string
  content: string
  isPreset?: boolean
}

export interface ImprintCapture {
  id: string
  text: string
  images: string[]
  capturedAt: string
  version: number
  source: 'voice' | 'text'
  rawTranscript?: string
}

export interface ImprintDraft {
  id: string
  html: string
  source: string
  createdAt: string
}

export interface ImprintAutoSettings {
  enabled: boolean
  time: string
  timezone: string
}

export interface ImprintStream {
  entries: ImprintCapture[]
  diaryHtml: string
  revision: number
  draft: ImprintDraft | null
  previousDiary: { html: string; savedAt: string } | null
  autoStatus: { status: string; message: string; retryAutomatically: boolean } | null
  autoSettings: ImprintAutoSettings
}

/** One record as the daily summary writer reads it. */
export interface SummaryRecord {
  startTime: string
  endTime: string
  content: string
  tags: string[]
  hierarchicalTags: unknown[]
}

/** Facts of one week: recorded minutes, todos of its days, days with a diary entry, their words. */
export interface WeekFacts {
  recordDurationMin: number
  todoCompleted: number
  todoTotal: number
  diaryCoverDays: number
  wordCount: number
}

export interface WeeklyJournal {
  weekStart: string
  theme: string
  content: string
  vows: string[]
  score: number | null
  aiDraft: string
  status: 'draft' | 'published'
  createdAt: string | null
  updatedAt: string | null
  publishedAt: string | null
  factSnapshot: WeekFacts | null
}

export interface WeeklyJournalListItem {
  weekStart: string
  theme: string
  status: 'draft' | 'published'
  wordCount: number
  excerpt: string
  vowsFilled: number
  score: number | null
  updatedAt: string | null
  publishedAt: string | null
}
