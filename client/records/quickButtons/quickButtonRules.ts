// The rules of quick buttons without Vue: lengths, labels, affected days and editor checks.
import { addDaysToDate } from '@/core/time/timeZone'
import type { QuickButtonFields } from './api'

export const ICON_IDS = Array.from({ length: 23 }, (_, i) => `svg${String(i + 1).padStart(2, '0')}`)
export const NAME_MAX = 50
export const TAGS_MAX = 5
export const TAG_MAX = 60
export const DEFAULT_FIELDS: QuickButtonFields = {
  icon: '⚡',
  name: '',
  tags: [],
  startTime: '09:00',
  endTime: '10:00',
  useTimeRange: true,
  sortOrder: 0,
  rating: 0,
}

const HH_MM = /^([01]\d|2[0-3]):[0-5]\d$/

export function isClockText(text: string): boolean {
  return HH_MM.test(text)
}

function minutesOf(text: string): number {
  return Number(text.slice(0, 2)) * 60 + Number(text.slice(3, 5))
}

/** Minutes from start to end; an end before the start runs into the next day; equal is 0. */
export function rangeMinutes(start: string, end: string): number {
  const diff = minutesOf(end) - minutesOf(start)
  return diff < 0 ? diff + 1440 : diff
}

export function lengthText(minutes: number): string {
  const h = Math.floor(minutes / 60)
  const m = minutes % 60
  if (h > 0 && m > 0) return `${h}h${m}m`
  if (h > 0) return `${h}h`
  return `${m}m`
}

/** The days a click writes into: the day, and the next one when the range runs past midnight. */
export function affectedDates(date: string, start: string, end: string): string[] {
  return minutesOf(end) < minutesOf(start) ? [date, addDaysToDate(date, 1)] : [date]
}

export function usesRange(button: { useTimeRange?: boolean }): boolean {
  return button.useTimeRange !== false
}

/** The first two characters a person sees (grapheme clusters), for the compact bar. */
export function shortName(name: string): string {
  const Segmenter = (Intl as { Segmenter?: typeof Intl.Segmenter }).Segmenter
  if (!Segmenter) return Array.from(name).slice(0, 2).join('')
  return Array.from(new Segmenter(undefined, { granularity: 'grapheme' }).segment(name), (s) => s.segment)
    .slice(0, 2)
    .join('')
}

export type FieldProblem = 'name' | 'nameLength' | 'times' | 'tags'

/** What keeps the editor from saving, or null. */
export function fieldProblem(fields: QuickButtonFields): FieldProblem | null {
  const name = fields.name.trim()
  if (!name) return 'name'
  if (Array.from(name).length > NAME_MAX) return 'nameLength'
  if (usesRange(fields) && (!isClockText(fields.startTime) || !isClockText(fields.endTime))) return 'times'
  if (fields.tags.length > TAGS_MAX || fields.tags.some((tag) => Array.from(tag).length > TAG_MAX))
    return 'tags'
  return null
}
