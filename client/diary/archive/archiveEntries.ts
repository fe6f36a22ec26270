/**
 * The archive of written days: entries built from reviews and summaries, the
 * merge rule that keeps a day changed in this page from being overwritten by
 * an older list load, filters, titles, seals, the year rail and the figures
 * shown beside an entry. Dates are calendar days: every label, weekday and
 * month group is taken from the text itself, never from a time zone.
 */
import { hasReviewContent } from '../reviewHtml'
import type { DailyReview, DayThemeLevel, ReviewSummary } from '../types'

export interface ArchiveEntry {
  date: string
  content: string
  diaryContent?: string
  plainContent: string
  wordCount: number
  createdAt?: string
  updatedAt?: string
  firstImage?: string
  captureLocation?: DailyReview['captureLocation']
  revision?: number
}

export function entryFromReview(review: DailyReview): ArchiveEntry {
  return {
    date: review.date,
    content: review.content ?? '',
    diaryContent: review.diaryContent,
    plainContent: review.plainContent ?? '',
    wordCount: review.wordCount ?? 0,
    createdAt: review.createdAt ?? review.created_at,
    updatedAt: review.updatedAt ?? review.updated_at,
    firstImage: (review as { firstImage?: string }).firstImage,
    captureLocation: review.captureLocation,
    revision: review.revision,
  }
}

export function entryFromSummary(summary: ReviewSummary): ArchiveEntry {
  return {
    date: summary.date,
    content: '',
    plainContent: summary.excerpt ?? '',
    wordCount: summary.wordCount ?? 0,
    createdAt: summary.createdAt,
    updatedAt: summary.updatedAt,
    firstImage: summary.firstImage,
  }
}

/** Whether the entry carries its full body (not only a summary's excerpt). */
export function isFullEntry(entry: ArchiveEntry): boolean {
  return entry.content !== ''
}

export interface MergeOptions {
  /** Put the incoming entries after the existing ones (summaries after full reviews). */
  append?: boolean
  /** True for a day changed in this page after the load began: the load does not touch it. */
  changedSince?: (date: string) => boolean
}

/** The merge rule of a list load; the result is sorted newest first. */
export function mergeEntries(
  existing: readonly ArchiveEntry[],
  incoming: readonly ArchiveEntry[],
  options: MergeOptions = {},
): ArchiveEntry[] {
  const fresh = incoming.filter((e) => !options.changedSince?.(e.date))
  const all = options.append ? [...existing, ...fresh] : [...fresh, ...existing]
  const byDate = new Map<string, ArchiveEntry>()
  for (const entry of all) {
    const kept = byDate.get(entry.date)
    if (!kept || (!hasReviewContent(kept) && hasReviewContent(entry))) byDate.set(entry.date, entry)
  }
  return [...byDate.values()].filter((e) => hasReviewContent(e)).sort((a, b) => (a.date < b.date ? 1 : -1))
}

export function textOfHtml(html: string): string {
  return html
    .replace(/<[^>]*>/g, ' ')
    .replace(/&nbsp;|\u00a0/g, ' ')
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&#39;/g, "'")
    .replace(/&amp;/g, '&')
    .replace(/\s+/g, ' ')
    .trim()
}

/** The text a reader sees: the plain text, else the content's text with white space collapsed. */
export function entryText(entry: Pick<ArchiveEntry, 'plainContent' | 'content'>): string {
  const plain = entry.plainContent?.replace(/\s+/g, ' ').trim()
  return plain || textOfHtml(entry.content ?? '')
}

/** The day's title: its theme, else the first 10 characters of its text, else the fallback. */
export function entryTitle(entry: ArchiveEntry, theme: string | null | undefined, fallback: string): string {
  const title = theme?.trim()
  if (title) return title
  const text = [...entryText(entry)].slice(0, 10).join('')
  return text || fallback
}

export const SEAL_CHARACTERS: Record<1 | 2 | 3, string> = { 1: '重', 2: '念', 3: '意' }

export function sealOf(level: DayThemeLevel | null | undefined): { char: string; level: 1 | 2 | 3 } | null {
  return level === 1 || level === 2 || level === 3 ? { char: SEAL_CHARACTERS[level], level } : null
}

export function dateParts(date: string): { year: number; month: number; day: number; weekday: number } {
  const [year, month, day] = date.split('-').map(Number)
  const weekday = (new Date(Date.UTC(year, month - 1, day)).getUTCDay() + 6) % 7
  return { year, month, day, weekday }
}

export interface ArchiveFilter {
  year: number | null
  month: number | null
  search: string
}

/** Entries of the chosen year and month whose title, long date or text holds the search text. */
export function filterEntries(
  entries: readonly ArchiveEntry[],
  filter: ArchiveFilter,
  describe: (entry: ArchiveEntry) => { title: string; longDate: string },
): ArchiveEntry[] {
  const needle = filter.search.trim().toLowerCase()
  return entries.filter((entry) => {
    const { year, month } = dateParts(entry.date)
    if (filter.year !== null && year !== filter.year) return false
    if (filter.year !== null && filter.month !== null && month !== filter.month) return false
    if (!needle) return true
    const { title, longDate } = describe(entry)
    const text = entry.content ? textOfHtml(entry.content) : entry.plainContent
    return [title, longDate, text].some((part) => part.toLowerCase().includes(needle))
  })
}

export interface RailYear {
  year: number
  count: number
  /** Entries per month, January first. */
  months: number[]
}

export function yearRail(entries: readonly ArchiveEntry[]): RailYear[] {
  const years = new Map<number, RailYear>()
  for (const entry of entries) {
    const { year, month } = dateParts(entry.date)
    let rail = years.get(year)
    if (!rail) years.set(year, (rail = { year, count: 0, months: Array(12).fill(0) }))
    rail.count += 1
    rail.months[month - 1] += 1
  }
  return [...years.values()].sort((a, b) => b.year - a.year)
}

export interface MonthChapter {
  key: string
  year: number
  month: number
  entries: ArchiveEntry[]
  words: number
}

/** Consecutive entries of one month, in the order given (newest first). */
export function monthChapters(entries: readonly ArchiveEntry[]): MonthChapter[] {
  const chapters: MonthChapter[] = []
  for (const entry of entries) {
    const { year, month } = dateParts(entry.date)
    const key = `${year}-${month}`
    let chapter = chapters[chapters.length - 1]
    if (!chapter || chapter.key !== key)
      chapters.push((chapter = { key, year, month, entries: [], words: 0 }))
    chapter.entries.push(entry)
    chapter.words += entry.wordCount
  }
  return chapters
}

export function readingMinutes(words: number): number {
  return Math.max(1, Math.round(words / 300))
}

/** Recorded minutes as "1h05m", or "45m" under an hour; empty for none. */
export function recordedTime(minutes: number): string {
  if (minutes <= 0) return ''
  if (minutes < 60) return `${minutes}m`
  return `${Math.floor(minutes / 60)}h${String(minutes % 60).padStart(2, '0')}m`
}

/** Whether a title leaves room for the word count in a list row of the given width. */
export function titleLeavesRoomForCount(
  title: string,
  withThumbnail: boolean,
  sidebarWidth: number,
): boolean {
  let width = 0
  for (const ch of title) width += ch.codePointAt(0)! > 0xff ? 1 : 0.55
  return width <= (withThumbnail ? 7.5 : 13.5) + (sidebarWidth - 320) / 22
}

const ROW_MIN = [300, 260, 210, 178, 154, 136]
const ROW_MAX = [520, 420, 340, 300, 260, 240]

/** Height of one gallery row for `columns` columns in a container `width` pixels wide. */
export function galleryRowHeight(width: number, columns: number): number {
  const c = Math.min(6, Math.max(1, Math.round(columns)))
  const ideal = (width - (c - 1) * 13) / (c / 0.72)
  return Math.min(ROW_MAX[c - 1], Math.max(ROW_MIN[c - 1], ideal))
}

export type UpdateTime =
  | { kind: 'unknown' }
  | { kind: 'invalid' }
  | { kind: 'today'; time: string | null }
  | { kind: 'weekday'; weekday: number; time: string | null }
  | { kind: 'date'; date: string }

function localDay(at: Date): string {
  return `${at.getFullYear()}-${String(at.getMonth() + 1).padStart(2, '0')}-${String(at.getDate()).padStart(2, '0')}`
}

/** How an update time is named relative to the device's `today`. */
export function updateTimeOf(stamp: string | null | undefined, today: string): UpdateTime {
  if (!stamp) return { kind: 'unknown' }
  const plain = /^\d{4}-\d{2}-\d{2}$/.test(stamp)
  const at = plain ? null : new Date(stamp)
  if (at && Number.isNaN(at.getTime())) return { kind: 'invalid' }
  if (plain && Number.isNaN(Date.parse(`${stamp}T00:00:00Z`))) return { kind: 'invalid' }
  const day = plain ? stamp : localDay(at!)
  const time = at
    ? `${String(at.getHours()).padStart(2, '0')}:${String(at.getMinutes()).padStart(2, '0')}`
    : null
  const gap = Math.round((Date.parse(`${today}T00:00:00Z`) - Date.parse(`${day}T00:00:00Z`)) / 86_400_000)
  if (gap === 0) return { kind: 'today', time }
  if (gap >= 1 && gap <= 6) return { kind: 'weekday', weekday: dateParts(day).weekday, time }
  return { kind: 'date', date: day }
}

/** The first image of an entry: its summary's, else the first image in the content. */
export function firstImageOf(entry: ArchiveEntry): string | null {
  if (entry.firstImage) return entry.firstImage
  return /<img\b[^>]*\bsrc="([^"]+)"/i.exec(entry.content ?? '')?.[1] ?? null
}
