// The week view's pure rules: which seven dates, which blocks fall in each day, how a drag or a
// stretch lands (snapped to 15 minutes, kept inside the day), and how well a plan was kept.

import { addDaysToDate } from '@/core/time/timeZone'
import type { TimeRecord } from '../types'
import { dayGaps, daySegment, type Segment } from '../canvas/dayLayout'
import { storedToLocalWallClock } from '@/core/time/storedWallClock'

export const DAY_MINUTES = 1440
export const WEEK_SNAP = 15
export const DRAG_THRESHOLD_PX = 3
/** A block is never drawn thinner than this, so it stays visible and can be pressed. */
export const MIN_BLOCK_PX = 6
const LINE_PX = 13

/** How many text lines (name, then times) a block of this height can show without spilling. */
export function blockLines(heightPx: number): 0 | 1 | 2 {
  if (heightPx >= 2 * LINE_PX + 2) return 2
  return heightPx >= LINE_PX + 1 ? 1 : 0
}

/** The Sunday on or before a date. */
export function weekStartOf(date: string): string {
  const weekday = new Date(`${date}T12:00:00Z`).getUTCDay()
  return addDaysToDate(date, -weekday)
}

export function weekDates(start: string): string[] {
  return Array.from({ length: 7 }, (_, i) => addDaysToDate(start, i))
}

/** n of "第 n 周": weeks counted from the one holding 1 January, Sunday first. */
export function weekNumber(sunday: string): number {
  const year = Number(sunday.slice(0, 4))
  const jan1 = Date.UTC(year, 0, 1)
  const days = Math.round((Date.parse(`${sunday}T00:00:00Z`) - jan1) / 86_400_000)
  const offset = new Date(jan1).getUTCDay()
  return Math.ceil((days + offset + 1) / 7)
}

export interface WeekBlock extends Segment {
  record: TimeRecord
  date: string
  /** The record runs on into another day, shown in the week or not. */
  continues: boolean
}

export function weekBlocks(
  records: readonly TimeRecord[],
  dates: readonly string[],
  zone: string,
): WeekBlock[] {
  const blocks: WeekBlock[] = []
  for (const record of records) {
    for (const date of dates) {
      const segment = daySegment(record, date, zone)
      if (!segment) continue
      // Asked of the neighbouring days themselves: a piece whose other part lies before Sunday or
      // after Saturday is still only a part, and moving it would move what the week does not show.
      const continues =
        daySegment(record, addDaysToDate(date, -1), zone) !== null ||
        daySegment(record, addDaysToDate(date, 1), zone) !== null
      blocks.push({ ...segment, record, date, continues })
    }
  }
  return blocks
}

const snap = (minute: number) => Math.round(minute / WEEK_SNAP) * WEEK_SNAP

export type DragKind = 'move' | 'start' | 'end'

/** Where a block lands after a drag by `delta` minutes, snapped and kept inside the day. */
export function landedRange(range: Segment, kind: DragKind, delta: number): Segment {
  if (kind === 'move') {
    const length = range.end - range.start
    const start = Math.min(Math.max(0, snap(range.start + delta)), DAY_MINUTES - length)
    return { start, end: start + length }
  }
  if (kind === 'start') {
    const start = Math.max(0, Math.min(snap(range.start + delta), range.end - WEEK_SNAP))
    return { start, end: range.end }
  }
  const end = Math.min(DAY_MINUTES, Math.max(snap(range.end + delta), range.start + WEEK_SNAP))
  return { start: range.start, end }
}

/** The 30 minutes a double click at `minute` creates: rounded to 15, at most 23:45, cut at 24:00. */
export function createdRange(minute: number): Segment {
  const start = Math.min(snap(minute), DAY_MINUTES - WEEK_SNAP)
  return { start, end: Math.min(DAY_MINUTES, start + 30) }
}

export interface PlannedTodo {
  id: number
  title: string
  taskDate?: string | null
  plannedStartTime?: string | null
  plannedEndTime?: string | null
}

function plannedPoint(value: string | null | undefined, taskDate: string | null | undefined, zone: string) {
  if (!value) return null
  // A full planned time is kept as a UTC+08:00 wall clock (or an instant): read it in the account zone.
  const local = /^\d{4}-\d{2}-\d{2}[T ]/.test(value) ? storedToLocalWallClock(value, zone) : ''
  const withDate = /^(\d{4}-\d{2}-\d{2})[T ](\d{2}):(\d{2})/.exec(local)
  if (withDate) return { date: withDate[1], minute: Number(withDate[2]) * 60 + Number(withDate[3]) }
  const timeOnly = /^(\d{2}):(\d{2})/.exec(value)
  if (timeOnly && taskDate) return { date: taskDate, minute: Number(timeOnly[1]) * 60 + Number(timeOnly[2]) }
  return null
}

/** A todo's planned interval on its day in `zone`, or null when it has no usable start and end. */
export function plannedSegment(todo: PlannedTodo, zone: string): (Segment & { date: string }) | null {
  const start = plannedPoint(todo.plannedStartTime, todo.taskDate, zone)
  const end = plannedPoint(todo.plannedEndTime, todo.taskDate, zone)
  if (!start || !end) return null
  const stop = end.date > start.date ? DAY_MINUTES : end.minute
  return stop > start.minute ? { date: start.date, start: start.minute, end: stop } : null
}

export type PlanMatch = 'match' | 'partial' | 'miss'

/** The share of a plan covered by the day's records, and its class. */
export function planMatch(plan: Segment, actual: readonly Segment[]): { share: number; match: PlanMatch } {
  let covered = 0
  for (const piece of actual)
    covered += Math.max(0, Math.min(plan.end, piece.end) - Math.max(plan.start, piece.start))
  const share = Math.min(1, covered / (plan.end - plan.start))
  return { share, match: share >= 0.8 ? 'match' : share >= 0.3 ? 'partial' : 'miss' }
}

// ----- folds and the axis -----

export const FOLD_PX = 42
export const LONG_BLOCK_MINUTES = 180
const EARLY_END = 360

export interface WeekFold extends Segment {
  key: string
  kind: 'record' | 'gap'
}

/**
 * The spans drawn folded across all seven columns: a record block of 3 hours or more that no other
 * block of the week overlaps, and each early-hours gap (cut to end at 06:00, longer than an hour)
 * of all columns together, so a folded span is free on every day.
 */
export function weekFolds(
  blocks: readonly (Segment & { key: string; kind: 'record' | 'todo' })[],
): WeekFold[] {
  const folds: WeekFold[] = []
  for (const b of blocks) {
    if (b.kind !== 'record' || b.end - b.start < LONG_BLOCK_MINUTES) continue
    const alone = !blocks.some((o) => o !== b && o.start < b.end && o.end > b.start)
    if (alone) folds.push({ start: b.start, end: b.end, kind: 'record', key: b.key })
  }
  for (const gap of dayGaps(blocks)) {
    const end = Math.min(gap.end, EARLY_END)
    if (end - gap.start > 60)
      folds.push({ start: gap.start, end, kind: 'gap', key: `early-${gap.start}-${end}` })
  }
  return folds.sort((a, b) => a.start - b.start)
}

/** True when a minute lies strictly inside one of the folds. */
export function insideFold(minute: number, folds: readonly Segment[]): boolean {
  return folds.some((f) => minute > f.start && minute < f.end)
}

export interface WeekAxis {
  /** Pixels from the top of the day to a minute. */
  y(minute: number): number
  /** The minute drawn at a pixel offset (inside a fold: spread over the fold's height). */
  minuteAt(y: number): number
  height: number
}

/** One minute is `scale` pixels; each closed fold is FOLD_PX high. */
export function weekAxis(folds: readonly Segment[], scale: number): WeekAxis {
  const sorted = [...folds].sort((a, b) => a.start - b.start)
  const pieces: { from: number; to: number; top: number; px: number }[] = []
  let minute = 0
  let top = 0
  for (const f of sorted) {
    if (f.start > minute) {
      pieces.push({ from: minute, to: f.start, top, px: (f.start - minute) * scale })
      top += (f.start - minute) * scale
    }
    pieces.push({ from: f.start, to: f.end, top, px: FOLD_PX })
    top += FOLD_PX
    minute = f.end
  }
  if (minute < DAY_MINUTES) {
    pieces.push({ from: minute, to: DAY_MINUTES, top, px: (DAY_MINUTES - minute) * scale })
    top += (DAY_MINUTES - minute) * scale
  }
  return {
    height: top,
    y(m) {
      const piece = pieces.find((p) => m <= p.to) ?? pieces[pieces.length - 1]
      return piece.top + ((Math.min(m, piece.to) - piece.from) / (piece.to - piece.from)) * piece.px
    },
    minuteAt(y) {
      const piece = pieces.find((p) => y <= p.top + p.px) ?? pieces[pieces.length - 1]
      const share = Math.max(0, Math.min(1, (y - piece.top) / piece.px))
      return Math.round(piece.from + share * (piece.to - piece.from))
    },
  }
}
