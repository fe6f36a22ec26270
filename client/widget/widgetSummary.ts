/** What the widget shows of the day's time records, and its date and status lines. */
import type { WidgetRecord } from './widgetLoad'
import type { WidgetState } from './widgetSync'

export interface DurationTexts {
  minutes: (minutes: number) => string
  hoursMinutes: (hours: number, minutes: number) => string
}

function instantMs(value: string | undefined): number {
  return value ? Date.parse(value) : Number.NaN
}

/** Minutes between start and end; 0 when either is unreadable, never below 0. */
export function recordMinutes(record: WidgetRecord): number {
  const start = instantMs(record.startTime ?? record.start_time)
  const end = instantMs(record.endTime ?? record.end_time)
  const minutes = (end - start) / 60_000
  return Number.isFinite(minutes) ? Math.max(0, minutes) : 0
}

export function durationText(minutes: number, texts: DurationTexts): string {
  const whole = Math.round(minutes)
  if (whole < 60) return texts.minutes(whole)
  return texts.hoursMinutes(Math.floor(whole / 60), whole % 60)
}

export interface TagTotal {
  name: string
  minutes: number
}

/** Each tag of each record counts under its first level; the five largest, largest first. */
export function topTags(records: readonly WidgetRecord[], limit = 5): TagTotal[] {
  const totals = new Map<string, number>()
  for (const record of records) {
    const minutes = recordMinutes(record)
    for (const tag of Array.isArray(record.tags) ? record.tags : []) {
      if (typeof tag !== 'string') continue
      const name = tag.split('/')[0] || tag
      totals.set(name, (totals.get(name) ?? 0) + minutes)
    }
  }
  return [...totals.entries()]
    .map(([name, total]) => ({ name, minutes: total }))
    .sort((a, b) => b.minutes - a.minutes)
    .slice(0, limit)
}

export function totalMinutes(records: readonly WidgetRecord[]): number {
  return records.reduce((sum, record) => sum + recordMinutes(record), 0)
}

/** The day at noon in the long form with month, day and weekday (5月3日星期六 in Chinese). */
export function dateLabel(date: string, locale: string): string {
  const [year, month, day] = date.split('-').map(Number)
  const noon = new Date(year, (month ?? 1) - 1, day ?? 1, 12)
  if (Number.isNaN(noon.getTime())) return date
  return new Intl.DateTimeFormat(locale, { month: 'long', day: 'numeric', weekday: 'long' }).format(noon)
}

export function clockText(at: Date): string {
  return `${String(at.getHours()).padStart(2, '0')}:${String(at.getMinutes()).padStart(2, '0')}`
}

export interface StatusTexts {
  waitingSignIn: string
  needSignIn: string
  refreshing: string
  lastSuccess: string
  updated: string
  waitingSync: string
}

export function statusLine(state: WidgetState, texts: StatusTexts): string {
  if (!state.loggedIn) return texts.waitingSignIn
  if (state.expired) return texts.needSignIn
  if (state.loading) return texts.refreshing
  if (state.updatedAt)
    return `${state.error ? texts.lastSuccess : texts.updated} ${clockText(state.updatedAt)}`
  return texts.waitingSync
}
