/**
 * The pages run in the account's zone (the config's `timezoneId`), whatever zone the test process
 * has: a day a test writes or reads is always that zone's day, never the process's local date.
 */
export const PAGE_TIME_ZONE = 'Asia/Shanghai'

const dayFormat = new Intl.DateTimeFormat('en-CA', { timeZone: PAGE_TIME_ZONE })

/** The page's day (YYYY-MM-DD) `offsetDays` from the given instant (now by default). */
export function pageDay(offsetDays = 0, from: Date = new Date()): string {
  return addDays(dayFormat.format(from), offsetDays)
}

/** Calendar arithmetic on a YYYY-MM-DD day, free of any zone. */
export function addDays(day: string, days: number): string {
  const date = new Date(`${day}T00:00:00Z`)
  date.setUTCDate(date.getUTCDate() + days)
  return date.toISOString().slice(0, 10)
}

/** The instant of a wall-clock time on a page day (the zone has no daylight saving). */
export function pageInstant(day: string, clock: string): string {
  return new Date(`${day}T${clock}:00+08:00`).toISOString()
}
