import { wallTimeMs, wallTimeToInstantMs } from '@/core/time/timeZone'
import { readCsv } from './csv'

/**
 * Time entries from other trackers' exports, each read by its own reader from the columns the
 * tracker's detailed export documents, plus a plain CSV and iCalendar events. Times without a zone
 * are wall clock in the zone the person picks (their account zone by default).
 */
export type ImportFormat = 'toggl' | 'clockify' | 'solidtime' | 'plain' | 'ics'

export interface ImportedEntry {
  /** 1-based line (CSV row or event number) in the file, for the preview. */
  line: number
  startMs: number
  endMs: number
  description: string
  tags: string[]
}

export interface ReadResult {
  format: ImportFormat
  entries: ImportedEntry[]
  /** Lines that could not be read, with the reason's key. */
  problems: { line: number; reason: 'badTime' | 'endBeforeStart' | 'allDay' }[]
}

export class UnknownFormatError extends Error {
  constructor() {
    super('unknown format')
    this.name = 'UnknownFormatError'
  }
}

const norm = (header: string) => header.trim().toLowerCase()

function columnsOf(header: string[]) {
  const map = new Map(header.map((name, index) => [norm(name), index]))
  return (row: string[], ...names: string[]) => {
    for (const name of names) {
      const index = map.get(name)
      if (index !== undefined) return (row[index] ?? '').trim()
    }
    return ''
  }
}

export function detectFormat(header: string[]): ImportFormat | null {
  const names = new Set(header.map(norm))
  const has = (...list: string[]) => list.every((name) => names.has(name))
  if (has('start date', 'start time', 'end date', 'end time')) {
    // Both trackers split day and time; one spells its duration columns "Duration (h)" and
    // "Duration (decimal)".
    return names.has('duration (h)') || names.has('duration (decimal)') ? 'clockify' : 'toggl'
  }
  if (has('start', 'end', 'description') && (names.has('duration') || names.has('project')))
    return 'solidtime'
  if (has('start', 'end')) return 'plain'
  return null
}

interface WallClock {
  year: number
  month: number
  day: number
  hour: number
  minute: number
  second: number
}

/** A day in one of the orders exports use; `dayFirst` settles 03/04 when a file uses that order. */
function readDay(text: string, dayFirst: boolean): Pick<WallClock, 'year' | 'month' | 'day'> | null {
  let m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(text)
  if (m) return { year: +m[1], month: +m[2], day: +m[3] }
  m = /^(\d{1,2})[/.](\d{1,2})[/.](\d{4})$/.exec(text)
  if (m) {
    const [a, b] = [+m[1], +m[2]]
    return dayFirst ? { year: +m[3], month: b, day: a } : { year: +m[3], month: a, day: b }
  }
  return null
}

function readClock(text: string): Pick<WallClock, 'hour' | 'minute' | 'second'> | null {
  const m = /^(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?$/.exec(text.trim())
  if (!m) return null
  let hour = +m[1]
  if (m[4]) {
    const pm = m[4].toLowerCase() === 'pm'
    if (hour < 1 || hour > 12) return null
    hour = (hour % 12) + (pm ? 12 : 0)
  }
  if (hour > 23 || +m[2] > 59 || +(m[3] ?? 0) > 59) return null
  return { hour, minute: +m[2], second: +(m[3] ?? 0) }
}

function instantOf(wall: WallClock, zone: string): number {
  const minute = wallTimeMs(wall.year, wall.month, wall.day, wall.hour, wall.minute)
  const instant = wallTimeToInstantMs(minute, zone)
  return Number.isNaN(instant) ? Number.NaN : instant + wall.second * 1000
}

/** "2027-01-04 09:30[:00]", "2027-01-04T09:30", or with a zone ("Z", "+08:00"). */
function readDateTime(text: string, zone: string): number {
  const trimmed = text.trim()
  if (/[zZ]$|[+-]\d{2}:?\d{2}$/.test(trimmed) && /\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}/.test(trimmed)) {
    return Date.parse(trimmed.replace(' ', 'T'))
  }
  const m = /^(\d{4}-\d{1,2}-\d{1,2})[T ](.+)$/.exec(trimmed)
  if (!m) return Number.NaN
  const day = readDay(m[1], false)
  const clock = readClock(m[2])
  return day && clock ? instantOf({ ...day, ...clock }, zone) : Number.NaN
}

const splitTags = (text: string) =>
  text
    .split(/[,，;]/)
    .map((tag) => tag.trim())
    .filter(Boolean)

function withProject(project: string, tags: string[]): string[] {
  return project && !tags.includes(project) ? [project, ...tags] : tags
}

function readCsvEntries(text: string, zone: string): ReadResult {
  const rows = readCsv(text)
  if (rows.length === 0) throw new UnknownFormatError()
  const [header, ...body] = rows
  const format = detectFormat(header)
  if (!format) throw new UnknownFormatError()
  const cell = columnsOf(header)
  const entries: ImportedEntry[] = []
  const problems: ReadResult['problems'] = []
  // A file that writes a day over 12 first puts the day first in every row.
  const dayFirst =
    format === 'clockify' && body.some((row) => Number(cell(row, 'start date').split(/[/.]/)[0]) > 12)
  body.forEach((row, index) => {
    const line = index + 2
    let startMs: number
    let endMs: number
    if (format === 'toggl' || format === 'clockify') {
      const at = (dayText: string, clockText: string) => {
        const day = readDay(dayText, dayFirst)
        const clock = readClock(clockText)
        return day && clock ? instantOf({ ...day, ...clock }, zone) : Number.NaN
      }
      startMs = at(cell(row, 'start date'), cell(row, 'start time'))
      endMs = at(cell(row, 'end date'), cell(row, 'end time'))
    } else {
      startMs = readDateTime(cell(row, 'start', 'start time', 'started at'), zone)
      endMs = readDateTime(cell(row, 'end', 'end time', 'stopped at'), zone)
    }
    if (Number.isNaN(startMs) || Number.isNaN(endMs)) return void problems.push({ line, reason: 'badTime' })
    if (endMs <= startMs) return void problems.push({ line, reason: 'endBeforeStart' })
    const description = cell(row, 'description', 'content', 'title', 'task')
    const tags = withProject(format === 'plain' ? '' : cell(row, 'project'), splitTags(cell(row, 'tags')))
    entries.push({ line, startMs, endMs, description, tags })
  })
  return { format, entries, problems }
}

// iCalendar: unfolded content lines, TEXT unescaped.
function unfold(text: string): string[] {
  return text.replace(/\r\n[ \t]|\n[ \t]/g, '').split(/\r?\n/)
}

function unescapeText(value: string): string {
  return value.replace(/\\([\\;,nN])/g, (_, c: string) => (c === 'n' || c === 'N' ? '\n' : c))
}

function readIcsTime(params: string, value: string, zone: string): number | 'allDay' {
  if (/VALUE=DATE(?!-)/i.test(params) || /^\d{8}$/.test(value)) return 'allDay'
  const m = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})(Z?)$/.exec(value)
  if (!m) return Number.NaN
  const wall = { year: +m[1], month: +m[2], day: +m[3], hour: +m[4], minute: +m[5], second: +m[6] }
  if (m[7] === 'Z') return Date.UTC(wall.year, wall.month - 1, wall.day, wall.hour, wall.minute, wall.second)
  const tzid = /TZID=([^;:]+)/i.exec(params)?.[1]?.replace(/^"|"$/g, '')
  let eventZone = zone
  if (tzid) {
    try {
      new Intl.DateTimeFormat('en', { timeZone: tzid })
      eventZone = tzid
    } catch {
      // An unknown zone name: the chosen zone stands in.
    }
  }
  return instantOf(wall, eventZone)
}

function readIcsEntries(text: string, zone: string): ReadResult {
  const lines = unfold(text)
  if (!lines.some((line) => line.trim().toUpperCase() === 'BEGIN:VCALENDAR')) throw new UnknownFormatError()
  const entries: ImportedEntry[] = []
  const problems: ReadResult['problems'] = []
  let event: Record<string, { params: string; value: string }[]> | null = null
  let number = 0
  for (const raw of lines) {
    const line = raw.trimEnd()
    if (/^BEGIN:VEVENT$/i.test(line)) {
      event = {}
      number += 1
      continue
    }
    if (/^END:VEVENT$/i.test(line) && event) {
      const first = (name: string) => event?.[name]?.[0]
      const start = first('DTSTART')
      const end = first('DTEND')
      const startMs = start ? readIcsTime(start.params, start.value, zone) : Number.NaN
      const endMs = end ? readIcsTime(end.params, end.value, zone) : Number.NaN
      if (startMs === 'allDay' || endMs === 'allDay') problems.push({ line: number, reason: 'allDay' })
      else if (Number.isNaN(startMs) || Number.isNaN(endMs))
        problems.push({ line: number, reason: 'badTime' })
      else if (endMs <= startMs) problems.push({ line: number, reason: 'endBeforeStart' })
      else {
        const tags = (event.CATEGORIES ?? []).flatMap((c) =>
          c.value
            .split(/(?<!\\),/)
            .map((tag) => unescapeText(tag).trim())
            .filter(Boolean),
        )
        entries.push({
          line: number,
          startMs,
          endMs,
          description: unescapeText(first('SUMMARY')?.value ?? ''),
          tags,
        })
      }
      event = null
      continue
    }
    if (!event) continue
    const colon = line.indexOf(':')
    if (colon < 0) continue
    const [name, ...params] = line.slice(0, colon).split(';')
    const key = name.toUpperCase()
    ;(event[key] ??= []).push({ params: params.join(';'), value: line.slice(colon + 1) })
  }
  return { format: 'ics', entries, problems }
}

/** Reads a file's text by its content: iCalendar when it is one, else a CSV layout by its header. */
export function readImportFile(text: string, zone: string): ReadResult {
  if (/^\s*BEGIN:VCALENDAR/i.test(text.replace(/^\ufeff/, ''))) return readIcsEntries(text, zone)
  return readCsvEntries(text, zone)
}
