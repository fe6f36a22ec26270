/**
 * Calendar arithmetic of the weekly journal: the Monday of a day, ISO week
 * numbers, the week's title parts, and the word count of a reflection. Dates
 * are calendar days "YYYY-MM-DD" and are computed on the calendar alone.
 */

function parts(date: string): [number, number, number] {
  const [y, m, d] = date.split('-').map(Number)
  return [y, m, d]
}

function utc(date: string): Date {
  const [y, m, d] = parts(date)
  return new Date(Date.UTC(y, m - 1, d))
}

function text(at: Date): string {
  return at.toISOString().slice(0, 10)
}

export function addDays(date: string, days: number): string {
  const at = utc(date)
  at.setUTCDate(at.getUTCDate() + days)
  return text(at)
}

/** Monday = 0 … Sunday = 6. */
export function weekdayIndex(date: string): number {
  return (utc(date).getUTCDay() + 6) % 7
}

/** The Monday of the week of `date`; a Sunday belongs to the week that began six days before. */
export function mondayOf(date: string): string {
  return addDays(date, -weekdayIndex(date))
}

/** The ISO week of a day: week 1 holds 4 January; the year is that of the week's Thursday. */
export function isoWeek(date: string): { year: number; week: number } {
  const thursday = addDays(mondayOf(date), 3)
  const year = Number(thursday.slice(0, 4))
  const firstThursday = addDays(mondayOf(`${year}-01-04`), 3)
  const days = (utc(thursday).getTime() - utc(firstThursday).getTime()) / 86_400_000
  return { year, week: 1 + Math.round(days / 7) }
}

export function monthDay(date: string): { month: number; day: number } {
  const [, m, d] = parts(date)
  return { month: m, day: d }
}

/** The week's place in the month of its Monday: "{month}月第{n}周". */
export function weekOfMonth(monday: string): { month: number; n: number } {
  const { month, day } = monthDay(monday)
  return { month, n: Math.ceil(day / 7) }
}

/** Chinese characters plus whitespace-separated words of the rest, as for a daily review. */
export { countWords as countJournalWords } from '../reviewHtml'

/** `addition` after `content` with a blank line between, or alone when the content is blank. */
export function appendBlock(content: string, addition: string): string {
  if (!content.trim()) return addition
  return `${content.replace(/\s+$/, '')}\n\n${addition}`
}

export const REFLECTION_HEADINGS = ['【本周做了什么】', '【哪些没完成】', '【哪些没做好】', '【下周打算】']

export function reflectionTemplate(): string {
  return REFLECTION_HEADINGS.map((h) => `${h}\n`).join('\n')
}

/** A publication time (or today) as "YYYY.MM.DD" on the device's calendar. */
export function sealDate(publishedAt: string | null | undefined, today: string): string {
  const at = publishedAt ? new Date(publishedAt) : null
  const day =
    at && !Number.isNaN(at.getTime())
      ? `${at.getFullYear()}-${String(at.getMonth() + 1).padStart(2, '0')}-${String(at.getDate()).padStart(2, '0')}`
      : today
  return day.replace(/-/g, '.')
}

export const SCORES = [10, 20, 30, 40, 50, 60, 70, 80, 90, 100] as const
export const MAX_VOWS = 10
export const VOW_MAX_LENGTH = 500
