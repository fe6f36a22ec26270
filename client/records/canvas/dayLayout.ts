// Geometry of one day on the canvas: records clipped to the day, the unrecorded stretches between
// them and a piecewise time axis, all in minutes 0–1440 of the account zone. Pure, so the drawing
// and the drag logic can be checked without a browser.

import { recordTagList, type TimeRecord } from '../types'
import { instantToWallTimeMs, wallClockToInstant } from '@/core/time/timeZone'

export const DAY_MINUTES = 1440
export const MIN_GAP_MINUTES = 30
export const SNAP_MINUTES = 15
export const PX_PER_HOUR = 52
export const MIN_INTERVAL_PX = 30
export const FOLD_PX = 54
export const LONG_RECORD_MINUTES = 180
export const EARLY_FOLD_END = 360

export interface Segment {
  start: number
  end: number
}

export interface RecordBlock extends Segment {
  key: string
  record: TimeRecord
  /**
   * The first tag of the record's tag list, whole path included ("学习/英语"): the block is
   * coloured by it and names it. Time shares group by the first level instead.
   */
  mainTag: string | null
  /** The main tag when the content does not already show it as "#tag". */
  metaTag: string | null
}

export interface Fold extends Segment {
  kind: 'record' | 'gap'
  key: string
}

const MS_PER_MINUTE = 60000

function dayStartWallMs(date: string): number {
  const [y, m, d] = date.split('-').map(Number)
  return Date.UTC(y, m - 1, d)
}

/** The record clipped to the day as wall-clock minutes, or null when nothing of it lies on the day. */
export function daySegment(
  record: Pick<TimeRecord, 'start_time' | 'end_time'>,
  date: string,
  zone: string,
): Segment | null {
  const startMs = Date.parse(record.start_time)
  const endMs = Date.parse(record.end_time)
  if (!Number.isFinite(startMs) || !Number.isFinite(endMs) || endMs <= startMs) return null
  const dayStart = dayStartWallMs(date)
  const toMinute = (instant: number) => (instantToWallTimeMs(instant, zone) - dayStart) / MS_PER_MINUTE
  const start = Math.max(0, toMinute(startMs))
  const end = Math.min(DAY_MINUTES, toMinute(endMs))
  if (!Number.isFinite(start) || !Number.isFinite(end) || end <= start) return null
  return { start, end }
}

// A tag written in content runs until a blank or the next "#": anything else would continue it.
function endsTagName(next: string | undefined): boolean {
  return next === undefined || next === '#' || /\s/.test(next)
}

/** The tag to name beside a block's content, or null when the content already reads "#tag". */
export function metadataTag(content: string, tag: string | null): string | null {
  if (!tag) return null
  const written = `#${tag}`
  for (let at = content.indexOf(written); at !== -1; at = content.indexOf(written, at + 1)) {
    if (endsTagName(content[at + written.length])) return null
  }
  return tag
}

export function recordBlocks(records: readonly TimeRecord[], date: string, zone: string): RecordBlock[] {
  const blocks: RecordBlock[] = []
  for (const record of records) {
    const segment = daySegment(record, date, zone)
    if (!segment) continue
    const mainTag = recordTagList(record)[0] ?? null
    blocks.push({
      ...segment,
      record,
      key: `record-${record.id}-${segment.start}-${segment.end}`,
      mainTag,
      metaTag: metadataTag(record.content, mainTag),
    })
  }
  return blocks.sort((a, b) => a.start - b.start || a.end - b.end)
}

/**
 * Stretches of 30 minutes or more without records. `nowMinute` cuts them for today (null for a past
 * day, 0 for a future one, where nothing is left to fill in).
 */
export function dayGaps(segments: readonly Segment[], nowMinute: number | null = null): Segment[] {
  const sorted = [...segments].sort((a, b) => a.start - b.start)
  const raw: Segment[] = []
  let running = 0
  for (const s of sorted) {
    if (s.start - running >= MIN_GAP_MINUTES) raw.push({ start: running, end: s.start })
    running = Math.max(running, s.end)
  }
  if (DAY_MINUTES - running >= MIN_GAP_MINUTES) raw.push({ start: running, end: DAY_MINUTES })
  const limit = nowMinute ?? DAY_MINUTES
  return raw
    .map((g) => ({ start: g.start, end: Math.min(g.end, limit) }))
    .filter((g) => g.end - g.start >= MIN_GAP_MINUTES)
}

/** Short unrecorded pieces between records that are labelled but cannot be clicked. */
export function shortGaps(segments: readonly Segment[], nowMinute: number | null = null): Segment[] {
  const sorted = [...segments].sort((a, b) => a.start - b.start)
  const result: Segment[] = []
  const limit = nowMinute ?? DAY_MINUTES
  let running: number | null = null
  for (const s of sorted) {
    if (running !== null) {
      const end = Math.min(s.start, limit)
      if (end - running > 0 && end - running < MIN_GAP_MINUTES) result.push({ start: running, end })
    }
    running = running === null ? s.end : Math.max(running, s.end)
  }
  if (
    running !== null &&
    nowMinute !== null &&
    nowMinute > running &&
    nowMinute - running < MIN_GAP_MINUTES
  ) {
    result.push({ start: running, end: nowMinute })
  }
  return result
}

/** Long lone records and blank early hours, drawn at a fixed height until opened. */
export function dayFolds(blocks: readonly RecordBlock[], segments: readonly Segment[]): Fold[] {
  const folds: Fold[] = []
  for (const b of blocks) {
    if (b.end - b.start < LONG_RECORD_MINUTES) continue
    const same = segments.filter((s) => s.start === b.start && s.end === b.end).length
    const overlaps = segments.some(
      (s) => !(s.start === b.start && s.end === b.end) && s.start < b.end && s.end > b.start,
    )
    if (same === 1 && !overlaps) folds.push({ start: b.start, end: b.end, kind: 'record', key: b.key })
  }
  for (const g of dayGaps(segments)) {
    const end = Math.min(g.end, EARLY_FOLD_END)
    if (end - g.start > 60) folds.push({ start: g.start, end, kind: 'gap', key: `early-${g.start}-${end}` })
  }
  return folds.sort((a, b) => a.start - b.start)
}

/** Cuts gaps around folded early hours, keeping only pieces still long enough to fill in. */
export function cutAroundFolds(gaps: readonly Segment[], folds: readonly Fold[]): Segment[] {
  let pieces: Segment[] = [...gaps]
  for (const f of folds.filter((x) => x.kind === 'gap')) {
    pieces = pieces.flatMap((g) => {
      if (g.end <= f.start || g.start >= f.end) return [g]
      const out: Segment[] = []
      if (f.start - g.start > 0) out.push({ start: g.start, end: f.start })
      if (g.end - f.end > 0) out.push({ start: f.end, end: g.end })
      return out
    })
  }
  return pieces.filter((g) => g.end - g.start >= MIN_GAP_MINUTES)
}

export interface TimeAxis {
  boundaries: number[]
  offsets: number[]
  totalHeight: number
  order: 'asc' | 'desc'
  position(minute: number): number
  minuteAt(position: number): number
}

/** Piecewise linear axis: dense where records lie, folds at a fixed height, long blanks compressed. */
export function buildAxis(
  segments: readonly Segment[],
  folds: readonly Fold[],
  order: 'asc' | 'desc' = 'asc',
): TimeAxis {
  const strictlyInsideFold = (m: number) => folds.some((f) => m > f.start && m < f.end)
  const candidates = [0, DAY_MINUTES]
  for (const s of segments) candidates.push(s.start, s.end)
  for (const f of folds) candidates.push(f.start, f.end)
  const boundaries = [...new Set(candidates.filter((m) => !strictlyInsideFold(m)))].sort((a, b) => a - b)
  const offsets = [0]
  for (let i = 1; i < boundaries.length; i += 1) {
    const from = boundaries[i - 1]
    const to = boundaries[i]
    const isFold = folds.some((f) => f.start === from && f.end === to)
    const height = isFold ? FOLD_PX : Math.max(((to - from) * PX_PER_HOUR) / 60, MIN_INTERVAL_PX)
    offsets.push(offsets[i - 1] + height)
  }
  const totalHeight = offsets[offsets.length - 1]
  const ascPosition = (minute: number): number => {
    const m = Math.min(Math.max(minute, 0), DAY_MINUTES)
    let i = 1
    while (i < boundaries.length - 1 && boundaries[i] < m) i += 1
    const from = boundaries[i - 1]
    const to = boundaries[i]
    const fraction = to === from ? 0 : (m - from) / (to - from)
    return offsets[i - 1] + fraction * (offsets[i] - offsets[i - 1])
  }
  const ascMinute = (y: number): number => {
    const p = Math.min(Math.max(y, 0), totalHeight)
    let i = 1
    while (i < offsets.length - 1 && offsets[i] < p) i += 1
    const span = offsets[i] - offsets[i - 1]
    const fraction = span === 0 ? 0 : (p - offsets[i - 1]) / span
    return boundaries[i - 1] + fraction * (boundaries[i] - boundaries[i - 1])
  }
  return {
    boundaries,
    offsets,
    totalHeight,
    order,
    position: (minute) => (order === 'desc' ? totalHeight - ascPosition(minute) : ascPosition(minute)),
    minuteAt: (y) => ascMinute(order === 'desc' ? totalHeight - y : y),
  }
}

export function snapMinute(minute: number): number {
  return Math.min(DAY_MINUTES, Math.max(0, Math.round(minute / SNAP_MINUTES) * SNAP_MINUTES))
}

/** The range a drag from `pressed` to `current` chooses: ordered, snapped, at least 15 minutes. */
export function dragRange(pressed: number, current: number): Segment {
  const a = snapMinute(pressed)
  const b = snapMinute(current)
  if (a === b) {
    return a >= DAY_MINUTES
      ? { start: DAY_MINUTES - SNAP_MINUTES, end: DAY_MINUTES }
      : { start: a, end: a + SNAP_MINUTES }
  }
  return { start: Math.min(a, b), end: Math.max(a, b) }
}

/** A press released without dragging chooses 30 minutes from the snapped minute, cut at midnight. */
export function clickRange(pressed: number): Segment {
  const start = snapMinute(pressed)
  if (start >= DAY_MINUTES) return { start: DAY_MINUTES - SNAP_MINUTES, end: DAY_MINUTES }
  return { start, end: Math.min(DAY_MINUTES, start + MIN_GAP_MINUTES) }
}

export function overlapsAny(range: Segment, segments: readonly Segment[]): boolean {
  return segments.some((s) => s.start < range.end && s.end > range.start)
}

function pad2(n: number): string {
  return n < 10 ? `0${n}` : String(n)
}

/** HH:mm of a minute of the day; 1440 reads 24:00. */
export function minuteLabel(minute: number): string {
  const whole = Math.floor(minute)
  return `${pad2(Math.floor(whole / 60))}:${pad2(whole % 60)}`
}

/** The range as it leads a capture line: "HH:mm-HH:mm ", midnight at the end written 00:00. */
export function rangeText(range: Segment): string {
  const end = range.end >= DAY_MINUTES ? '00:00' : minuteLabel(range.end)
  return `${minuteLabel(range.start)}-${end} `
}

/** Instants of a chosen range in the zone (24:00 is 00:00 of the next day); throws when skipped. */
export function rangeInstants(range: Segment, date: string, zone: string): { start: number; end: number } {
  const wall = (minute: number) => {
    const ms = dayStartWallMs(date) + minute * MS_PER_MINUTE
    return new Date(ms).toISOString().slice(0, 16)
  }
  const start = Date.parse(wallClockToInstant(wall(range.start), zone))
  const end = Date.parse(wallClockToInstant(wall(range.end), zone))
  return { start, end }
}

/** The current minute of `date` in the zone, or null when `now` is not on that day. */
export function minuteOfDay(now: number, date: string, zone: string): number | null {
  const minute = (instantToWallTimeMs(now, zone) - dayStartWallMs(date)) / MS_PER_MINUTE
  if (!Number.isFinite(minute) || minute < 0 || minute >= DAY_MINUTES) return null
  return Math.floor(minute)
}

export type RangeRefusal = 'insideFold' | 'skipped' | 'conflict'

/**
 * Why a chosen range cannot be recorded, or null when it can: it reaches into a folded early
 * stretch, its wall clock does not exist in the zone, or it overlaps one of the day's records.
 */
export function rangeRefusal(
  range: Segment,
  earlyFolds: readonly Segment[],
  occupied: readonly Pick<TimeRecord, 'start_time' | 'end_time'>[],
  date: string,
  zone: string,
): RangeRefusal | null {
  if (overlapsAny(range, earlyFolds)) return 'insideFold'
  let instants: { start: number; end: number }
  try {
    instants = rangeInstants(range, date, zone)
  } catch {
    return 'skipped'
  }
  const hit = occupied.some(
    (r) => Date.parse(r.start_time) < instants.end && Date.parse(r.end_time) > instants.start,
  )
  return hit ? 'conflict' : null
}
