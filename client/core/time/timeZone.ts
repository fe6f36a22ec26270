// Account time zone and wall-clock arithmetic for record times.
//
// Two representations are used throughout:
// - an instant: milliseconds since the epoch (or a Date / UTC ISO string at the edges);
// - a wall time: the calendar fields of a clock in some zone, held as the milliseconds they
//   would be if that clock were UTC. Plain arithmetic on wall times is calendar arithmetic.

export const FALLBACK_TIME_ZONE = 'Asia/Shanghai'
export const MIN_SUPPORTED_YEAR = 1900
export const MAX_SUPPORTED_YEAR = 9998

const MINUTE_MS = 60_000
const DAY_MS = 86_400_000
// The range of a Date; Intl refuses to format beyond it.
const LATEST_INSTANT_MS = 8.64e15

export const TIME_ZONE_MESSAGES = {
  invalidTime: '请选择有效时间',
  skippedTime: '该时间在当前时区不存在，请选择其他时间',
  invalidYear: '无效年份',
  invalidMonth: '无效月份',
} as const

export type TimeZoneErrorCode = keyof typeof TIME_ZONE_MESSAGES

export class TimeZoneError extends Error {
  readonly code: TimeZoneErrorCode

  constructor(code: TimeZoneErrorCode) {
    super(TIME_ZONE_MESSAGES[code])
    this.name = 'TimeZoneError'
    this.code = code
  }
}

export interface CalendarDate {
  year: number
  month: number
  day: number
}

export interface InstantBounds {
  start: string
  end: string
}

/** The parts of a user record that decide the account zone. */
export interface TimeZoneUser {
  timezone?: unknown
  settings?: { timezone?: unknown } | null
}

// ---------------------------------------------------------------------------
// Zone names

const zoneValidity = new Map<string, boolean>()
let lastValidZone = ''

export function isValidTimeZone(value: unknown): value is string {
  if (value === lastValidZone && value !== '') return true
  if (typeof value !== 'string' || value.trim() === '' || value === 'auto') return false
  let known = zoneValidity.get(value)
  if (known === undefined) {
    try {
      new Intl.DateTimeFormat('en-US', { timeZone: value })
      known = true
    } catch {
      known = false
    }
    zoneValidity.set(value, known)
  }
  if (known) lastValidZone = value
  return known
}

export function systemTimeZone(): string | null {
  try {
    const zone = Intl.DateTimeFormat().resolvedOptions().timeZone
    return isValidTimeZone(zone) ? zone : null
  } catch {
    return null
  }
}

/**
 * The zone every record view works in: the user's `settings.timezone`, else the account's own
 * `timezone`, else the system zone, else Asia/Shanghai.
 */
export function resolveAccountTimeZone(
  user: TimeZoneUser | null | undefined,
  systemZone: string | null = systemTimeZone(),
): string {
  for (const candidate of [user?.settings?.timezone, user?.timezone]) {
    if (isValidTimeZone(candidate)) return candidate
  }
  return isValidTimeZone(systemZone) ? systemZone : FALLBACK_TIME_ZONE
}

// ---------------------------------------------------------------------------
// Calendar helpers (no zone involved)

// Proleptic Gregorian day numbers (days since 1970-01-01), by Howard Hinnant's algorithms. Plain
// arithmetic is an order of magnitude cheaper than Date objects, and the parser does this per line.
function daysFromCivil(year: number, month: number, day: number): number {
  const y = month <= 2 ? year - 1 : year
  const era = Math.floor(y / 400)
  const yearOfEra = y - era * 400
  const dayOfYear = Math.floor((153 * ((month + 9) % 12) + 2) / 5) + day - 1
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear
  return era * 146097 + dayOfEra - 719468
}

function civilFromDays(days: number): CalendarDate {
  const z = days + 719468
  const era = Math.floor(z / 146097)
  const dayOfEra = z - era * 146097
  const yearOfEra = Math.floor(
    (dayOfEra - Math.floor(dayOfEra / 1460) + Math.floor(dayOfEra / 36524) - Math.floor(dayOfEra / 146096)) /
      365,
  )
  const dayOfYear = dayOfEra - (365 * yearOfEra + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100))
  const shiftedMonth = Math.floor((5 * dayOfYear + 2) / 153)
  const day = dayOfYear - Math.floor((153 * shiftedMonth + 2) / 5) + 1
  const month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9
  return { year: yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day }
}

/**
 * Milliseconds of a wall time. Fields beyond their range carry over as in Date.UTC, but years
 * 0–99 are not moved to the 1900s.
 */
export function wallTimeMs(
  year: number,
  month: number,
  day: number,
  hour = 0,
  minute = 0,
  second = 0,
): number {
  const carriedYears = Math.floor((month - 1) / 12)
  const days = daysFromCivil(year + carriedYears, month - carriedYears * 12, 1) + day - 1
  return ((days * 24 + hour) * 60 + minute) * MINUTE_MS + second * 1000
}

export function daysInMonth(year: number, month: number): number {
  return (wallTimeMs(year, month + 1, 1) - wallTimeMs(year, month, 1)) / DAY_MS
}

export function isExistingDate(year: number, month: number, day: number): boolean {
  return (
    Number.isInteger(year) &&
    Number.isInteger(month) &&
    Number.isInteger(day) &&
    month >= 1 &&
    month <= 12 &&
    day >= 1 &&
    day <= daysInMonth(year, month)
  )
}

/** Whether a date lies in the years record times may use. */
export function isSupportedDate(date: CalendarDate): boolean {
  return date.year >= MIN_SUPPORTED_YEAR && date.year <= MAX_SUPPORTED_YEAR
}

const DATE_PATTERN = /^(\d{4})-(\d{2})-(\d{2})$/

/** Reads "YYYY-MM-DD"; null when the text is not an existing date. */
export function parseCalendarDate(text: string): CalendarDate | null {
  const match = DATE_PATTERN.exec(text)
  if (!match) return null
  const year = Number(match[1])
  const month = Number(match[2])
  const day = Number(match[3])
  return isExistingDate(year, month, day) ? { year, month, day } : null
}

function pad2(value: number): string {
  return value < 10 ? `0${value}` : String(value)
}

function pad4(value: number): string {
  return String(value).padStart(4, '0')
}

export function formatCalendarDate(date: CalendarDate): string {
  return `${pad4(date.year)}-${pad2(date.month)}-${pad2(date.day)}`
}

export function calendarDateOfWallTime(wallMs: number): CalendarDate {
  return civilFromDays(Math.floor(wallMs / DAY_MS))
}

/** "YYYY-MM-DDTHH:mm" of a wall time. */
export function formatWallTime(wallMs: number): string {
  const date = new Date(wallMs)
  return (
    `${formatCalendarDate(calendarDateOfWallTime(wallMs))}T` +
    `${pad2(date.getUTCHours())}:${pad2(date.getUTCMinutes())}`
  )
}

/** Moves a date string by whole days; stepping at 12:00 UTC keeps every zone on the same date. */
export function addDaysToDate(date: string, days: number): string {
  const parsed = parseCalendarDate(date)
  if (!parsed || !Number.isInteger(days)) throw new TimeZoneError('invalidTime')
  const noon = wallTimeMs(parsed.year, parsed.month, parsed.day, 12) + days * DAY_MS
  return formatCalendarDate(calendarDateOfWallTime(noon))
}

/** A minute of the day as a date and HH:mm; 1440 and beyond carry into the following dates. */
export function dateTimeAtMinute(date: string, minutes: number): { date: string; time: string } {
  if (!Number.isInteger(minutes) || minutes < 0) throw new TimeZoneError('invalidTime')
  const carriedDays = Math.floor(minutes / 1440)
  const minuteOfDay = minutes - carriedDays * 1440
  return {
    date: addDaysToDate(date, carriedDays),
    time: `${pad2(Math.floor(minuteOfDay / 60))}:${pad2(minuteOfDay % 60)}`,
  }
}

// ---------------------------------------------------------------------------
// Instants and zones

const formatters = new Map<string, Intl.DateTimeFormat>()

function formatterFor(zone: string): Intl.DateTimeFormat {
  let formatter = formatters.get(zone)
  if (!formatter) {
    formatter = new Intl.DateTimeFormat('en-US', {
      timeZone: zone,
      hourCycle: 'h23',
      year: 'numeric',
      month: '2-digit',
      day: '2-digit',
      hour: '2-digit',
      minute: '2-digit',
      second: '2-digit',
    })
    formatters.set(zone, formatter)
  }
  return formatter
}

const FORMATTED_PATTERN = /^(\d+)\/(\d+)\/(\d+),?\s+(\d+):(\d+):(\d+)/

function computeWallTime(instantMs: number, zone: string): number {
  const match = FORMATTED_PATTERN.exec(formatterFor(zone).format(instantMs))
  if (!match) return Number.NaN
  return wallTimeMs(
    Number(match[3]),
    Number(match[1]),
    Number(match[2]),
    Number(match[4]),
    Number(match[5]),
    Number(match[6]),
  )
}

// Formatting through Intl dominates the cost of sentence parsing, and the capture box parses the
// whole text on every keystroke, so both directions are remembered per zone.
const CACHE_LIMIT = 8192

interface ZoneCache {
  offsetByMinute: Map<number, number>
  offsetByDay: Map<number, number>
  /** The offset of a whole UTC day, or VARYING_OFFSET when the clocks change during it. */
  offsetThroughDay: Map<number, number>
  instantByWall: Map<number, number>
  /** The last day asked of offsetThroughDay and its answer: consecutive calls mostly share it. */
  lastDay: number
  lastDayOffset: number
  /** The last wall day asked of plainOffsetOfWallDay and its answer. */
  lastWallDay: number
  lastWallDayOffset: number
}

const VARYING_OFFSET = Number.POSITIVE_INFINITY

const zoneCaches = new Map<string, ZoneCache>()
let lastZone: { name: string; cache: ZoneCache } | null = null

function cacheFor(zone: string): ZoneCache {
  if (lastZone?.name === zone) return lastZone.cache
  let cache = zoneCaches.get(zone)
  if (!cache) {
    cache = {
      offsetByMinute: new Map(),
      offsetByDay: new Map(),
      offsetThroughDay: new Map(),
      instantByWall: new Map(),
      lastDay: Number.NaN,
      lastDayOffset: VARYING_OFFSET,
      lastWallDay: Number.NaN,
      lastWallDayOffset: VARYING_OFFSET,
    }
    zoneCaches.set(zone, cache)
  }
  lastZone = { name: zone, cache }
  return cache
}

function remember(map: Map<number, number>, key: number, value: number): void {
  if (map.size >= CACHE_LIMIT) map.clear()
  map.set(key, value)
}

/** The zone's offset at the start of a UTC day (days since the epoch); NaN out of range. */
function offsetAtDayStart(day: number, zone: string): number {
  const cache = cacheFor(zone)
  let offset = cache.offsetByDay.get(day)
  if (offset === undefined) {
    const instant = day * DAY_MS
    offset = Math.abs(instant) <= LATEST_INSTANT_MS ? computeWallTime(instant, zone) - instant : Number.NaN
    remember(cache.offsetByDay, day, offset)
  }
  return offset
}

// A day whose two ends show the same offset keeps it all day: no zone changes its clocks and
// changes them back within one day. Parsing a new day then costs one or two readings of the
// clock through Intl instead of one for every minute it touches.
function offsetThroughDay(day: number, cache: ZoneCache, zone: string): number {
  if (day === cache.lastDay) return cache.lastDayOffset
  let offset = cache.offsetThroughDay.get(day)
  if (offset === undefined) {
    const start = offsetAtDayStart(day, zone)
    offset = !Number.isNaN(start) && start === offsetAtDayStart(day + 1, zone) ? start : VARYING_OFFSET
    remember(cache.offsetThroughDay, day, offset)
  }
  cache.lastDay = day
  cache.lastDayOffset = offset
  return offset
}

/** The wall time (with seconds) shown in `zone` at an instant; NaN for an unreadable instant. */
export function instantToWallTimeMs(instantMs: number, zone: string): number {
  if (!(Math.abs(instantMs) <= LATEST_INSTANT_MS)) return Number.NaN
  const cache = cacheFor(zone)
  const dayOffset = offsetThroughDay(Math.floor(instantMs / DAY_MS), cache, zone)
  if (dayOffset !== VARYING_OFFSET) return instantMs + dayOffset
  // Offsets change on whole minutes everywhere since local mean time was given up (about 1900).
  const minuteKey = Math.floor(instantMs / MINUTE_MS)
  let offset = cache.offsetByMinute.get(minuteKey)
  if (offset === undefined) {
    const wall = computeWallTime(minuteKey * MINUTE_MS, zone)
    if (Number.isNaN(wall)) return Number.NaN
    offset = wall - minuteKey * MINUTE_MS
    remember(cache.offsetByMinute, minuteKey, offset)
  }
  return instantMs + offset
}

function floorToMinute(ms: number): number {
  return Math.floor(ms / MINUTE_MS) * MINUTE_MS
}

function searchInstant(wallMs: number, zone: string): number {
  // Correct a guess by the difference between the wanted and the shown wall clock until they
  // agree; a wall clock the zone skips never agrees within four rounds. Any first guess reaches
  // the same agreement; the zone's offset on that day (not UTC) usually agrees at once.
  const dayOffset = offsetAtDayStart(Math.floor(wallMs / DAY_MS), zone)
  let guess = Number.isNaN(dayOffset) ? wallMs : wallMs - dayOffset
  for (let round = 0; round < 4; round += 1) {
    const shown = floorToMinute(instantToWallTimeMs(guess, zone))
    if (Number.isNaN(shown)) return Number.NaN
    const difference = wallMs - shown
    if (difference === 0) return earlierReading(wallMs, guess, zone)
    guess += difference
  }
  return Number.NaN
}

// A wall clock repeated when the clocks go back is read with the offset in force before the
// change, i.e. its first occurrence, whichever side of UTC the zone lies on. The offset "before"
// is taken a day or two earlier: clock changes are months apart, repeated hours last a few hours.
function earlierReading(wallMs: number, found: number, zone: string): number {
  const offsetNow = instantToWallTimeMs(found, zone) - found
  const offsetBefore = offsetAtDayStart(Math.floor((found - DAY_MS) / DAY_MS), zone)
  if (Number.isNaN(offsetBefore) || offsetBefore === offsetNow) return found
  const candidate = wallMs - offsetBefore
  if (candidate < found && floorToMinute(instantToWallTimeMs(candidate, zone)) === wallMs) return candidate
  return found
}

/**
 * The one offset that every wall time of a wall day (days since the epoch) is read with, when the
 * clocks change neither during the instants it covers nor on the day before them (so no wall
 * time of it is repeated); VARYING_OFFSET otherwise.
 */
function plainOffsetOfWallDay(wallDay: number, cache: ZoneCache, zone: string): number {
  if (wallDay === cache.lastWallDay) return cache.lastWallDayOffset
  const offset = offsetAtDayStart(wallDay, zone)
  let plain = false
  if (!Number.isNaN(offset)) {
    const first = Math.floor((wallDay * DAY_MS - offset) / DAY_MS)
    const last = Math.floor(((wallDay + 1) * DAY_MS - 1 - offset) / DAY_MS)
    plain = offsetAtDayStart(first - 1, zone) === offset
    for (let day = first; plain && day <= last; day += 1) {
      plain = offsetThroughDay(day, cache, zone) === offset
    }
  }
  cache.lastWallDay = wallDay
  cache.lastWallDayOffset = plain ? offset : VARYING_OFFSET
  return cache.lastWallDayOffset
}

/** The instant of a wall time in `zone`; NaN when the zone skips that wall clock. */
export function wallTimeToInstantMs(wallMs: number, zone: string): number {
  if (!(Math.abs(wallMs) <= LATEST_INSTANT_MS)) return Number.NaN
  const cache = cacheFor(zone)
  // Far from any change of the clocks (the usual case) the offset of the day answers at once,
  // with the instant the search below would find as well.
  if (wallMs % MINUTE_MS === 0) {
    const offset = plainOffsetOfWallDay(Math.floor(wallMs / DAY_MS), cache, zone)
    if (offset !== VARYING_OFFSET) return wallMs - offset
  }
  let instant = cache.instantByWall.get(wallMs)
  if (instant === undefined) {
    instant = searchInstant(wallMs, zone)
    remember(cache.instantByWall, wallMs, instant)
  }
  return instant
}

/**
 * The first instant whose wall clock is at or after `wallMs`: the wall time itself when it
 * exists, else the moment the clocks jumped over it.
 */
export function firstInstantAtOrAfter(wallMs: number, zone: string): number {
  const instant = wallTimeToInstantMs(wallMs, zone)
  if (!Number.isNaN(instant)) return instant
  const probe = wallMs - DAY_MS
  const offsetBefore = instantToWallTimeMs(probe, zone) - probe
  return wallMs - offsetBefore
}

const WALL_CLOCK_PATTERN = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})$/

function readWallClock(wallClock: string): number {
  const match = WALL_CLOCK_PATTERN.exec(wallClock.trim())
  if (!match) throw new TimeZoneError('invalidTime')
  const [year, month, day, hour, minute] = match.slice(1).map(Number) as [
    number,
    number,
    number,
    number,
    number,
  ]
  if (!isExistingDate(year, month, day) || hour > 23 || minute > 59) throw new TimeZoneError('invalidTime')
  return wallTimeMs(year, month, day, hour, minute)
}

/** "YYYY-MM-DDTHH:mm" in `zone` → UTC ISO instant. */
export function wallClockToInstant(wallClock: string, zone: string): string {
  const instant = wallTimeToInstantMs(readWallClock(wallClock), zone)
  if (Number.isNaN(instant)) throw new TimeZoneError('skippedTime')
  return new Date(instant).toISOString()
}

/** An instant → "YYYY-MM-DDTHH:mm" in `zone`; empty text for an unreadable instant. */
export function instantToWallClock(instant: Date | number | string, zone: string): string {
  const ms = toInstantMs(instant)
  if (Number.isNaN(ms)) return ''
  const wall = instantToWallTimeMs(ms, zone)
  return Number.isNaN(wall) ? '' : formatWallTime(wall)
}

/** Today's date ("YYYY-MM-DD") in `zone`. */
export function todayInZone(zone: string, now: Date | number = Date.now()): string {
  const wall = instantToWallTimeMs(typeof now === 'number' ? now : now.getTime(), zone)
  if (Number.isNaN(wall)) throw new TimeZoneError('invalidTime')
  return formatCalendarDate(calendarDateOfWallTime(wall))
}

// ---------------------------------------------------------------------------
// Timestamps exchanged with the service

const EXPLICIT_OFFSET = /(?:Z|[+-]\d{2}:?\d{2})$/i
const DATE_ONLY = /^\d{4}-\d{2}-\d{2}$/

/**
 * Reads a service timestamp. Text without "Z" or a numeric offset is a wall clock at UTC+08:00,
 * the zone the service wrote such values in. Null when unreadable.
 */
export function parseTimestamp(value: string): Date | null {
  let text = value.trim()
  if (DATE_ONLY.test(text)) text += 'T00:00'
  text = text.replace(/^(\d{4}-\d{2}-\d{2})\s+/, '$1T')
  if (!EXPLICIT_OFFSET.test(text)) text += '+08:00'
  const ms = Date.parse(text)
  return Number.isNaN(ms) ? null : new Date(ms)
}

function toInstantMs(value: Date | number | string): number {
  if (typeof value === 'number') return value
  if (typeof value === 'string') return parseTimestamp(value)?.getTime() ?? Number.NaN
  return value.getTime()
}

/** The UTC ISO form the service is written with, "…T…Z" with milliseconds. */
export function toUtcIsoString(value: Date | number | string): string {
  const ms = toInstantMs(value)
  if (!(Math.abs(ms) <= LATEST_INSTANT_MS)) throw new TimeZoneError('invalidTime')
  return new Date(ms).toISOString()
}

// ---------------------------------------------------------------------------
// Day, month and year bounds

function checkYear(year: number): void {
  if (!Number.isInteger(year) || year < MIN_SUPPORTED_YEAR || year > MAX_SUPPORTED_YEAR) {
    throw new TimeZoneError('invalidYear')
  }
}

function boundsBetween(fromWallMs: number, toWallMs: number, zone: string): InstantBounds {
  // A zone that starts summer time at midnight has no 00:00 on that day; its day then begins at
  // the jump, so that such a day can still be listed.
  const start = firstInstantAtOrAfter(fromWallMs, zone)
  const next = firstInstantAtOrAfter(toWallMs, zone)
  return { start: new Date(start).toISOString(), end: new Date(next - 1).toISOString() }
}

export function dayBounds(date: string, zone: string): InstantBounds {
  if (!DATE_PATTERN.test(date)) throw new TimeZoneError('invalidTime')
  checkYear(Number(date.slice(0, 4)))
  const parsed = parseCalendarDate(date)
  if (!parsed) throw new TimeZoneError('invalidTime')
  const from = wallTimeMs(parsed.year, parsed.month, parsed.day)
  return boundsBetween(from, from + DAY_MS, zone)
}

export function monthBounds(year: number, month: number, zone: string): InstantBounds {
  checkYear(year)
  if (!Number.isInteger(month) || month < 1 || month > 12) throw new TimeZoneError('invalidMonth')
  return boundsBetween(wallTimeMs(year, month, 1), wallTimeMs(year, month + 1, 1), zone)
}

export function yearBounds(year: number, zone: string): InstantBounds {
  checkYear(year)
  return boundsBetween(wallTimeMs(year, 1, 1), wallTimeMs(year + 1, 1, 1), zone)
}
