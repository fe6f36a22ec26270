/** Day and time texts of the todo views, in the current language and the account zone. */
import { currentLanguage } from '@/core/i18n'
import { parseTimestamp, instantToWallClock } from '@/core/time/timeZone'

function utcDate(day: string): Date {
  const [year, month, date] = day.split('-').map(Number)
  return new Date(Date.UTC(year, month - 1, date))
}

/** Month and day, with the year when it is not this year's. */
export function formatTodoDay(day: string, today: string): string {
  const options: Intl.DateTimeFormatOptions = { month: 'short', day: 'numeric', timeZone: 'UTC' }
  if (day.slice(0, 4) !== today.slice(0, 4)) options.year = 'numeric'
  return new Intl.DateTimeFormat(currentLanguage.value, options).format(utcDate(day))
}

/** Short month, day and weekday. */
export function formatDayWithWeekday(day: string): string {
  return new Intl.DateTimeFormat(currentLanguage.value, {
    month: 'short',
    day: 'numeric',
    weekday: 'short',
    timeZone: 'UTC',
  }).format(utcDate(day))
}

/** "YYYY-MM-DD HH:mm" of a service time in `zone`; empty when unreadable. */
export function formatInstant(value: string, zone: string): string {
  const parsed = parseTimestamp(value)
  if (!parsed) return ''
  return instantToWallClock(parsed, zone).replace('T', ' ')
}

/** Weekday 0 = Sunday … 6 = Saturday of a calendar day. */
export function weekdayOf(day: string): number {
  return utcDate(day).getUTCDay()
}
