// The in-progress record: a start and an activity kept in the user's settings until the user ends
// it (then it becomes one or two real records) or discards it. Pure rules, no store and no Vue.

import { generateTags } from '@/tags/tagRules'
import { parseMultipleRecords } from '../timeParser'
import { cleanContent, formatTime } from '../timeParserPreview'
import { calendarDateOfWallTime, instantToWallTimeMs, todayInZone } from '@/core/time/timeZone'
import type { TimeRecordDraft } from '../types'

export const MINUTE_MS = 60_000
export const OPEN_RECORD_LIMIT_MS = 24 * 60 * MINUTE_MS

/** The setting `openRecord` as stored on the service. */
export interface OpenRecord {
  content: string
  /** ISO instant. */
  startTime: string
  /** ISO instant. */
  createdAt: string
}

/** The open record in the settings, or null when there is none or it cannot be read. */
export function readOpenRecord(settings: unknown): OpenRecord | null {
  const value = (settings as { openRecord?: unknown } | null | undefined)?.openRecord
  if (!value || typeof value !== 'object') return null
  const { content, startTime, createdAt } = value as Record<string, unknown>
  if (typeof content !== 'string' || content.trim() === '') return null
  if (typeof startTime !== 'string' || Number.isNaN(Date.parse(startTime))) return null
  return {
    content,
    startTime,
    createdAt: typeof createdAt === 'string' ? createdAt : startTime,
  }
}

export type EndRefusal = 'tooShort' | 'tooLong'

/** Why the record cannot end at `endMs`, or null when it can. */
export function endRefusal(record: OpenRecord, endMs: number): EndRefusal | null {
  const length = endMs - Date.parse(record.startTime)
  if (!(length >= MINUTE_MS)) return 'tooShort'
  if (length > OPEN_RECORD_LIMIT_MS) return 'tooLong'
  return null
}

export function isOverdue(record: OpenRecord, nowMs: number): boolean {
  return nowMs - Date.parse(record.startTime) > OPEN_RECORD_LIMIT_MS
}

/**
 * The line the finished record is read from, and the day it is read on: the start's own date, so
 * that an end after midnight falls on the next day and the span is split there.
 */
export function endLine(record: OpenRecord, endMs: number, zone: string): { line: string; date: string } {
  const startMs = Date.parse(record.startTime)
  return {
    line: `${formatTime(startMs, zone)}-${formatTime(endMs, zone)} ${record.content}`,
    date: todayInZone(zone, startMs),
  }
}

/** The records that ending at `endMs` saves: one, or two when the span passes midnight. */
export function recordsForEnd(
  record: OpenRecord,
  endMs: number,
  zone: string,
  library: readonly string[],
  now: Date = new Date(),
): TimeRecordDraft[] {
  const { line, date } = endLine(record, endMs, zone)
  const tags = generateTags(record.content, library)
  return parseMultipleRecords(line, date, { timeZone: zone, now })
    .filter((result) => result.isValid && result.startTime && result.endTime)
    .map((result) => ({
      start_time: (result.startTime as Date).toISOString(),
      end_time: (result.endTime as Date).toISOString(),
      content: cleanContent(result.content),
      tags: tags.tags,
      hierarchicalTags: tags.hierarchicalTags,
      original_text: line,
      images: [],
      rating: 0,
      created_at: now.toISOString(),
    }))
}

/** How the card names the start: the clock time today, else the month, day and clock time. */
export type StartLabel =
  { today: true; time: string } | { today: false; month: number; day: number; time: string }

export function startLabel(record: OpenRecord, nowMs: number, zone: string): StartLabel {
  const startMs = Date.parse(record.startTime)
  const time = formatTime(startMs, zone)
  if (todayInZone(zone, startMs) === todayInZone(zone, nowMs)) return { today: true, time }
  const date = calendarDateOfWallTime(instantToWallTimeMs(startMs, zone))
  return { today: false, month: date.month, day: date.day, time }
}

/** Whole hours and minutes since the start (never negative). */
export function elapsedParts(record: OpenRecord, nowMs: number): { hours: number; minutes: number } {
  const total = Math.max(0, Math.floor((nowMs - Date.parse(record.startTime)) / MINUTE_MS))
  return { hours: Math.floor(total / 60), minutes: total % 60 }
}
