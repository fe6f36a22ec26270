// The "this day" figures beside the canvas: total, coverage of the 24 hours and where the time went.

import { daySegment, DAY_MINUTES, type Segment } from './dayLayout'
import { recordMainTag, type TimeRecord } from '../types'
import { addDaysToDate, instantToWallClock } from '@/core/time/timeZone'

export interface TagShare {
  name: string
  minutes: number
  percent: number
}

export interface DaySummary {
  totalMinutes: number
  coveragePercent: number
  shares: TagShare[]
  hours: boolean[]
  count: number
}

function unionLength(segments: readonly Segment[]): number {
  const sorted = [...segments].sort((a, b) => a.start - b.start)
  let total = 0
  let runStart = -1
  let runEnd = -1
  for (const s of sorted) {
    if (s.start > runEnd) {
      if (runEnd > runStart) total += runEnd - runStart
      runStart = s.start
      runEnd = s.end
    } else runEnd = Math.max(runEnd, s.end)
  }
  if (runEnd > runStart) total += runEnd - runStart
  return total
}

/** `noTag` names the share of records without a tag. */
export function summariseDay(
  records: readonly TimeRecord[],
  date: string,
  zone: string,
  noTag: string,
): DaySummary {
  const startingToday = records.filter((r) => instantToWallClock(r.start_time, zone).slice(0, 10) === date)
  const totalMinutes = Math.round(
    startingToday.reduce(
      (sum, r) => sum + Math.max(0, Date.parse(r.end_time) - Date.parse(r.start_time)) / 60000,
      0,
    ),
  )
  const segments: Segment[] = []
  const byTag = new Map<string, number>()
  for (const r of startingToday) {
    const seg = daySegment(r, date, zone)
    if (!seg) continue
    segments.push(seg)
    const name = recordMainTag(r)?.split('/')[0]?.trim() || noTag
    byTag.set(name, (byTag.get(name) ?? 0) + (seg.end - seg.start))
  }
  const sum = [...byTag.values()].reduce((a, b) => a + b, 0)
  const shares = [...byTag.entries()]
    .map(([name, minutes]) => ({ name, minutes, percent: sum > 0 ? Math.round((minutes / sum) * 100) : 0 }))
    .sort((a, b) => b.minutes - a.minutes)
  const hours = Array.from({ length: 24 }, (_, h) =>
    segments.some((s) => s.start < (h + 1) * 60 && s.end > h * 60),
  )
  return {
    totalMinutes,
    coveragePercent: Math.min(100, Math.round((unionLength(segments) / DAY_MINUTES) * 100)),
    shares,
    hours,
    count: startingToday.length,
  }
}

/**
 * Days in a row with a record starting on them (account zone), counted back from `today`, or from
 * the day before when today has none yet: the streak when the service gives none.
 */
export function recordStreak(
  records: readonly Pick<TimeRecord, 'start_time'>[],
  today: string,
  zone: string,
): number {
  const days = new Set(records.map((r) => instantToWallClock(r.start_time, zone).slice(0, 10)))
  let day = days.has(today) ? today : addDaysToDate(today, -1)
  let streak = 0
  while (days.has(day)) {
    streak += 1
    day = addDaysToDate(day, -1)
  }
  return streak
}
