// The week view's pure rules: which seven dates, which blocks fall in each day, how a drag or a
// stretch lands (snapped to 15 minutes, kept inside the day), and how well a plan was kept.

import { addDaysToDate } from '../timeZone'
import type { TimeRecord } from '../types'
import { daySegment, type Segment } from '../canvas/dayLayout'

export const DAY_MINUTES = 1440
export const WEEK_SNAP = 15
export const DRAG_THRESHOLD_PX = 3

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
  /** The record runs on into another day. */
  continues: boolean
}

export function weekBlocks(
  records: readonly TimeRecord[],
  dates: readonly string[],
  zone: string,
): WeekBlock[] {
  const blocks: WeekBlock[] = []
  for (const record of records) {
    const pieces = dates
      .map((date) => ({ date, segment: daySegment(record, date, zone) }))
      .filter((piece) => piece.segment !== null)
    for (const piece of pieces) {
      blocks.push({ ...piece.segment!, record, date: piece.date, continues: pieces.length > 1 })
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

function plannedPoint(value: string | null | undefined, taskDate: string | null | undefined) {
  if (!value) return null
  const withDate = /^(\d{4}-\d{2}-\d{2})[T ](\d{2}):(\d{2})/.exec(value)
  if (withDate) return { date: withDate[1], minute: Number(withDate[2]) * 60 + Number(withDate[3]) }
  const timeOnly = /^(\d{2}):(\d{2})/.exec(value)
  if (timeOnly && taskDate) return { date: taskDate, minute: Number(timeOnly[1]) * 60 + Number(timeOnly[2]) }
  return null
}

/** A todo's planned interval on its day, or null when it has no usable start and end. */
export function plannedSegment(todo: PlannedTodo): (Segment & { date: string }) | null {
  const start = plannedPoint(todo.plannedStartTime, todo.taskDate)
  const end = plannedPoint(todo.plannedEndTime, todo.taskDate)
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
