// The search over all records: its periods, the client-side text filter, the summary of the matches
// and the marked content of a result.

import { addDaysToDate } from '@/core/time/timeZone'
import { recordMainTag, recordTagList, type TimeRecord } from '../types'
import { localDateReader } from './heatmap'
import { mondayOf, type DateSpan } from './listModel'

export type SearchPeriod = 'today' | '3days' | 'week' | 'month' | 'year' | 'lastYear' | 'all' | 'custom'
export const SEARCH_PERIODS: readonly Exclude<SearchPeriod, 'custom'>[] = [
  'today',
  '3days',
  'week',
  'month',
  'year',
  'lastYear',
  'all',
]
export const SEARCH_LIMIT = 2000
export const EARLIEST_SEARCH_DATE = '2020-01-01'

export function searchSpan(period: SearchPeriod, today: string, custom?: DateSpan): DateSpan {
  const year = Number(today.slice(0, 4))
  switch (period) {
    case 'today':
      return { from: today, to: today }
    case '3days':
      return { from: addDaysToDate(today, -2), to: today }
    case 'week':
      return { from: mondayOf(today), to: today }
    case 'month':
      return { from: `${today.slice(0, 7)}-01`, to: today }
    case 'year':
      return { from: `${year}-01-01`, to: today }
    case 'lastYear':
      return { from: `${year - 1}-01-01`, to: `${year - 1}-12-31` }
    case 'all':
      return { from: EARLIEST_SEARCH_DATE, to: today }
    case 'custom': {
      const from = custom?.from || today
      const to = custom?.to || from
      return from <= to ? { from, to } : { from: to, to: from }
    }
  }
}

/** Records whose content or tag list holds the text, ignoring case. */
export function filterByText(records: readonly TimeRecord[], text: string): TimeRecord[] {
  const needle = text.trim().toLowerCase()
  if (!needle) return [...records]
  return records.filter(
    (record) =>
      record.content.toLowerCase().includes(needle) ||
      recordTagList(record).some((tag) => tag.toLowerCase().includes(needle)),
  )
}

export interface DayBar {
  date: string
  minutes: number
  /** Relative to the longest day, 0–1. */
  share: number
}

export interface TagBar {
  tag: string
  minutes: number
  share: number
}

export interface SearchSummary {
  minutes: number
  days: number
  dayBars: DayBar[]
  tagBars: TagBar[]
}

const TAG_BAR_LIMIT = 8

export function summariseMatches(records: readonly TimeRecord[], zone: string): SearchSummary {
  const dateOf = localDateReader(zone)
  const byDay = new Map<string, number>()
  const byTag = new Map<string, number>()
  let minutes = 0
  for (const record of records) {
    const start = Date.parse(record.start_time)
    const length = Math.max(0, (Date.parse(record.end_time) - start) / 60000) || 0
    minutes += length
    const date = dateOf(start)
    if (date) byDay.set(date, (byDay.get(date) ?? 0) + length)
    const tag = recordMainTag(record)
    if (tag) byTag.set(tag, (byTag.get(tag) ?? 0) + length)
  }
  const longestDay = Math.max(0, ...byDay.values())
  const dayBars = [...byDay]
    .sort((a, b) => (a[0] < b[0] ? 1 : -1))
    .map(([date, value]) => ({ date, minutes: value, share: longestDay ? value / longestDay : 0 }))
  const tags = [...byTag].sort((a, b) => b[1] - a[1]).slice(0, TAG_BAR_LIMIT)
  const longestTag = tags[0]?.[1] ?? 0
  const tagBars = tags.map(([tag, value]) => ({
    tag,
    minutes: value,
    share: longestTag ? value / longestTag : 0,
  }))
  return { minutes, days: byDay.size, dayBars, tagBars }
}

/** "2h 5m", or "45m" under an hour. */
export function hoursMinutes(minutes: number): string {
  const whole = Math.round(minutes)
  const h = Math.floor(whole / 60)
  const m = whole % 60
  return h > 0 ? `${h}h ${m}m` : `${m}m`
}

function escapeHtml(text: string): string {
  return text.replace(
    /[&<>"']/g,
    (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c] as string,
  )
}

/** The content, HTML-escaped, with every case-insensitive occurrence of the text marked. */
export function markedContent(content: string, text: string): string {
  const needle = text.trim().toLowerCase()
  if (!needle) return escapeHtml(content)
  // Matched on the plain text and escaped piece by piece, so a match never cuts an entity.
  const lower = content.toLowerCase()
  let html = ''
  let from = 0
  for (let at = lower.indexOf(needle); at >= 0; at = lower.indexOf(needle, at + needle.length)) {
    html += `${escapeHtml(content.slice(from, at))}<mark>${escapeHtml(content.slice(at, at + needle.length))}</mark>`
    from = at + needle.length
  }
  return html + escapeHtml(content.slice(from))
}
