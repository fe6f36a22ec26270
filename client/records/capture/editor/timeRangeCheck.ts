// Rules of the time picker: presets, the current clock in the account zone, and whether a chosen
// range may be written (not empty, not overlapping a record of the day).

import { addDaysToDate, instantToWallClock, TimeZoneError, wallClockToInstant } from '@/core/time/timeZone'
import { clockMinutes, clockOf, normaliseClock, type ClockRange } from './leadingRange'

export const TIME_PRESETS = [30, 60, 120, 180] as const

export interface DayRecordSpan {
  start_time: string
  end_time: string
}

export type RangeProblem =
  { kind: 'invalid' } | { kind: 'same' } | { kind: 'skipped' } | { kind: 'overlap'; range: string }

/** HH:mm of `now` in `zone`; the device clock when the zone cannot be read. */
export function clockNow(zone: string, now: number = Date.now()): string {
  const wall = wallClockOrEmpty(now, zone)
  if (wall) return wall.slice(11, 16)
  const local = new Date(now)
  return clockOf(local.getHours() * 60 + local.getMinutes())
}

function wallClockOrEmpty(now: number, zone: string): string {
  try {
    return instantToWallClock(now, zone)
  } catch {
    return ''
  }
}

/** The editor's initial fields: now and an hour later. */
export function initialRange(zone: string, now: number = Date.now()): ClockRange {
  const start = clockNow(zone, now)
  return { start, end: clockOf(clockMinutes(start) + 60) }
}

/** A preset applied to the fields: end = start + minutes; without a valid start it starts now. */
export function applyPreset(start: string, minutes: number, nowClock: string): ClockRange {
  const from = normaliseClock(start) ?? nowClock
  return { start: from, end: clockOf(clockMinutes(from) + minutes) }
}

/** Instants of a range on `date` in `zone`; an end not after the start lies on the next day. */
export function rangeInstants(range: ClockRange, date: string, zone: string): { start: number; end: number } {
  const endDate = clockMinutes(range.end) <= clockMinutes(range.start) ? addDaysToDate(date, 1) : date
  return {
    start: Date.parse(wallClockToInstant(`${date}T${range.start}`, zone)),
    end: Date.parse(wallClockToInstant(`${endDate}T${range.end}`, zone)),
  }
}

function recordRange(record: DayRecordSpan, zone: string): string {
  const clock = (iso: string) => instantToWallClock(iso, zone).slice(11, 16)
  return `${clock(record.start_time)}-${clock(record.end_time)}`
}

/** Why the range cannot be written, or null when it can. */
export function checkRange(
  fields: { start: string; end: string },
  date: string,
  zone: string,
  records: readonly DayRecordSpan[],
): RangeProblem | null {
  const start = normaliseClock(fields.start)
  const end = normaliseClock(fields.end)
  if (!start || !end) return { kind: 'invalid' }
  if (start === end) return { kind: 'same' }
  let span: { start: number; end: number }
  try {
    span = rangeInstants({ start, end }, date, zone)
  } catch (error) {
    return { kind: error instanceof TimeZoneError && error.code === 'skippedTime' ? 'skipped' : 'invalid' }
  }
  const hit = records.find((record) => {
    const from = Date.parse(record.start_time)
    const to = Date.parse(record.end_time)
    return from < span.end && to > span.start
  })
  return hit ? { kind: 'overlap', range: recordRange(hit, zone) } : null
}
