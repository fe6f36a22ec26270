/** The day's time records as the daily summary writer reads them. */
import { recordsApi } from '@/records/api'
import type { WireRecord } from '@/records/types'
import type { SummaryRecord } from './types'
import { refusalText } from '@/core/api/failureText'

export async function summaryRecordsOf(date: string): Promise<SummaryRecord[]> {
  const body = await recordsApi.getRecords({ startDate: date, endDate: date, limit: 100, page: 1 })
  if (!body.success || !Array.isArray(body.data?.records)) throw new Error(refusalText(body) || '')
  return body.data.records
    .filter((r) => typeof r.startTime === 'string' && typeof r.endTime === 'string')
    .map((r) => ({
      startTime: r.startTime as string,
      endTime: r.endTime as string,
      content: r.content ?? '',
      tags: r.tags ?? [],
      hierarchicalTags: r.hierarchicalTags ?? [],
    }))
}

/** One record of a day as the diary's record panels show it. */
export interface DayRecordRow {
  start: string
  end: string
  minutes: number
  content: string
  tags: string[]
}

function zoneDay(at: Date, zone: string): string {
  return new Intl.DateTimeFormat('en-CA', { timeZone: zone }).format(at)
}

function zoneClock(at: Date, zone: string): string {
  return new Intl.DateTimeFormat('en-GB', {
    timeZone: zone,
    hour: '2-digit',
    minute: '2-digit',
    hour12: false,
  })
    .format(at)
    .replace(/^24/, '00')
}

/** Full paths of hierarchical tags, then plain tags they do not already cover. */
export function recordTags(record: Pick<WireRecord, 'tags' | 'hierarchicalTags'>): string[] {
  const out: string[] = []
  for (const tag of record.hierarchicalTags ?? [])
    if (tag?.full && !out.includes(tag.full)) out.push(tag.full)
  for (const tag of record.tags ?? []) {
    if (!tag || out.some((path) => path === tag || path.split('/').includes(tag))) continue
    out.push(tag)
  }
  return out
}

/** The records that start on `date` in the account's zone, by start time (at most 100 read). */
export async function recordsOfDay(date: string, zone: string): Promise<DayRecordRow[]> {
  const body = await recordsApi.getRecords({ startDate: date, endDate: date, limit: 100, page: 1 })
  if (!body.success || !Array.isArray(body.data?.records)) throw new Error(refusalText(body) || '')
  return body.data.records
    .filter((r) => typeof r.startTime === 'string' && typeof r.endTime === 'string')
    .map((r) => ({ r, start: new Date(r.startTime as string), end: new Date(r.endTime as string) }))
    .filter(({ start }) => !Number.isNaN(start.getTime()) && zoneDay(start, zone) === date)
    .sort((a, b) => a.start.getTime() - b.start.getTime())
    .map(({ r, start, end }) => ({
      start: zoneClock(start, zone),
      end: zoneClock(end, zone),
      minutes: Math.max(0, Math.round((end.getTime() - start.getTime()) / 60_000)),
      content: (r.content ?? '')
        .replace(/#[^\s#]+/g, '')
        .replace(/\s+/g, ' ')
        .trim(),
      tags: recordTags(r),
    }))
}

/** Minutes recorded per calendar day of the account's zone, each record counted on its start day. */
export function recordedMinutesByDay(
  records: readonly { start_time: string; end_time: string }[],
  zone: string,
): Map<string, number> {
  const format = new Intl.DateTimeFormat('en-CA', { timeZone: zone })
  const out = new Map<string, number>()
  for (const r of records) {
    const start = Date.parse(r.start_time)
    const end = Date.parse(r.end_time)
    if (Number.isNaN(start) || Number.isNaN(end) || end <= start) continue
    const day = format.format(start)
    out.set(day, (out.get(day) ?? 0) + Math.round((end - start) / 60_000))
  }
  return out
}
