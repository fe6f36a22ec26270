/** The JSON form of an export. */
import { sanitizeHtml } from '@/core/html/sanitizeHtml'
import { instantToWallTimeMs, parseTimestamp } from '@/core/time/timeZone'
import type { ExportInput } from './types'

function localDate(text: string, zone: string): string {
  const wall = instantToWallTimeMs(parseTimestamp(text)?.getTime() ?? Number.NaN, zone)
  if (Number.isNaN(wall)) return ''
  const d = new Date(wall)
  return `${d.getUTCFullYear()}/${d.getUTCMonth() + 1}/${d.getUTCDate()}`
}

function minutesBetween(start: string, end: string): number {
  const a = parseTimestamp(start)?.getTime() ?? Number.NaN
  const b = parseTimestamp(end)?.getTime() ?? Number.NaN
  return Number.isNaN(a) || Number.isNaN(b) ? 0 : Math.max(0, Math.round((b - a) / 60_000))
}

export function toJson(input: ExportInput): string {
  return JSON.stringify(
    {
      exportInfo: {
        exportTime: input.exportTime,
        dateRange: input.dateRange,
        totalRecords: input.totalRecords,
        totalReviews: input.totalReviews,
      },
      timeRecords: input.timeRecords.map((r) => ({
        id: r.id,
        date: localDate(r.start_time, input.timeZone),
        startTime: r.start_time,
        endTime: r.end_time,
        content: r.content,
        tags: r.tags ?? [],
        duration: minutesBetween(r.start_time, r.end_time),
      })),
      reviews: input.reviews.map((r) => ({
        date: r.date,
        // The review's HTML leaves the application only sanitised, like in every other format.
        content: sanitizeHtml(r.content),
        plainContent: r.plainContent,
        wordCount: r.wordCount,
        createdAt: r.createdAt,
        updatedAt: r.updatedAt,
      })),
    },
    null,
    2,
  )
}
