/** Values the today tab derives from a day: activities, time per tag, times shown, memory echoes. */
import type { DayRecord } from './useDayContext'

const TAG_IN_TEXT = /#[^\s#]+(?:\/[^\s#]+)*/g

/** The records' texts without tags, distinct, at most four, each at most 48 characters. */
export function topActivities(records: readonly Pick<DayRecord, 'content'>[]): string[] {
  const out: string[] = []
  for (const record of records) {
    const lines = (record.content ?? '')
      .split(/\r?\n/)
      .map((line) => line.replace(TAG_IN_TEXT, '').replace(/\s+/g, ' ').trim())
      .filter(Boolean)
    let text = lines.join('\n').replace(/\s+/g, ' ').trim()
    if (!text) continue
    if ([...text].length > 48) text = `${[...text].slice(0, 48).join('')}…`
    if (!out.includes(text)) out.push(text)
    if (out.length === 4) break
  }
  return out
}

export function recordMinutes(record: Pick<DayRecord, 'startTime' | 'endTime'>): number {
  const start = typeof record.startTime === 'string' ? Date.parse(record.startTime) : NaN
  const end = typeof record.endTime === 'string' ? Date.parse(record.endTime) : NaN
  if (!Number.isFinite(start) || !Number.isFinite(end)) return 0
  return Math.max(0, Math.round((end - start) / 60_000))
}

export interface TagTime {
  tag: string
  minutes: number
}

/** Minutes per top-level tag, most first. */
export function timePerTag(
  records: readonly Pick<DayRecord, 'startTime' | 'endTime' | 'tags' | 'hierarchicalTags'>[],
  other: string,
): TagTime[] {
  const sums = new Map<string, number>()
  for (const record of records) {
    const first = record.hierarchicalTags?.[0]?.primary || record.tags?.[0] || other
    const tag = first.split('/')[0] || other
    sums.set(tag, (sums.get(tag) ?? 0) + recordMinutes(record))
  }
  return [...sums.entries()].map(([tag, minutes]) => ({ tag, minutes })).sort((a, b) => b.minutes - a.minutes)
}

export function zoneOfSettings(timezone: string | undefined): string {
  const zone = timezone || 'Asia/Shanghai'
  try {
    new Intl.DateTimeFormat('en', { timeZone: zone })
    return zone
  } catch {
    return 'UTC'
  }
}

export type TimeLabel =
  { kind: 'clock'; text: string } | { kind: 'other-day'; text: string } | { kind: 'invalid' }

/** An instant as the panel shows it: the clock on the panel's day, else the date and clock. */
export function timeLabel(instant: string, panelDate: string, zone: string, locale: string): TimeLabel {
  const at = new Date(instant)
  if (!instant || Number.isNaN(at.getTime())) return { kind: 'invalid' }
  const day = new Intl.DateTimeFormat('en-CA', { timeZone: zone }).format(at)
  const clock = new Intl.DateTimeFormat(locale, {
    timeZone: zone,
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
  }).format(at)
  return day === panelDate ? { kind: 'clock', text: clock } : { kind: 'other-day', text: `${day} ${clock}` }
}

export interface WrittenDay {
  date: string
  plainContent?: string
  content?: string
  excerpt?: string
}

export interface MemoryEcho {
  date: string
  yearsAgo: number
  title: string
  preview: string
}

function plainOf(day: WrittenDay): string {
  const text = day.plainContent || day.excerpt || (day.content ?? '').replace(/<[^>]*>/g, ' ')
  return text
    .replace(/&nbsp;/g, ' ')
    .replace(/\s+/g, ' ')
    .trim()
}

/** Entries of the same calendar day in earlier years, newest first, at most two. */
export function memoryEchoes(
  days: readonly WrittenDay[],
  selected: string,
  themeOf: (date: string) => string | undefined,
  fallbackTitle: string,
): MemoryEcho[] {
  const monthDay = selected.slice(4)
  const year = Number(selected.slice(0, 4))
  return days
    .filter((d) => d.date < selected && d.date.slice(4) === monthDay)
    .sort((a, b) => (a.date < b.date ? 1 : -1))
    .slice(0, 2)
    .map((d) => {
      const plain = plainOf(d)
      const theme = themeOf(d.date)?.trim()
      return {
        date: d.date,
        yearsAgo: Math.max(1, year - Number(d.date.slice(0, 4))),
        title: theme || [...plain].slice(0, 22).join('') || fallbackTitle,
        preview: [...plain].slice(0, 82).join(''),
      }
    })
}
