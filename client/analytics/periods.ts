/**
 * The periods of the analytics page, on the calendar of the account's zone;
 * weeks start on Monday. Pure date arithmetic on "YYYY-MM-DD" texts.
 */
import { addDaysToDate, daysInMonth } from '@/core/time/timeZone'

export const PERIOD_KEYS = [
  'today',
  'yesterday',
  'week',
  'lastWeek',
  'month',
  'lastMonth',
  'quarter',
  'lastQuarter',
  'year',
  'lastYear',
  'all',
  'customRange',
] as const
export type PeriodKey = (typeof PERIOD_KEYS)[number]

export const ALL_START = '2015-01-01'

export interface PeriodRange {
  start: string
  end: string
}

function pad(n: number): string {
  return String(n).padStart(2, '0')
}

function ymd(year: number, month: number, day: number): string {
  return `${year}-${pad(month)}-${pad(day)}`
}

/** 0 for Monday … 6 for Sunday. */
export function weekdayIndex(date: string): number {
  const [y, m, d] = date.split('-').map(Number)
  return (new Date(Date.UTC(y, m - 1, d)).getUTCDay() + 6) % 7
}

export function daysBetween(start: string, end: string): number {
  const ms = (text: string) => {
    const [y, m, d] = text.split('-').map(Number)
    return Date.UTC(y, m - 1, d)
  }
  return Math.round((ms(end) - ms(start)) / 86_400_000) + 1
}

/** The period's first and last day; null for a custom range not yet complete. */
export function periodRange(
  key: string,
  today: string,
  customStart = '',
  customEnd = '',
): PeriodRange | null {
  const [y, m] = today.split('-').map(Number)
  const monday = addDaysToDate(today, -weekdayIndex(today))
  const quarterFirstMonth = Math.floor((m - 1) / 3) * 3 + 1
  switch (key) {
    case 'today':
      return { start: today, end: today }
    case 'yesterday': {
      const d = addDaysToDate(today, -1)
      return { start: d, end: d }
    }
    case 'week':
      return { start: monday, end: today }
    case 'lastWeek':
      return { start: addDaysToDate(monday, -7), end: addDaysToDate(monday, -1) }
    case 'lastMonth': {
      const ly = m === 1 ? y - 1 : y
      const lm = m === 1 ? 12 : m - 1
      return { start: ymd(ly, lm, 1), end: ymd(ly, lm, daysInMonth(ly, lm)) }
    }
    case 'quarter':
      return { start: ymd(y, quarterFirstMonth, 1), end: today }
    case 'lastQuarter': {
      const qy = quarterFirstMonth === 1 ? y - 1 : y
      const qm = quarterFirstMonth === 1 ? 10 : quarterFirstMonth - 3
      return { start: ymd(qy, qm, 1), end: ymd(qy, qm + 2, daysInMonth(qy, qm + 2)) }
    }
    case 'year':
      return { start: ymd(y, 1, 1), end: today }
    case 'lastYear':
      return { start: ymd(y - 1, 1, 1), end: ymd(y - 1, 12, 31) }
    case 'all':
      return { start: ALL_START, end: today }
    case 'customRange':
      if (!customStart || !customEnd || customEnd < customStart) return null
      return { start: customStart, end: customEnd }
    default:
      return { start: ymd(y, m, 1), end: today }
  }
}

/** The AI report's `timeRange` for a period. */
export function reportTimeRange(key: string): 'today' | 'yesterday' | 'week' | 'month' | 'custom' {
  return key === 'today' || key === 'yesterday' || key === 'week' || key === 'month' ? key : 'custom'
}
