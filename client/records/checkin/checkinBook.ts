// The daily check-in book of one user, kept in the browser: one entry per day, its statistics,
// and the queue of facts still to tell the service. Storage is passed in; nothing here renders.
// Anything unreadable found under the book's key is a storage error and is never overwritten.
import { addDaysToDate, instantToWallClock, todayInZone, wallClockToInstant } from '@/core/time/timeZone'

export type Meaning = 'wake' | 'checkin'

export interface CheckInEntry {
  day: string
  timezone: string
  meaning: Meaning
  eventAt: string
  wakeAt: string | null
  checkedAt: string
  updatedAt: string
  source: 'now' | 'backfill'
}

export interface CheckInBook {
  version: 1
  entries: CheckInEntry[]
  defaultMeaning: Meaning
}

export interface QueueItem {
  day: string
  timezone: string
  meaning: Meaning
}

export type CheckInError = 'storage' | 'invalid' | 'future' | 'clock' | 'duplicate' | 'changed'

export const QUEUE_MAX = 10_000
export const ZONE_MAX = 80

export const bookKey = (userId: number) => `qz-wake-preview-v1-${userId}`
export const queueKey = (userId: number) => `qz-checkin-pending-v1:${userId}`

const DAY = /^\d{4}-\d{2}-\d{2}$/
const ISO = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/

function isEntry(v: unknown): v is CheckInEntry {
  if (!v || typeof v !== 'object') return false
  const e = v as Record<string, unknown>
  return (
    typeof e.day === 'string' &&
    DAY.test(e.day) &&
    typeof e.timezone === 'string' &&
    (e.meaning === 'wake' || e.meaning === 'checkin') &&
    typeof e.eventAt === 'string' &&
    ISO.test(e.eventAt) &&
    (e.wakeAt === null || typeof e.wakeAt === 'string') &&
    typeof e.checkedAt === 'string' &&
    typeof e.updatedAt === 'string' &&
    (e.source === 'now' || e.source === 'backfill')
  )
}

/** The stored book; an empty one when nothing is stored; null when what is stored cannot be read. */
export function readBook(storage: Storage, userId: number): CheckInBook | null {
  let text: string | null
  try {
    text = storage.getItem(bookKey(userId))
  } catch {
    return null
  }
  if (text === null) return { version: 1, entries: [], defaultMeaning: 'wake' }
  try {
    const raw = JSON.parse(text) as Record<string, unknown>
    if (!raw || raw.version !== 1 || !Array.isArray(raw.entries) || !raw.entries.every(isEntry)) return null
    const meaning = raw.defaultMeaning === 'checkin' ? 'checkin' : 'wake'
    const days = new Set(raw.entries.map((e) => e.day))
    if (days.size !== raw.entries.length) return null
    return {
      version: 1,
      entries: [...raw.entries].sort((a, b) => a.day.localeCompare(b.day)),
      defaultMeaning: meaning,
    }
  } catch {
    return null
  }
}

export function entryOf(book: CheckInBook, day: string): CheckInEntry | null {
  return book.entries.find((e) => e.day === day) ?? null
}

export interface SaveRequest {
  day: string
  zone: string
  now: number
  /** A typed wall clock time (HH:mm) of the day; absent means "now". */
  time?: string
  meaning?: Meaning
  /** When editing the day's entry: the `updatedAt` the edit started from. */
  editing?: string
}

export type SaveResult =
  { ok: true; entry: CheckInEntry; book: CheckInBook } | { ok: false; error: CheckInError }

/** Saves a check-in for a day: checks, then writes the whole book back and queues the fact. */
export function saveCheckIn(storage: Storage, userId: number, request: SaveRequest): SaveResult {
  const book = readBook(storage, userId)
  if (!book) return { ok: false, error: 'storage' }
  const { day, zone, now } = request
  if (!DAY.test(day)) return { ok: false, error: 'invalid' }
  const today = todayInZone(zone, now)
  if (day > today) return { ok: false, error: 'future' }

  let eventMs: number
  if (request.time === undefined) {
    if (day !== today) return { ok: false, error: 'invalid' }
    eventMs = now
  } else {
    if (!/^([01]\d|2[0-3]):[0-5]\d$/.test(request.time)) return { ok: false, error: 'invalid' }
    const wall = `${day}T${request.time}`
    try {
      eventMs = Date.parse(wallClockToInstant(wall, zone))
    } catch {
      return { ok: false, error: 'invalid' }
    }
    // A time the zone skips or repeats does not come back as typed.
    if (instantToWallClock(eventMs, zone) !== wall) return { ok: false, error: 'invalid' }
    if (eventMs > now) return { ok: false, error: 'future' }
  }

  const existing = entryOf(book, day)
  if (existing) {
    if (request.editing === undefined) return { ok: false, error: 'duplicate' }
    if (request.editing !== existing.updatedAt) return { ok: false, error: 'changed' }
    if (now < Date.parse(existing.updatedAt)) return { ok: false, error: 'clock' }
  }

  const meaning = request.meaning ?? book.defaultMeaning
  const eventAt = new Date(eventMs).toISOString()
  const nowIso = new Date(now).toISOString()
  const entry: CheckInEntry = {
    day,
    timezone: zone,
    meaning,
    eventAt,
    wakeAt: meaning === 'wake' ? eventAt : null,
    checkedAt: existing?.checkedAt ?? nowIso,
    updatedAt: nowIso,
    source: request.time === undefined ? 'now' : 'backfill',
  }
  const next: CheckInBook = {
    version: 1,
    entries: [...book.entries.filter((e) => e.day !== day), entry].sort((a, b) => a.day.localeCompare(b.day)),
    defaultMeaning: meaning,
  }
  try {
    storage.setItem(bookKey(userId), JSON.stringify(next))
  } catch {
    return { ok: false, error: 'storage' }
  }
  enqueue(storage, userId, { day, timezone: zone.slice(0, ZONE_MAX), meaning })
  return { ok: true, entry, book: next }
}

export function readQueue(storage: Storage, userId: number): QueueItem[] {
  try {
    const raw: unknown = JSON.parse(storage.getItem(queueKey(userId)) ?? '[]')
    return Array.isArray(raw)
      ? raw.filter(
          (i): i is QueueItem =>
            !!i &&
            typeof i.day === 'string' &&
            typeof i.timezone === 'string' &&
            (i.meaning === 'wake' || i.meaning === 'checkin'),
        )
      : []
  } catch {
    return []
  }
}

export function writeQueue(storage: Storage, userId: number, items: QueueItem[]): void {
  try {
    if (items.length === 0) storage.removeItem(queueKey(userId))
    else storage.setItem(queueKey(userId), JSON.stringify(items.slice(-QUEUE_MAX)))
  } catch {
    // the facts are sent again from the book's next save
  }
}

/** One item per day: a new fact replaces the day's older one. */
export function enqueue(storage: Storage, userId: number, item: QueueItem): void {
  writeQueue(storage, userId, [...readQueue(storage, userId).filter((i) => i.day !== item.day), item])
}

/** The minute of the day (in `zone`) at which an entry checked in. */
export function minuteOf(entry: CheckInEntry, zone: string): number | null {
  const wall = instantToWallClock(entry.eventAt, zone)
  if (!wall) return null
  return Number(wall.slice(11, 13)) * 60 + Number(wall.slice(14, 16))
}

/** The canvas's marker for `day`: the entry's minute in the current zone, when it falls on that day. */
export function wakePointOf(book: CheckInBook | null, day: string, zone: string) {
  const entry = book ? entryOf(book, day) : null
  if (!entry) return null
  const wall = instantToWallClock(entry.eventAt, zone)
  if (!wall.startsWith(day)) return null
  const minute = minuteOf(entry, zone)
  return minute === null ? null : { date: day, zone, minute }
}

function entriesUpTo(book: CheckInBook, day: string, zone: string): CheckInEntry[] {
  return book.entries.filter((e) => e.timezone === zone && e.day <= day)
}

/**
 * The mean wake-up minute of the last `days` days up to `day`, as the mean direction of the times
 * on a 24-hour circle (so 23:50 and 00:10 average to 00:00); none when the times are too scattered.
 */
export function wakeAverage(book: CheckInBook, day: string, zone: string, days: number) {
  const from = addDaysToDate(day, -(days - 1))
  const minutes = entriesUpTo(book, day, zone)
    .filter((e) => e.day >= from && e.meaning === 'wake')
    .map((e) => minuteOf(e, zone))
    .filter((m): m is number => m !== null)
  if (minutes.length === 0) return { minute: null, count: 0 }
  let x = 0
  let y = 0
  for (const m of minutes) {
    const angle = (m / 1440) * 2 * Math.PI
    x += Math.cos(angle)
    y += Math.sin(angle)
  }
  if (Math.hypot(x, y) / minutes.length < 0.1) return { minute: null, count: minutes.length }
  const mean = (Math.atan2(y, x) / (2 * Math.PI)) * 1440
  return { minute: ((Math.round(mean) % 1440) + 1440) % 1440, count: minutes.length }
}

/** Consecutive days back from `day`, and all days, checked in within the current zone. */
export function streakAndTotal(book: CheckInBook, day: string, zone: string) {
  const days = new Set(entriesUpTo(book, day, zone).map((e) => e.day))
  let streak = 0
  for (let d = day; days.has(d); d = addDaysToDate(d, -1)) streak += 1
  return { streak, total: days.size }
}

export function minuteText(minute: number): string {
  return `${String(Math.floor(minute / 60)).padStart(2, '0')}:${String(minute % 60).padStart(2, '0')}`
}
