// The list view's periods, the years each one needs, and the statistics shown above the cards.

import { addDaysToDate } from '@/core/time/timeZone'
import { recordMainTag, recordTagList, type TimeRecord } from '../types'
import { dayNumberOf, localDayReader, recordInstants } from './heatmap'

export type ListPeriod =
  'today' | 'yesterday' | '3days' | 'week' | 'month' | 'lastMonth' | 'year' | 'lastYear' | 'all' | 'custom'

export const LIST_PERIODS: readonly Exclude<ListPeriod, 'custom'>[] = [
  'today',
  'yesterday',
  '3days',
  'week',
  'month',
  'lastMonth',
  'year',
  'lastYear',
  'all',
]

export interface DateSpan {
  from: string
  to: string
}

/** Monday of the week holding `date`. */
export function mondayOf(date: string): string {
  const weekday = new Date(`${date}T12:00:00Z`).getUTCDay()
  return addDaysToDate(date, -((weekday + 6) % 7))
}

function monthStart(date: string): string {
  return `${date.slice(0, 7)}-01`
}

/** The dates a period covers, both included. "all" has no lower bound. */
export function periodSpan(period: ListPeriod, today: string, custom: string | null = null): DateSpan {
  const year = Number(today.slice(0, 4))
  switch (period) {
    case 'today':
      return { from: today, to: today }
    case 'yesterday': {
      const day = addDaysToDate(today, -1)
      return { from: day, to: day }
    }
    case '3days':
      return { from: addDaysToDate(today, -2), to: today }
    case 'week':
      return { from: mondayOf(today), to: today }
    case 'month':
      return { from: monthStart(today), to: today }
    case 'lastMonth': {
      const last = addDaysToDate(monthStart(today), -1)
      return { from: monthStart(last), to: last }
    }
    case 'year':
      return { from: `${year}-01-01`, to: today }
    case 'lastYear':
      return { from: `${year - 1}-01-01`, to: `${year - 1}-12-31` }
    case 'all':
      return { from: '0000-01-01', to: '9999-12-31' }
    case 'custom':
      return { from: custom ?? today, to: custom ?? today }
  }
}

/** The calendar years a period reads from the store's year lists. */
export function periodYears(period: ListPeriod, today: string, custom: string | null = null): number[] {
  const year = Number(today.slice(0, 4))
  if (period === 'all') return [year, year - 1, year - 2]
  const span = periodSpan(period, today, custom)
  const years: number[] = []
  for (let y = Number(span.from.slice(0, 4)); y <= Number(span.to.slice(0, 4)); y += 1) years.push(y)
  return years
}

/** The period's records, newest first. */
export function recordsInSpan(records: readonly TimeRecord[], span: DateSpan, zone: string): TimeRecord[] {
  const dayOf = localDayReader(zone)
  const from = span.from <= '0000-12-31' ? -Infinity : dayNumberOf(span.from)
  const to = span.to >= '9999-01-01' ? Infinity : dayNumberOf(span.to)
  const inside: { record: TimeRecord; start: number }[] = []
  for (const record of records) {
    const { start } = recordInstants(record)
    const day = dayOf(start)
    if (day >= from && day <= to) inside.push({ record, start })
  }
  inside.sort((a, b) => b.start - a.start)
  return inside.map((entry) => entry.record)
}

const TAG_IN_TEXT = /[#＃][^\s#＃]+/g

/** The content as shown on a card: without its "#tag" words. */
export function contentWithoutTags(content: string): string {
  return content
    .replace(TAG_IN_TEXT, '')
    .replace(/\s{2,}/g, ' ')
    .trim()
}

export interface ListStatistics {
  count: number
  hours: number
  characters: number
  mainTag: string | null
  longestHours: number
  averageHours: number
  days: number
  dailyHours: number
}

const characterCounts = new WeakMap<object, number>()

/** Characters of a record's content without its tags, counted once per record object. */
function contentCharacters(record: TimeRecord): number {
  let count = characterCounts.get(record)
  if (count === undefined) {
    const text =
      record.content.includes('#') || record.content.includes('＃')
        ? contentWithoutTags(record.content)
        : record.content.trim()
    count = 0
    for (const _ of text) count += 1
    characterCounts.set(record, count)
  }
  return count
}

export function listStatistics(records: readonly TimeRecord[], zone: string): ListStatistics {
  const dayOf = localDayReader(zone)
  const minutesByTag = new Map<string, number>()
  const days = new Set<number>()
  let totalMs = 0
  let longest = 0
  let characters = 0
  for (const record of records) {
    const { start, end } = recordInstants(record)
    const length = Math.max(0, end - start) || 0
    totalMs += length
    longest = Math.max(longest, length)
    characters += contentCharacters(record)
    const day = dayOf(start)
    if (Number.isFinite(day)) days.add(day)
    const tag = recordMainTag(record)
    if (tag) minutesByTag.set(tag, (minutesByTag.get(tag) ?? 0) + length)
  }
  let mainTag: string | null = null
  let most = 0
  for (const [tag, ms] of minutesByTag) {
    if (ms > most) {
      most = ms
      mainTag = tag
    }
  }
  const hours = totalMs / 3_600_000
  return {
    count: records.length,
    hours,
    characters,
    mainTag,
    longestHours: longest / 3_600_000,
    averageHours: records.length ? hours / records.length : 0,
    days: days.size,
    dailyHours: days.size ? hours / days.size : 0,
  }
}

/** Up to `limit` entries and how many more there are. */
export function firstOf<T>(items: readonly T[], limit = 3): { shown: T[]; more: number } {
  return { shown: items.slice(0, limit), more: Math.max(0, items.length - limit) }
}

export function cardTags(record: TimeRecord): { shown: string[]; more: number } {
  return firstOf(recordTagList(record))
}
