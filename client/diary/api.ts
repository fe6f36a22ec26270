/**
 * The diary's service calls. Daily reviews go through a small client of
 * their own (fetch, the stored token, the reply's `data` as result); the
 * imprint stream, day themes, templates and the writers go through `apiClient`
 * and return the reply body unchanged.
 */
import { AUTH_TOKEN_KEY, apiClient } from '@/core/api/apiClient'
import { apiEnvironment } from '@/core/api/apiEnvironment'
import type { ApiEnvelope } from '@/core/api/types'
import type {
  DailyReview,
  DayThemeInfo,
  DayThemeLevel,
  ImprintAutoSettings,
  ImprintCapture,
  ImprintStream,
  ReviewSummary,
  ReviewTemplate,
  SummaryRecord,
  WeekFacts,
  WeeklyJournal,
  WeeklyJournalListItem,
} from './types'
import type { CaptureLocation } from '@/records/types'
import { refusalText } from '@/core/api/failureText'

// Read once when the module loads, like `apiClient`'s base.
const REVIEW_BASE = apiEnvironment.getCurrentApiUrl()

/** A failed daily-review call: the HTTP status and the reply body. */
export class ReviewRequestError extends Error {
  readonly status: number
  readonly body: { message?: string; error?: string; code?: string } & Record<string, unknown>
  constructor(status: number, body: ReviewRequestError['body']) {
    super(refusalText(body) || '请求失败')
    this.name = 'ReviewRequestError'
    this.status = status
    this.body = body
  }
  get code(): string | undefined {
    return this.body.code
  }
}

function storedToken(): string | null {
  try {
    return localStorage.getItem(AUTH_TOKEN_KEY)
  } catch {
    return null
  }
}

/** Browsers carry a request past the page's end only up to this body size. */
export const KEEPALIVE_BODY_LIMIT = 60_000

async function reviewRequest<T>(
  method: string,
  path: string,
  body?: unknown,
  init: { keepalive?: boolean } = {},
): Promise<T> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' }
  const token = storedToken()
  if (token) headers.Authorization = `Bearer ${token}`
  const response = await fetch(`${REVIEW_BASE}${path}`, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
    ...(init.keepalive ? { keepalive: true } : {}),
  })
  let reply: ApiEnvelope<T> & Record<string, unknown>
  try {
    reply = (await response.json()) as ApiEnvelope<T> & Record<string, unknown>
  } catch {
    reply = { success: false, message: '请求失败' }
  }
  if (!response.ok || reply?.success !== true) throw new ReviewRequestError(response.status, reply ?? {})
  return reply.data as T
}

export interface SaveReviewBody {
  content: string
  captureLocation?: CaptureLocation
  baseRevision?: number
}

export const dailyReviewsApi = {
  /** The review, or null when the service answers 404. */
  async getReview(date: string): Promise<DailyReview | null> {
    try {
      return await reviewRequest<DailyReview>('GET', `/daily-reviews/${encodeURIComponent(date)}`)
    } catch (failure) {
      if (failure instanceof ReviewRequestError && failure.status === 404) return null
      throw failure
    }
  },
  saveReview(date: string, body: SaveReviewBody): Promise<DailyReview> {
    return reviewRequest<DailyReview>('PUT', `/daily-reviews/${encodeURIComponent(date)}`, body)
  },
  /**
   * A save sent while the page is being unloaded: the request outlives the page. Answers the stored
   * review (null on failure) should the page stay, or false when the body is too large to be sent
   * that way.
   */
  saveReviewOnUnload(date: string, body: SaveReviewBody): Promise<DailyReview | null> | false {
    if (new Blob([JSON.stringify(body)]).size > KEEPALIVE_BODY_LIMIT) return false
    return reviewRequest<DailyReview>('PUT', `/daily-reviews/${encodeURIComponent(date)}`, body, {
      keepalive: true,
    }).catch(() => null)
  },
  deleteReview(date: string): Promise<void> {
    return reviewRequest<void>('DELETE', `/daily-reviews/${encodeURIComponent(date)}`)
  },
  getRange(start: string, end: string): Promise<DailyReview[]> {
    return reviewRequest<DailyReview[]>('GET', `/daily-reviews/range/${start}/${end}`)
  },
  getSummaries(start: string, end: string): Promise<ReviewSummary[]> {
    return reviewRequest<ReviewSummary[]>('GET', `/daily-reviews/summaries/${start}/${end}`)
  },
  getStatistics(): Promise<Record<string, unknown>> {
    return reviewRequest<Record<string, unknown>>('GET', '/daily-reviews/statistics')
  },
}

export interface JournalBody {
  content: string
  theme: string
  vows: string[]
  score: number | null
  aiDraft: string
}

function weekPath(weekStart: string, rest = ''): string {
  return `/weekly-journals/${encodeURIComponent(weekStart)}${rest}`
}

/** The weekly journal's calls: the same small client as the daily reviews. */
export const weeklyJournalsApi = {
  get: (weekStart: string) => reviewRequest<WeeklyJournal>('GET', weekPath(weekStart)),
  list: () => reviewRequest<WeeklyJournalListItem[]>('GET', '/weekly-journals'),
  facts: (weekStart: string) => reviewRequest<WeekFacts>('GET', weekPath(weekStart, '/facts')),
  aiDraft: (weekStart: string) =>
    reviewRequest<{ draft: string }>(
      'GET',
      `/ai/weekly-journal-draft?weekStart=${encodeURIComponent(weekStart)}`,
    ),
  /** `keepalive` lets the save finish while the page unloads. */
  save: (weekStart: string, body: JournalBody, keepalive = false) =>
    reviewRequest<WeeklyJournal>('PUT', weekPath(weekStart), body, { keepalive }),
  publish: (weekStart: string, body: JournalBody) =>
    reviewRequest<WeeklyJournal>('POST', weekPath(weekStart, '/publish'), body),
  unlock: (weekStart: string) => reviewRequest<WeeklyJournal>('POST', weekPath(weekStart, '/unlock')),
  remove: (weekStart: string) => reviewRequest<void>('DELETE', weekPath(weekStart)),
}

function nextDay(date: string): string {
  const d = new Date(`${date}T00:00:00Z`)
  d.setUTCDate(d.getUTCDate() + 1)
  return d.toISOString().slice(0, 10)
}

/** Runs of consecutive calendar days of `dates`, sorted. */
export function consecutiveRuns(dates: readonly string[]): string[][] {
  const sorted = [...new Set(dates)].sort()
  const runs: string[][] = []
  for (const date of sorted) {
    const run = runs[runs.length - 1]
    if (run && nextDay(run[run.length - 1]) === date) run.push(date)
    else runs.push([date])
  }
  return runs
}

/** Reviews of several days: one read per run of consecutive days, concatenated in run order. */
export async function getReviewsForDates(dates: readonly string[]): Promise<DailyReview[]> {
  const out: DailyReview[] = []
  for (const run of consecutiveRuns(dates)) {
    if (run.length === 1) {
      const review = await dailyReviewsApi.getReview(run[0])
      if (review) out.push(review)
    } else {
      out.push(...(await dailyReviewsApi.getRange(run[0], run[run.length - 1])))
    }
  }
  return out
}

export const INVALID_STREAM = 'Invalid imprint stream response'

function isSafeInteger(value: unknown): value is number {
  return typeof value === 'number' && Number.isSafeInteger(value)
}

/** The stream's data, or an error when the reply does not have the stream's shape. */
export function checkedStream(body: ApiEnvelope<ImprintStream>): ImprintStream {
  const data = body?.data
  if (
    body?.success !== true ||
    !data ||
    !Array.isArray(data.entries) ||
    typeof data.diaryHtml !== 'string' ||
    !isSafeInteger(data.revision) ||
    !data.autoSettings
  ) {
    throw new Error(INVALID_STREAM)
  }
  return data
}

function streamPath(date: string, rest = ''): string {
  return `/daily-reviews/${encodeURIComponent(date)}/${rest}`
}

export const imprintApi = {
  async get(date: string, signal?: AbortSignal) {
    return checkedStream(await apiClient.get<ImprintStream>(streamPath(date, 'captures'), { signal }))
  },
  async append(date: string, capture: Partial<ImprintCapture>, signal?: AbortSignal) {
    return checkedStream(
      await apiClient.post<ImprintStream>(streamPath(date, 'captures'), capture, { signal }),
    )
  },
  async edit(
    date: string,
    id: string,
    change: { text: string; expectedVersion: number; images?: string[] },
    signal?: AbortSignal,
  ) {
    const path = streamPath(date, `captures/${encodeURIComponent(id)}`)
    return checkedStream(await apiClient.patch<ImprintStream>(path, change, { signal }))
  },
  async remove(date: string, id: string, expectedVersion: number, signal?: AbortSignal) {
    const path = streamPath(date, `captures/${encodeURIComponent(id)}`)
    return checkedStream(await apiClient.delete<ImprintStream>(path, { data: { expectedVersion }, signal }))
  },
  async compose(date: string, signal?: AbortSignal) {
    return checkedStream(
      await apiClient.post<ImprintStream>(streamPath(date, 'compose'), {}, { signal, timeout: 90_000 }),
    )
  },
  async applyDraft(date: string, draftId: string, signal?: AbortSignal) {
    return checkedStream(
      await apiClient.post<ImprintStream>(streamPath(date, 'apply-draft'), { draftId }, { signal }),
    )
  },
  async restoreDiary(date: string, signal?: AbortSignal) {
    return checkedStream(
      await apiClient.post<ImprintStream>(streamPath(date, 'restore-diary'), {}, { signal }),
    )
  },
  async saveSettings(settings: ImprintAutoSettings, signal?: AbortSignal) {
    const body = await apiClient.put<ImprintAutoSettings>('/daily-reviews/imprint-auto-settings', settings, {
      signal,
    })
    if (body?.success !== true || typeof body.data?.enabled !== 'boolean') {
      throw new Error('Invalid imprint settings response')
    }
    return body.data
  },
}

export const dayThemeApi = {
  get(date: string) {
    return apiClient.get<DayThemeInfo>(`/day-themes/${date}`)
  },
  getRange(start: string, end: string) {
    return apiClient.get<Record<string, Omit<DayThemeInfo, 'date'>>>(`/day-themes/range/${start}/${end}`)
  },
  set(date: string, theme: string, isAiGenerated: boolean, level: DayThemeLevel | null) {
    return apiClient.put<DayThemeInfo>(`/day-themes/${date}`, {
      theme,
      is_ai_generated: isAiGenerated,
      level,
    })
  },
  delete(date: string) {
    return apiClient.delete(`/day-themes/${date}`)
  },
  generate(date: string, content: string) {
    return apiClient.post<{ theme?: string; suggestion?: string }>(`/day-themes/${date}/generate-ai`, {
      content,
    })
  },
}

export const reviewTemplatesApi = {
  list() {
    return apiClient.get<ReviewTemplate[]>('/review-templates')
  },
  create(name: string, content: string) {
    return apiClient.post<ReviewTemplate>('/review-templates', { name, content })
  },
  update(id: number, name: string, content: string) {
    return apiClient.put<ReviewTemplate>(`/review-templates/${id}`, { name, content })
  },
  remove(id: number) {
    return apiClient.delete(`/review-templates/${id}`)
  },
}

export const diaryWritersApi = {
  /** `today`: the device's date, so the writer says "今天" only for that day. */
  dailySummary(date: string, records: SummaryRecord[], today: string) {
    return apiClient.post<{ summary: string }>(
      '/ai/generate-daily-summary',
      { date, records, today },
      { timeout: 60_000 },
    )
  },
  organizeVoiceReview(voiceText: string, date: string) {
    return apiClient.post<{ organizedContent: string; wordCount: number }>(
      '/ai/organize-voice-review',
      { voiceText, date },
      { timeout: 60_000 },
    )
  },
}

/** A word of the voice vocabulary and the list with its revision. */
export interface VocabularyEntry {
  id: string
  term: string
  aliases: string[]
  note: string
}
export interface VoiceVocabulary {
  revision: number
  entries: VocabularyEntry[]
}
export interface VocabularyChange {
  term: string
  aliases: string[]
  note: string
  revision: number
  accountId: string
}

export const INVALID_VOCABULARY = 'Invalid vocabulary response'
export const INVALID_DICTATION = 'Invalid dictation response'

function checkedVocabulary(body: ApiEnvelope<VoiceVocabulary>): VoiceVocabulary {
  const data = body?.data
  if (body?.success !== true || !data || !isSafeInteger(data.revision) || !Array.isArray(data.entries)) {
    throw new Error(INVALID_VOCABULARY)
  }
  return data
}

/** Dictation tidy-up and the voice vocabulary (through `apiClient`). */
export const voiceApi = {
  async organizeDictation(voiceText: string, date: string, signal?: AbortSignal) {
    const body = await apiClient.post<{ text: string; terms?: unknown[] }>(
      '/ai/imprint-dictation',
      { voiceText, date },
      { timeout: 45_000, signal },
    )
    const text = body?.success === true ? body.data?.text : undefined
    if (typeof text !== 'string' || !text.trim()) throw new Error(INVALID_DICTATION)
    const terms = (Array.isArray(body.data?.terms) ? body.data.terms : [])
      .filter((term): term is string => typeof term === 'string')
      .slice(0, 5)
    return { text, terms }
  },
  async vocabulary() {
    return checkedVocabulary(await apiClient.get<VoiceVocabulary>('/users/voice-vocabulary'))
  },
  async addTerm(change: VocabularyChange) {
    return checkedVocabulary(await apiClient.post<VoiceVocabulary>('/users/voice-vocabulary', change))
  },
  async changeTerm(id: string, change: VocabularyChange) {
    return checkedVocabulary(
      await apiClient.put<VoiceVocabulary>(`/users/voice-vocabulary/${encodeURIComponent(id)}`, change),
    )
  },
  async removeTerm(id: string, revision: number, accountId: string) {
    return checkedVocabulary(
      await apiClient.delete<VoiceVocabulary>(`/users/voice-vocabulary/${encodeURIComponent(id)}`, {
        data: { revision, accountId },
      }),
    )
  },
}
