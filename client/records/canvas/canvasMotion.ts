// Numbers behind the canvas's movement: how far the scroller moves while a drag is held near an
// edge, where a moved selection lands, and where the canvas opens. Pure, checked without a browser.

import { DAY_MINUTES, snapMinute, type Segment, type TimeAxis } from './dayLayout'

export const EDGE_ZONE_PX = 64
export const MAX_EDGE_STEP_PX = 16
/** How far above the latest point the canvas opens in "desc" order, so the point is not cut. */
export const LATEST_POINT_MARGIN_PX = 7
export const MIN_VISIBLE_PX = 260
export const MAX_VISIBLE_PX = 640
const VISIBLE_PADDING_PX = 20

/**
 * Scroll step for one animation frame with the pointer at `pointerY` over a scroller spanning
 * `top`–`bottom` on screen: a quarter of the distance into the edge zone, at most 16 px; negative
 * scrolls up. A pointer past the edge keeps scrolling at full speed.
 */
export function edgeScrollStep(pointerY: number, top: number, bottom: number): number {
  if (!(bottom > top)) return 0
  const intoTop = top + EDGE_ZONE_PX - pointerY
  if (intoTop > 0) return -Math.min(MAX_EDGE_STEP_PX, intoTop / 4)
  const intoBottom = pointerY - (bottom - EDGE_ZONE_PX)
  if (intoBottom > 0) return Math.min(MAX_EDGE_STEP_PX, intoBottom / 4)
  return 0
}

/**
 * An open selection dragged by `deltaMinutes`: same length, start on a 15-minute step, whole range
 * inside the day. A range longer than the day is left alone.
 */
export function movedRange(range: Segment, deltaMinutes: number): Segment {
  const length = range.end - range.start
  if (!(length > 0) || length > DAY_MINUTES || !Number.isFinite(deltaMinutes)) return range
  const start = Math.min(Math.max(snapMinute(range.start + deltaMinutes), 0), DAY_MINUTES - length)
  return { start, end: start + length }
}

/** The latest thing the day shows: the current minute (today), the check-in, the last record end. */
export function latestPoint(
  segments: readonly Segment[],
  nowMinute: number | null,
  wakeMinute: number | null,
): number | null {
  const points = segments.map((s) => s.end)
  if (nowMinute !== null) points.push(nowMinute)
  if (wakeMinute !== null) points.push(wakeMinute)
  return points.length === 0 ? null : Math.max(...points)
}

/** Height of the scrolling window: the axis from 00:00 to the latest point, plus a little air. */
export function visibleHeight(axis: TimeAxis, hasRecords: boolean, latest: number | null): number {
  if (!hasRecords || latest === null) return MIN_VISIBLE_PX
  const span = Math.abs(axis.position(latest) - axis.position(0))
  return Math.min(MAX_VISIBLE_PX, Math.max(MIN_VISIBLE_PX, span + VISIBLE_PADDING_PX))
}

/**
 * Where the canvas opens after the day or the order changed: at the top in "asc"; in "desc" with
 * the latest point just below the top edge, so the empty rest of the day above it is scrolled away.
 */
export function openingScrollTop(axis: TimeAxis, latest: number | null): number {
  if (axis.order === 'asc' || latest === null) return 0
  return Math.max(0, axis.position(latest) - LATEST_POINT_MARGIN_PX)
}

/** Top and height on the axis of a range, whichever way the axis runs. */
export function rangeExtent(axis: TimeAxis, range: Segment): { top: number; height: number } {
  const a = axis.position(range.start)
  const b = axis.position(range.end)
  return { top: Math.min(a, b), height: Math.abs(b - a) }
}
