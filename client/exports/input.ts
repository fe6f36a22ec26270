/** Builds an export input from what a view holds. */
import { instantToWallClock } from '@/core/time/timeZone'
import type { ExportInput, ExportRecord, ExportReview, ExportTheme } from './types'

/** The export time as the documents show it: "2026/5/11 08:00:00" on the account's clock. */
export function exportTimeText(zone: string, now = Date.now()): string {
  const wall = instantToWallClock(now, zone)
  if (!wall) return ''
  const [date, time] = wall.split('T')
  const [y, m, d] = date.split('-').map(Number)
  const seconds = String(Math.floor((now / 1000) % 60)).padStart(2, '0')
  return `${y}/${m}/${d} ${time}:${seconds}`
}

export function rangeText(from: string, to: string): string {
  return from === to ? from : `${from} ~ ${to}`
}

export interface InputParts {
  records?: readonly ExportRecord[]
  reviews?: readonly ExportReview[]
  themes?: Record<string, ExportTheme>
  dateRange: string
  zone: string
  documentKind?: 'imprint'
  now?: number
}

export function buildExportInput(parts: InputParts): ExportInput {
  const timeRecords = (parts.records ?? []).map((r) => ({
    id: r.id,
    start_time: r.start_time,
    end_time: r.end_time,
    content: r.content ?? '',
    tags: Array.isArray(r.tags) ? r.tags : [],
  }))
  const reviews = [...(parts.reviews ?? [])]
  return {
    timeRecords,
    reviews,
    themes: parts.themes ?? {},
    dateRange: parts.dateRange,
    exportTime: exportTimeText(parts.zone, parts.now),
    totalRecords: timeRecords.length,
    totalReviews: reviews.length,
    documentKind: parts.documentKind,
    timeZone: parts.zone,
  }
}
