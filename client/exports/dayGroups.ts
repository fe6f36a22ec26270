/**
 * Day groups of an export: each record piece on the account's calendar day it lies on (a record
 * past midnight is split there), each review on its date; newest day first.
 */
import { instantToWallTimeMs, parseTimestamp } from '@/core/time/timeZone'
import type { ExportInput, ExportRecord, ExportReview, ExportTheme } from './types'

const DAY_MS = 86_400_000
const MINUTE_MS = 60_000

export interface RecordPiece {
  record: ExportRecord
  /** Wall times (ms on the account's clock). */
  startWall: number
  endWall: number
  /** "HH:MM"; an end at the following midnight reads "24:00". */
  startText: string
  endText: string
  minutes: number
}

export interface DayGroup {
  /** "2026/5/3" */
  key: string
  /** "2026-05-03" */
  isoDate: string
  year: number
  month: number
  day: number
  pieces: RecordPiece[]
  review: ExportReview | null
  theme: ExportTheme | null
  /** Sum of the pieces' minutes. */
  totalMinutes: number
}

export const LEVEL_NAMES: Record<number, string> = { 1: '重大', 2: '纪念', 3: '有意义' }
export const LEVEL_CLASSES: Record<number, string> = { 1: 'major', 2: 'memorial', 3: 'meaningful' }

export function levelName(level: number | undefined): string {
  return LEVEL_NAMES[level ?? 0] ?? '普通'
}

export function levelOf(group: DayGroup): number {
  const level = group.theme?.level ?? 0
  return LEVEL_NAMES[level] ? level : 0
}

function two(n: number): string {
  return String(n).padStart(2, '0')
}

function wallParts(wall: number): { year: number; month: number; day: number } {
  const d = new Date(wall)
  return { year: d.getUTCFullYear(), month: d.getUTCMonth() + 1, day: d.getUTCDate() }
}

function clockText(wall: number, dayStart: number): string {
  if (wall - dayStart >= DAY_MS) return '24:00'
  const d = new Date(wall)
  return `${two(d.getUTCHours())}:${two(d.getUTCMinutes())}`
}

function instantMs(text: string): number {
  return parseTimestamp(text)?.getTime() ?? Number.NaN
}

/** The pieces of one record, one per calendar day it touches. Unreadable times give none. */
export function recordPieces(record: ExportRecord, zone: string): RecordPiece[] {
  const start = instantToWallTimeMs(instantMs(record.start_time), zone)
  const endRaw = instantToWallTimeMs(instantMs(record.end_time), zone)
  if (Number.isNaN(start)) return []
  // A record that ends before it starts (or has no end) is shown as a moment.
  const end = Number.isNaN(endRaw) || endRaw < start ? start : endRaw
  const pieces: RecordPiece[] = []
  let from = start
  // Bounded: a record of more than a year is cut at a year of days.
  for (let guard = 0; guard < 400; guard += 1) {
    const dayStart = Math.floor(from / DAY_MS) * DAY_MS
    const to = Math.min(end, dayStart + DAY_MS)
    pieces.push({
      record,
      startWall: from,
      endWall: to,
      startText: clockText(from, dayStart),
      endText: clockText(to, dayStart),
      minutes: Math.max(0, Math.round((to - from) / MINUTE_MS)),
    })
    if (to >= end) break
    from = to
  }
  return pieces
}

export function dayKey(year: number, month: number, day: number): string {
  return `${year}/${month}/${day}`
}

export function isoOf(year: number, month: number, day: number): string {
  return `${String(year).padStart(4, '0')}-${two(month)}-${two(day)}`
}

function reviewDay(review: ExportReview, zone: string): { year: number; month: number; day: number } | null {
  const text = review.date.trim()
  if (text.includes('T')) {
    const wall = instantToWallTimeMs(instantMs(text), zone)
    return Number.isNaN(wall) ? null : wallParts(wall)
  }
  const match = /^(\d{4})-(\d{1,2})-(\d{1,2})/.exec(text) ?? /^(\d{4})\/(\d{1,2})\/(\d{1,2})/.exec(text)
  if (!match) return null
  return { year: Number(match[1]), month: Number(match[2]), day: Number(match[3]) }
}

export function themeFor(themes: ExportInput['themes'], key: string, iso: string): ExportTheme | null {
  const found = themes[key] ?? themes[iso]
  return found && typeof found.theme === 'string' && found.theme.trim() ? found : null
}

export function buildDayGroups(input: ExportInput): DayGroup[] {
  const groups = new Map<string, DayGroup>()
  const groupOf = (parts: { year: number; month: number; day: number }): DayGroup => {
    const key = dayKey(parts.year, parts.month, parts.day)
    let group = groups.get(key)
    if (!group) {
      const isoDate = isoOf(parts.year, parts.month, parts.day)
      group = {
        key,
        isoDate,
        ...parts,
        pieces: [],
        review: null,
        theme: themeFor(input.themes, key, isoDate),
        totalMinutes: 0,
      }
      groups.set(key, group)
    }
    return group
  }
  for (const record of input.timeRecords) {
    for (const piece of recordPieces(record, input.timeZone)) {
      const group = groupOf(wallParts(piece.startWall))
      group.pieces.push(piece)
      group.totalMinutes += piece.minutes
    }
  }
  for (const review of input.reviews) {
    const parts = reviewDay(review, input.timeZone)
    if (!parts) continue
    const group = groupOf(parts)
    // At most one review a day: the later-updated one wins.
    if (!group.review || review.updatedAt > group.review.updatedAt) group.review = review
  }
  return [...groups.values()].sort((a, b) => b.isoDate.localeCompare(a.isoDate))
}

export function groupTitle(group: DayGroup): string {
  return group.theme ? `${group.theme.theme}（${group.key}）` : group.key
}

export function groupSubtitle(group: DayGroup): string | null {
  return group.theme ? `${group.theme.theme} · ${levelName(group.theme.level)}` : null
}

/** The document title: one group → its theme, else its key with " 时间记录与复盘". */
export function documentTitle(groups: DayGroup[]): string {
  if (groups.length === 1) {
    const [only] = groups
    return only.theme ? only.theme.theme : `${only.key} 时间记录与复盘`
  }
  return '时间记录与复盘报告'
}

export function hoursAndMinutes(total: number): { hours: number; minutes: number } {
  return { hours: Math.floor(total / 60), minutes: total % 60 }
}

export function escapeHtml(text: unknown): string {
  return String(text ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;')
}

const WEEKDAYS = ['日', '一', '二', '三', '四', '五', '六']

export function weekdayName(group: Pick<DayGroup, 'year' | 'month' | 'day'>): string {
  return '星期' + WEEKDAYS[new Date(Date.UTC(group.year, group.month - 1, group.day)).getUTCDay()]
}

/** "2026年5月3日 星期日" */
export function longDate(group: Pick<DayGroup, 'year' | 'month' | 'day'>): string {
  return `${group.year}年${group.month}月${group.day}日 ${weekdayName(group)}`
}

/** "2026/05/03" */
export function slashDate(group: Pick<DayGroup, 'isoDate'>): string {
  return group.isoDate.replace(/-/g, '/')
}

/** The minutes of a timeline: "1 小时 5 分钟" from an hour on, else "45 分钟". */
export function durationText(total: number): string {
  const { hours, minutes } = hoursAndMinutes(total)
  return total >= 60 ? `${hours} 小时 ${minutes} 分钟` : `${total} 分钟`
}
