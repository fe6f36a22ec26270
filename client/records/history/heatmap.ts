// The yearly activity heatmap: records counted per local date (account zone), scored, banded into
// levels and laid out as twelve small month calendars. Kept free of Vue and fast: a year of
// twenty thousand records is counted with one zone lookup per day, not one per record.

import { instantToWallTimeMs } from '@/core/time/timeZone'

const DAY_MS = 86_400_000
const HOUR_MS = 3_600_000

export interface DayActivity {
  count: number
  /** Hours of the records that start on the day, whole durations. */
  hours: number
}

export interface TimedRecord {
  start_time: string
  end_time: string
}

function pad(n: number): string {
  return n < 10 ? `0${n}` : String(n)
}

/** "YYYY-MM-DD" of wall-clock milliseconds (a wall time held as if it were UTC). */
export function dateKeyOfWall(wallMs: number): string {
  const d = new Date(wallMs)
  return `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`
}

/** The day number (days since 1970-01-01) of a "YYYY-MM-DD" date; NaN when unreadable. */
export function dayNumberOf(date: string): number {
  const ms = Date.UTC(Number(date.slice(0, 4)), Number(date.slice(5, 7)) - 1, Number(date.slice(8, 10)))
  return ms / DAY_MS
}

/**
 * A function from instant to the day number of its local date. It asks the zone database once per
 * UTC day (the offset at both ends), and per instant only on a day where they differ (a clock
 * change), so a year of records costs a few hundred lookups, not one per record.
 */
export function localDayReader(zone: string): (instantMs: number) => number {
  const offsets = new Map<number, number | null>()
  return (instantMs: number) => {
    if (!Number.isFinite(instantMs)) return Number.NaN
    const day = Math.floor(instantMs / DAY_MS)
    let offset = offsets.get(day)
    if (offset === undefined) {
      const start = day * DAY_MS
      const first = instantToWallTimeMs(start, zone) - start
      const last = instantToWallTimeMs(start + DAY_MS - 1, zone) - (start + DAY_MS - 1)
      offset = first === last && Number.isFinite(first) ? first : null
      offsets.set(day, offset)
    }
    const wall = offset === null ? instantToWallTimeMs(instantMs, zone) : instantMs + offset
    return Math.floor(wall / DAY_MS)
  }
}

/** The same as a "YYYY-MM-DD" text, for the few places that want one. */
export function localDateReader(zone: string): (instantMs: number) => string | null {
  const dayOf = localDayReader(zone)
  return (instantMs: number) => {
    const day = dayOf(instantMs)
    return Number.isFinite(day) ? dateKeyOfWall(day * DAY_MS) : null
  }
}

// Records are replaced, never changed in place, so what is read from one can be kept beside it.
const instants = new WeakMap<object, { start: number; end: number }>()

/** Start and end of a record in milliseconds, parsed once per record object. */
export function recordInstants(record: TimedRecord): { start: number; end: number } {
  let found = instants.get(record)
  if (!found) {
    found = { start: Date.parse(record.start_time), end: Date.parse(record.end_time) }
    instants.set(record, found)
  }
  return found
}

/** Count and hours per local start date. */
export function dayActivityOf(records: readonly TimedRecord[], zone: string): Map<string, DayActivity> {
  const dayOf = localDayReader(zone)
  const byDay = new Map<number, DayActivity>()
  for (const record of records) {
    const { start, end } = recordInstants(record)
    const day = dayOf(start)
    if (!Number.isFinite(day)) continue
    const length = end - start
    const hours = length > 0 ? length / HOUR_MS : 0
    const entry = byDay.get(day)
    if (entry) {
      entry.count += 1
      entry.hours += hours
    } else byDay.set(day, { count: 1, hours })
  }
  const days = new Map<string, DayActivity>()
  for (const [day, activity] of byDay) days.set(dateKeyOfWall(day * DAY_MS), activity)
  return days
}

export function dayScore(activity: DayActivity): number {
  return activity.hours * 0.7 + activity.count * 0.3
}

export const DEFAULT_THRESHOLDS: readonly [number, number, number] = [0.5, 2, 4]

/** The three level bounds: scores at 20 %, 40 % and 60 % of the sorted positive scores. */
export function levelThresholds(days: ReadonlyMap<string, DayActivity>): [number, number, number] {
  const scores: number[] = []
  for (const activity of days.values()) {
    const score = dayScore(activity)
    if (score > 0) scores.push(score)
  }
  if (!scores.length) return [...DEFAULT_THRESHOLDS]
  scores.sort((a, b) => a - b)
  const n = scores.length
  return [scores[Math.floor(n * 0.2)], scores[Math.floor(n * 0.4)], scores[Math.floor(n * 0.6)]]
}

export function activityLevel(
  activity: DayActivity | undefined,
  thresholds: readonly number[],
): 0 | 1 | 2 | 3 | 4 {
  if (!activity || activity.count === 0) return 0
  const score = dayScore(activity)
  if (score <= thresholds[0]) return 1
  if (score <= thresholds[1]) return 2
  if (score <= thresholds[2]) return 3
  return 4
}

export interface MonthRef {
  year: number
  month: number
}

export function addMonths(ref: MonthRef, count: number): MonthRef {
  const index = ref.year * 12 + (ref.month - 1) + count
  return { year: Math.floor(index / 12), month: (index % 12) + 1 }
}

export function compareMonths(a: MonthRef, b: MonthRef): number {
  return a.year * 12 + a.month - (b.year * 12 + b.month)
}

/** The twelve months of a window ending at `anchor`, oldest first. */
export function windowMonths(anchor: MonthRef): MonthRef[] {
  return Array.from({ length: 12 }, (_, i) => addMonths(anchor, i - 11))
}

/** Moving the window forward by a year stops at the current month. */
export function nextAnchor(anchor: MonthRef, current: MonthRef): MonthRef {
  const moved = addMonths(anchor, 12)
  return compareMonths(moved, current) > 0 ? (compareMonths(anchor, current) >= 0 ? anchor : current) : moved
}

export function monthLabel(ref: MonthRef): string {
  return `${ref.year}.${pad(ref.month)}`
}

/** A month as a calendar with weeks from Monday: null cells before the 1st, then the dates. */
export function monthCells(ref: MonthRef): (string | null)[] {
  const first = new Date(Date.UTC(ref.year, ref.month - 1, 1))
  const blanks = (first.getUTCDay() + 6) % 7
  const length = new Date(Date.UTC(ref.year, ref.month, 0)).getUTCDate()
  const cells: (string | null)[] = Array.from({ length: blanks }, () => null)
  for (let day = 1; day <= length; day += 1) cells.push(`${ref.year}-${pad(ref.month)}-${pad(day)}`)
  return cells
}

export interface WindowTotals {
  count: number
  days: number
  hours: number
}

/** Totals over the dates inside the window's months. */
export function windowTotals(days: ReadonlyMap<string, DayActivity>, anchor: MonthRef): WindowTotals {
  const first = `${monthLabel(addMonths(anchor, -11)).replace('.', '-')}-01`
  const last = `${monthLabel(anchor).replace('.', '-')}-31`
  const totals = { count: 0, days: 0, hours: 0 }
  for (const [date, activity] of days) {
    if (date < first || date > last) continue
    totals.count += activity.count
    totals.days += 1
    totals.hours += activity.hours
  }
  return totals
}
