/** The linked-records dialog's groups, durations and tag colours. */
import { t } from '@/core/i18n'
import { addDaysToDate, instantToWallClock, parseTimestamp } from '@/core/time/timeZone'
import type { WireRecord } from '@/records/types'

export interface LinkedRecordRow {
  id: number
  start: string
  end: string
  minutes: number
  rating: number
  content: string
  tags: string[]
  images: string[]
}

export interface LinkedRecordGroup {
  day: string
  label: string
  minutes: number
  records: LinkedRecordRow[]
}

function timeMs(value: unknown): number {
  if (typeof value !== 'string' && typeof value !== 'number') return Number.NaN
  const parsed = typeof value === 'number' ? new Date(value) : parseTimestamp(value)
  return parsed ? parsed.getTime() : Number.NaN
}

export function formatMinutes(minutes: number): string {
  const rounded = Math.round(minutes)
  if (rounded < 60) return t('todoDetail.records.minutes', { m: rounded })
  const hours = Math.floor(rounded / 60)
  const rest = rounded % 60
  return rest
    ? t('todoDetail.records.hoursMinutes', { h: hours, m: rest })
    : t('todoDetail.records.hours', { h: hours })
}

export function groupLabel(day: string, today: string): string {
  const [year, month, date] = day.split('-').map(Number)
  if (day === today) return t('todoDetail.records.today', { month, day: date })
  if (day === addDaysToDate(today, -1)) return t('todoDetail.records.yesterday', { month, day: date })
  const weekday = new Date(Date.UTC(year, month - 1, date)).getUTCDay()
  return t('todoDetail.records.older', {
    year,
    month,
    day: date,
    weekday: t(`todoDetail.records.weekday${weekday}`),
  })
}

function recordTags(record: WireRecord): string[] {
  const hierarchical = (record.hierarchicalTags ?? [])
    .map((tag) => tag?.full)
    .filter((full): full is string => typeof full === 'string' && Boolean(full))
  if (hierarchical.length) return hierarchical
  return (record.tags ?? []).filter((tag): tag is string => typeof tag === 'string' && Boolean(tag))
}

/** Records newest first, grouped by their day in `zone`. Records without usable times are left out. */
export function linkedRecordGroups(
  records: readonly WireRecord[],
  zone: string,
  today: string,
): LinkedRecordGroup[] {
  const rows = records
    .map((record) => ({ record, start: timeMs(record.startTime), end: timeMs(record.endTime) }))
    .filter((entry) => !Number.isNaN(entry.start) && !Number.isNaN(entry.end))
    .sort((a, b) => b.start - a.start)
  const groups = new Map<string, LinkedRecordGroup>()
  for (const { record, start, end } of rows) {
    const startWall = instantToWallClock(start, zone)
    const day = startWall.slice(0, 10)
    let group = groups.get(day)
    if (!group) {
      group = { day, label: groupLabel(day, today), minutes: 0, records: [] }
      groups.set(day, group)
    }
    const minutes = Math.max(0, (end - start) / 60_000)
    group.minutes += minutes
    group.records.push({
      id: record.id ?? 0,
      start: startWall.slice(11, 16),
      end: instantToWallClock(end, zone).slice(11, 16),
      minutes,
      rating: typeof record.rating === 'number' ? record.rating : 0,
      content: record.content ?? '',
      tags: recordTags(record),
      images: (record.images ?? []).filter((image): image is string => typeof image === 'string'),
    })
  }
  return [...groups.values()]
}

const FALLBACK_COLOURS = ['#1f77b4', '#ff7f0e', '#2ca02c', '#d62728', '#9467bd', '#8c564b', '#e377c2']

/** The user's colour for the path or its first level, else one of seven by a hash of the first level. */
export function recordTagColour(tag: string, colours: Readonly<Record<string, string | undefined>>): string {
  const first = tag.split('/')[0]
  const own = colours[tag] || colours[first]
  if (own) return own
  let hash = 0
  for (let index = 0; index < first.length; index += 1) {
    hash = first.charCodeAt(index) + ((hash << 5) - hash)
    hash |= 0
  }
  return FALLBACK_COLOURS[Math.abs(hash) % FALLBACK_COLOURS.length]
}
