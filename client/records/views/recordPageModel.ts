// Small rules of the record page kept out of the component.

import type { LinkedTodo } from '../capture/useCapture'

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
