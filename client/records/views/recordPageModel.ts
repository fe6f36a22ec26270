// Small rules of the record page kept out of the component.

import type { LinkedTodo } from '../capture/useCapture'
import { addDaysToDate, dayBounds } from '@/core/time/timeZone'

export type PageLinkTodo = LinkedTodo

const LEADING_RANGE = /^\s*\d{1,2}:\d{2}\s*[-–—~～到至]\s*\d{1,2}:\d{2}\s*/

/** Writes a canvas range in front of the capture text, replacing a range already leading it. */
export function withLeadingRange(text: string, range: string): string {
  return range + text.replace(LEADING_RANGE, '')
}

/** The day-count window: the first day of the previous month to the last day of this one. */
export function monthWindow(today: string): { start: string; end: string } {
  const [y, m] = today.split('-').map(Number)
  const prev = new Date(Date.UTC(y, m - 2, 1))
  const last = new Date(Date.UTC(y, m, 0))
  return { start: prev.toISOString().slice(0, 10), end: last.toISOString().slice(0, 10) }
}

export interface Rect {
  top: number
  bottom: number
  left: number
}

export interface PanelPlacement {
  top: number
  left: number
  width: number
}

const EDGE = 12
const SPACE = 8

/**
 * Where the entry panel stands beside a chosen range: below it, or above when the room below is
 * too small and the room above is larger; always at least 12 px inside the viewport.
 */
export function entryPanelPlacement(
  selection: Rect,
  panelHeight: number,
  viewport: { width: number; height: number },
): PanelPlacement {
  const width = Math.max(0, Math.min(420, viewport.width - 2 * EDGE))
  const below = viewport.height - selection.bottom - EDGE
  const above = selection.top - EDGE
  let top =
    below < panelHeight + SPACE && above > below
      ? selection.top - SPACE - panelHeight
      : selection.bottom + SPACE
  top = Math.min(top, viewport.height - EDGE - panelHeight)
  top = Math.max(EDGE, top)
  let left = Math.min(selection.left, viewport.width - EDGE - width)
  left = Math.max(EDGE, left)
  return { top, left, width }
}

/** True when the text holds more than one non-blank line (a batch the canvas must not overwrite). */
export function holdsSeveralLines(text: string): boolean {
  return text.split('\n').filter((line) => line.trim() !== '').length > 1
}

/** True when the capture text is nothing but a leading range, so closing the panel may drop it. */
export function onlyRange(text: string): boolean {
  return text.replace(LEADING_RANGE, '').trim() === ''
}

const DATE = /^(\d{4})-(\d{2})-(\d{2})$/

/** A date from the address bar, accepted only when it names a real day. */
export function dateFromQuery(value: unknown): string | null {
  if (typeof value !== 'string') return null
  const match = DATE.exec(value)
  if (!match) return null
  const [, y, m, d] = match.map(Number)
  const probe = new Date(Date.UTC(y, m - 1, d))
  return probe.getUTCFullYear() === y && probe.getUTCMonth() === m - 1 && probe.getUTCDate() === d
    ? value
    : null
}

/** A positive record id from the address bar, else null. */
export function idFromQuery(value: unknown): number | null {
  if (typeof value !== 'string' || !/^\d+$/.test(value)) return null
  const id = Number(value)
  return Number.isSafeInteger(id) && id > 0 ? id : null
}

interface LinkCandidate {
  status: string
  completedAt?: string | null
}

/**
 * Todos a record may be linked to: the open ones, and those finished since midnight two days ago
 * (in the account zone), so yesterday's work can still be recorded against its todo.
 */
export function linkableTodos<T extends LinkCandidate>(
  todos: readonly T[],
  today: string,
  zone: string,
): T[] {
  const since = Date.parse(dayBounds(addDaysToDate(today, -2), zone).start)
  return todos.filter((todo) => {
    if (todo.status === 'pending' || todo.status === 'in-progress') return true
    if (todo.status !== 'completed' || !todo.completedAt) return false
    const done = Date.parse(todo.completedAt)
    return Number.isFinite(done) && done >= since
  })
}

/** A canvas range from the editor's time fields (HH:mm); an end of 00:00 is the day's end. */
export function rangeFromFields(start: string, end: string): { start: number; end: number } | null {
  const minutes = (value: string) => {
    const match = /^(\d{1,2}):(\d{2})$/.exec(value)
    if (!match) return null
    const h = Number(match[1])
    const m = Number(match[2])
    return h < 24 && m < 60 ? h * 60 + m : null
  }
  const s = minutes(start)
  const e = minutes(end)
  if (s === null || e === null) return null
  const stop = e === 0 ? 1440 : e
  return stop > s ? { start: s, end: stop } : null
}
