// Turns one typed line (or several) such as "9:00-10:30 读书 #学习" into candidate records.
// Pure computation: times are wall clocks of the account zone that the caller passes, built on the
// date selected on the record page.

import { charCount, generateTags as generateTagsFromText, type RecordTagFields } from '@/tags/tagRules'
import { reduceInputTimestamps } from './timeParserTimestamps'
import {
  calendarDateOfWallTime,
  firstInstantAtOrAfter,
  instantToWallTimeMs,
  isValidTimeZone,
  isSupportedDate,
  parseCalendarDate,
  parseTimestamp,
  resolveAccountTimeZone,
  TimeZoneError,
  wallTimeMs,
  wallTimeToInstantMs,
  type CalendarDate,
} from '@/core/time/timeZone'

const MINUTE_MS = 60_000
const HOUR_MS = 3_600_000
const DAY_MS = 86_400_000
const DAY_MINUTES = 1440
const LATEST_INSTANT_MS = 8.64e15

export { normalizeInputTimestamps } from './timeParserTimestamps'

// ---------------------------------------------------------------------------
// Error texts. The parser answers in Simplified Chinese and names the catalogue key of every
// text, so that a view can show the user's language instead.

export const PARSER_ERRORS = {
  emptyInput: '输入为空',
  missingContent: '缺少活动内容',
  endNotAfterStart: '结束时间必须晚于开始时间',
  openStartOnly: '只有开始时间',
  unrecognisedTime: '无法识别时间格式',
  skippedTime: '该时间在当前时区不存在，请选择其他时间',
} as const

export type ParserErrorCode = keyof typeof PARSER_ERRORS
export type ParserErrorKey = `timeParser.errors.${ParserErrorCode}`

export function parserErrorKey(code: ParserErrorCode): ParserErrorKey {
  return `timeParser.errors.${code}`
}

// ---------------------------------------------------------------------------
// Types

/** The day the times are placed on: "YYYY-MM-DD", or an instant whose date in the zone is used. */
export type BaseDate = string | Date | number

export interface ParseOptions {
  /** The account time zone (IANA name). */
  timeZone: string
  /** The current moment, for lines that start "now"; defaults to the clock. */
  now?: Date | number
}

export interface ParseResult {
  original: string
  startTime: Date | null
  endTime: Date | null
  content: string
  duration: number
  isValid: boolean
  error: string | null
  errorCode: ParserErrorCode | null
  errorKey: ParserErrorKey | null
  isCrossDayRecord: boolean
  splitRecords?: ParseResult[]
  openStart: boolean
}

export interface TimeRange {
  startTime: Date
  endTime: Date
  duration: number
  isCrossDay: boolean
}

interface Context {
  zone: string
  now: number
}

function contextOf(options: ParseOptions | undefined): Context {
  const zone = isValidTimeZone(options?.timeZone) ? options.timeZone : resolveAccountTimeZone(null)
  const now = options?.now === undefined ? Date.now() : Number(options.now)
  return { zone, now: Math.abs(now) <= LATEST_INSTANT_MS ? now : Date.now() }
}

// Callers parse every line of a text, and the text on every keystroke, against the same date.
let lastPlainDate: { text: string; date: CalendarDate } | null = null

function resolveBaseDate(baseDate: BaseDate | null | undefined, context: Context): CalendarDate {
  if (typeof baseDate === 'string') {
    if (lastPlainDate?.text === baseDate) return lastPlainDate.date
    const plain = parseCalendarDate(baseDate.trim())
    if (plain && isSupportedDate(plain)) {
      lastPlainDate = { text: baseDate, date: plain }
      return plain
    }
  }
  let instant = Number.NaN
  if (baseDate instanceof Date || typeof baseDate === 'number') instant = Number(baseDate)
  else if (typeof baseDate === 'string') instant = parseTimestamp(baseDate)?.getTime() ?? Number.NaN
  const wall = instantToWallTimeMs(instant, context.zone)
  const date = Number.isNaN(wall) ? null : calendarDateOfWallTime(wall)
  // An unreadable or unsupported base date falls back to today, so that parsing never fails.
  return date && isSupportedDate(date)
    ? date
    : calendarDateOfWallTime(instantToWallTimeMs(context.now, context.zone))
}

function midnightWall(date: CalendarDate): number {
  return wallTimeMs(date.year, date.month, date.day)
}

function isMidnight(wallMs: number): boolean {
  return ((wallMs % DAY_MS) + DAY_MS) % DAY_MS === 0
}

function wallDateKey(wallMs: number): number {
  return Math.floor(wallMs / DAY_MS)
}

// ---------------------------------------------------------------------------
// Period words

const PERIOD = '(早上|上午|中午|下午|晚上|傍晚)'

/** The 24-hour clock hour of an hour said with a period word. */
export function adjustHourByPeriod(hour: number, period: string | null | undefined): number {
  switch (period) {
    case '中午':
      return hour === 12 ? 12 : hour + 12
    case '下午':
      if (hour === 0) return 12
      return hour >= 1 && hour <= 11 ? hour + 12 : hour
    case '晚上':
    case '傍晚':
      return hour >= 1 && hour <= 11 ? hour + 12 : hour
    default:
      return hour
  }
}

// ---------------------------------------------------------------------------
// Ranges

interface Interval {
  start: number
  end: number
  crossDay: boolean
}

type Built = Interval | 'skipped' | null

function buildRange(
  baseWall: number,
  startHour: number,
  startMinute: number,
  endHour: number,
  endMinute: number,
  zone: string,
): Interval | 'skipped' {
  const startWall = baseWall + (startHour * 60 + startMinute) * MINUTE_MS
  let endWall = baseWall + (endHour * 60 + endMinute) * MINUTE_MS
  let crossDay = false
  if (endWall <= startWall) {
    endWall += DAY_MS
    // A range that ends exactly at midnight stays one record ending at 24:00.
    crossDay = !isMidnight(endWall)
  }
  if (endWall - startWall > DAY_MINUTES * MINUTE_MS) {
    // Hours beyond 24 carried the end past the next day: keep its clock, on the start's date.
    endWall = wallDateKey(startWall) * DAY_MS + (((endWall % DAY_MS) + DAY_MS) % DAY_MS)
    crossDay = false
  }
  const start = wallTimeToInstantMs(startWall, zone)
  const end = wallTimeToInstantMs(endWall, zone)
  if (Number.isNaN(start) || Number.isNaN(end)) return 'skipped'
  return { start, end, crossDay }
}

function wholeMinutes(start: number, end: number): number {
  return Math.round((end - start) / MINUTE_MS)
}

/**
 * Start and end on the base date at the given clock times; an end not after the start moves to
 * the next day. Throws the skipped-time error when the zone skips either wall clock.
 */
export function createTimeRange(
  baseDate: BaseDate,
  startHour: number,
  startMinute: number,
  endHour: number,
  endMinute: number,
  options: ParseOptions,
): TimeRange {
  const context = contextOf(options)
  const baseWall = midnightWall(resolveBaseDate(baseDate, context))
  const built = buildRange(baseWall, startHour, startMinute, endHour, endMinute, context.zone)
  if (built === 'skipped') throw new TimeZoneError('skippedTime')
  return {
    startTime: new Date(built.start),
    endTime: new Date(built.end),
    duration: wholeMinutes(built.start, built.end),
    isCrossDay: built.crossDay,
  }
}

function splitAtMidnight(start: number, end: number, zone: string): [number, number][] {
  const startWall = instantToWallTimeMs(start, zone)
  const midnight = firstInstantAtOrAfter((wallDateKey(startWall) + 1) * DAY_MS, zone)
  if (!(midnight > start && midnight < end)) return [[start, end]]
  return [
    [start, midnight],
    [midnight, end],
  ]
}

function validResult(original: string, content: string, start: number, end: number): ParseResult {
  return {
    original,
    startTime: new Date(start),
    endTime: new Date(end),
    content,
    duration: wholeMinutes(start, end),
    isValid: true,
    error: null,
    errorCode: null,
    errorKey: null,
    isCrossDayRecord: false,
    openStart: false,
  }
}

/**
 * The parts of a range on either side of the following midnight in the zone; a part that rounds
 * to no minute is left out.
 */
export function splitCrossDayRecord(
  start: Date,
  end: Date,
  content: string,
  originalText: string,
  options: ParseOptions,
): ParseResult[] {
  const { zone } = contextOf(options)
  return splitAtMidnight(start.getTime(), end.getTime(), zone)
    .map(([from, to]) => validResult(originalText, content, from, to))
    .filter((part) => part.duration !== 0)
}

// ---------------------------------------------------------------------------
// Patterns, tried in this order

interface Pattern {
  /** Characters the pattern cannot match without; checking them first is far cheaper. */
  needs: readonly string[]
  regex: RegExp
  isDuration: boolean
  /** Checks that need no clock; a failed check passes the turn to the next pattern. */
  accepts(match: RegExpExecArray): boolean
  build(match: RegExpExecArray, baseWall: number, context: Context): Built
}

// Most numbers read are one or two digits of a clock, read here without a conversion.
function num(text: string | undefined, fallback = 0): number {
  if (text === undefined) return fallback
  const first = text.charCodeAt(0) - 48
  if (first >= 0 && first <= 9) {
    if (text.length === 1) return first
    const second = text.charCodeAt(1) - 48
    if (text.length === 2 && second >= 0 && second <= 9) return first * 10 + second
  }
  return Number(text)
}

function durationMs(amount: string, unit: string): number {
  return Number.parseFloat(amount) * (unit === '小时' ? HOUR_MS : MINUTE_MS)
}

function acceptsDuration(amountText: string, unit: string): boolean {
  return Number.isFinite(durationMs(amountText, unit))
}

function range(
  baseWall: number,
  context: Context,
  period: string | undefined,
  startHour: number,
  startMinute: number,
  endHour: number,
  endMinute: number,
): Built {
  return buildRange(
    baseWall,
    adjustHourByPeriod(startHour, period),
    startMinute,
    adjustHourByPeriod(endHour, period),
    endMinute,
    context.zone,
  )
}

const PATTERNS: readonly Pattern[] = [
  {
    // 0900-1030
    needs: ['-', '–'],
    regex: /(\d{2})(\d{2})\s*[-–]\s*(\d{2})(\d{2})/,
    isDuration: false,
    accepts: (m) => num(m[1]) < 24 && num(m[2]) < 60 && num(m[3]) < 24 && num(m[4]) < 60,
    build: (m, base, c) => range(base, c, undefined, num(m[1]), num(m[2]), num(m[3]), num(m[4])),
  },
  {
    // 9:00 - 10:30; hours of 24 and more run into the following day
    needs: [':', '：'],
    regex: /(\d{1,2})[:：](\d{2})\s*[-–]\s*(\d{1,2})[:：](\d{2})/,
    isDuration: false,
    accepts: () => true,
    build: (m, base, c) => range(base, c, undefined, num(m[1]), num(m[2]), num(m[3]), num(m[4])),
  },
  {
    // 下午3点10到5点. Not when the end goes on with minutes: "5点半" and "5点20" belong to the
    // later patterns, which read them.
    needs: ['点'],
    regex: new RegExp(`${PERIOD}(\\d{1,2})点(\\d{1,2})到(\\d{1,2})点(?![半\\d])`),
    isDuration: false,
    accepts: () => true,
    build: (m, base, c) => range(base, c, m[1], num(m[2]), num(m[3]), num(m[4]), 0),
  },
  {
    // 3点到5点, with a period word in front honoured
    needs: ['点'],
    regex: new RegExp(`(?:${PERIOD})?(\\d{1,2})点(?:到|-)(\\d{1,2})点(?![半\\d])`),
    isDuration: false,
    accepts: () => true,
    build: (m, base, c) => range(base, c, m[1], num(m[2]), 0, num(m[3]), 0),
  },
  {
    // 3点10到5点20, 9:30 到 10:00
    needs: ['到', '-'],
    regex: new RegExp(
      `(?:${PERIOD})?(\\d{1,2})[点:：](\\d{2})\\s*(?:到|-)\\s*(\\d{1,2})[点:：](\\d{2})(?![\\d分])`,
    ),
    isDuration: false,
    accepts: () => true,
    build: (m, base, c) => range(base, c, m[1], num(m[2]), num(m[3]), num(m[4]), num(m[5])),
  },
  {
    // 上午9点15分到11点半
    needs: ['点'],
    regex: new RegExp(
      `(?:${PERIOD})?(\\d{1,2})点(?:(\\d{1,2})分?)?(?:到|-)(\\d{1,2})点(?:(半)|(\\d{1,2})分?)?`,
    ),
    isDuration: false,
    accepts: () => true,
    build: (m, base, c) => range(base, c, m[1], num(m[2]), num(m[3]), num(m[4]), m[5] ? 30 : num(m[6])),
  },
  {
    // 1.5小时: from the current moment, whatever day is selected
    needs: ['小时', '分钟'],
    // Never starting inside a number changes no match (the whole number would match first)
    // but keeps a long run of digits from making the search quadratic.
    regex: /(?<!\d)(\d+(?:\.\d+)?)个?(小时|分钟)/,
    isDuration: true,
    accepts: (m) => acceptsDuration(m[1], m[2]),
    build: (m, _base, c) => {
      const start = c.now
      const end = start + durationMs(m[1], m[2])
      if (!(Math.abs(end) <= LATEST_INSTANT_MS)) return null
      const startWall = instantToWallTimeMs(start, c.zone)
      const endWall = instantToWallTimeMs(end, c.zone)
      const crossDay =
        end - start <= DAY_MINUTES * MINUTE_MS &&
        wallDateKey(endWall) !== wallDateKey(startWall) &&
        !isMidnight(endWall)
      return { start, end, crossDay }
    },
  },
  {
    // 从9点30分开始2小时: a fixed length from a start, never split at midnight
    needs: ['从'],
    regex: /从(\d{1,2})点(?:(\d{2})分?)?开始(\d+(?:\.\d+)?)个?(小时|分钟)/,
    isDuration: false,
    accepts: (m) => acceptsDuration(m[3], m[4]),
    build: (m, base, c) => {
      const start = wallTimeToInstantMs(base + (num(m[1]) * 60 + num(m[2])) * MINUTE_MS, c.zone)
      if (Number.isNaN(start)) return 'skipped'
      const end = start + durationMs(m[3], m[4])
      return Math.abs(end) <= LATEST_INSTANT_MS ? { start, end, crossDay: false } : null
    },
  },
]

// Phrases that talk about waiting or guessing, not about the activity's own length.
const ESTIMATE_OPENING = /^(?:提前|等待|等了|花了|过了|用了|大约|约|差不多)/
const PREFIX_NOISE = /[\s()（）、，。！？,.!?]/g

function positionCounts(text: string, match: RegExpExecArray, isDuration: boolean): boolean {
  if (match.index === 0) return !isDuration || !ESTIMATE_OPENING.test(text)
  const before = text.slice(0, match.index)
  const prefixLength = charCount(before.replace(PREFIX_NOISE, ''))
  const startsAt = charCount(before)
  if (isDuration) return prefixLength <= 2 && startsAt < 6 && !ESTIMATE_OPENING.test(text)
  return prefixLength <= 10 && startsAt < 51
}

interface Hit {
  index: number
  match: RegExpExecArray
}

// The characters that patterns need, one bit each: a line is read once for all of them instead
// of once per pattern. A need of several characters is stood for by its first one, which lets a
// few lines through to the pattern itself, never keeps one out.
function needBit(code: number): number {
  switch (code) {
    case 45: // -
      return 1
    case 0x2013: // –
      return 2
    case 58: // :
      return 4
    case 0xff1a: // ：
      return 8
    case 0x70b9: // 点
      return 16
    case 0x5230: // 到
      return 32
    case 0x5c0f: // 小 (小时)
      return 64
    case 0x5206: // 分 (分钟)
      return 128
    case 0x4ece: // 从
      return 256
    default:
      return 0
  }
}

// Set for every line: a need not listed in needBit stands for it, so its pattern is always tried.
const ANY_LINE = 512

function needsOfLine(text: string): number {
  let mask = ANY_LINE
  for (let index = 0; index < text.length; index += 1) mask |= needBit(text.charCodeAt(index))
  return mask
}

// Bits of each pattern's needs, in the order of PATTERNS.
const PATTERN_NEEDS = PATTERNS.map((pattern) =>
  pattern.needs.reduce((mask, part) => mask | (needBit(part.charCodeAt(0)) || ANY_LINE), 0),
)

/** The first pattern from `from` on whose first match counts in the text. */
function firstHit(text: string, from = 0): Hit | null {
  const present = needsOfLine(text)
  for (let index = from; index < PATTERNS.length; index += 1) {
    const pattern = PATTERNS[index]
    if ((present & PATTERN_NEEDS[index]) === 0) continue
    const match = pattern.regex.exec(text)
    if (match && positionCounts(text, match, pattern.isDuration) && pattern.accepts(match)) {
      return { index, match }
    }
  }
  return null
}

// ---------------------------------------------------------------------------
// Open start: "9:30 读书" names only the start of an activity still going on

const OPEN_START = new RegExp(
  `^(?:${PERIOD}\\s*)?(\\d{1,2})\\s*(?:[:：]\\s*(\\d{2})|点(?:\\s*(半)|\\s*(\\d{1,2})\\s*分?)?)(?![\\d:：])`,
)
const OPEN_START_BAD_CONTENT = /^[到至\-–~\d]/

function findOpenStart(text: string): { hour: number; minute: number; content: string } | null {
  const match = OPEN_START.exec(text.trim())
  if (!match) return null
  const hour = adjustHourByPeriod(num(match[2]), match[1])
  const minute = match[3] !== undefined ? num(match[3]) : match[4] ? 30 : num(match[5])
  if (hour > 23 || minute > 59) return null
  const content = text.trim().slice(match[0].length).trim()
  if (content === '' || OPEN_START_BAD_CONTENT.test(content)) return null
  return { hour, minute, content }
}

/** The start and activity of a line that names only a start time; null when it does not. */
export function parseOpenStart(
  text: string,
  baseDate: BaseDate,
  options: ParseOptions,
): { startTime: Date; content: string } | null {
  const context = contextOf(options)
  const found = findOpenStart(text)
  if (!found) return null
  const base = midnightWall(resolveBaseDate(baseDate, context))
  const start = wallTimeToInstantMs(base + (found.hour * 60 + found.minute) * MINUTE_MS, context.zone)
  return Number.isNaN(start) ? null : { startTime: new Date(start), content: found.content }
}

// ---------------------------------------------------------------------------
// Entries

interface Analysis {
  text: string
  date: CalendarDate | null
  hit: Hit | null
}

function analyse(entry: string): Analysis {
  const reduced = reduceInputTimestamps(entry.trim())
  return { text: reduced.text, date: reduced.date, hit: firstHit(reduced.text) }
}

/** Whether a line starts a new entry: some time range counts in it under the position rules. */
export function hasValidTimePatternAtStart(line: string): boolean {
  return analyse(line).hit !== null
}

function invalidResult(
  original: string,
  content: string,
  code: ParserErrorCode,
  start: number | null = null,
  end: number | null = null,
): ParseResult {
  return {
    original,
    startTime: start === null ? null : new Date(start),
    endTime: end === null ? null : new Date(end),
    content,
    duration: start !== null && end !== null && end > start ? wholeMinutes(start, end) : 0,
    isValid: false,
    error: PARSER_ERRORS[code],
    errorCode: code,
    errorKey: parserErrorKey(code),
    isCrossDayRecord: false,
    openStart: false,
  }
}

function parseAnalysed(
  original: string,
  analysis: Analysis,
  baseDate: CalendarDate,
  context: Context,
): ParseResult {
  const { text } = analysis
  if (text === '') return invalidResult(original, '', 'emptyInput')
  const baseWall = midnightWall(analysis.date ?? baseDate)

  for (let hit = analysis.hit; hit !== null; hit = firstHit(text, hit.index + 1)) {
    const { match } = hit
    const built = PATTERNS[hit.index].build(match, baseWall, context)
    if (built === null) continue
    const content = (text.slice(0, match.index) + text.slice(match.index + match[0].length)).trim()
    if (built === 'skipped') return invalidResult(original, content, 'skippedTime')
    if (content === '') return invalidResult(original, '', 'missingContent', built.start, built.end)
    if (!(built.end > built.start)) {
      return invalidResult(original, content, 'endNotAfterStart', built.start, built.end)
    }
    const result = validResult(original, content, built.start, built.end)
    if (built.crossDay) {
      const parts = splitAtMidnight(built.start, built.end, context.zone)
      if (parts.length === 2) {
        result.isCrossDayRecord = true
        result.splitRecords = parts
          .map(([from, to]) => validResult(original, content, from, to))
          .filter((part) => part.duration !== 0)
      }
    }
    return result
  }

  const open = findOpenStart(text)
  if (open) {
    const start = wallTimeToInstantMs(baseWall + (open.hour * 60 + open.minute) * MINUTE_MS, context.zone)
    if (Number.isNaN(start)) return invalidResult(original, open.content, 'skippedTime')
    return { ...invalidResult(original, open.content, 'openStartOnly', start), openStart: true }
  }
  return invalidResult(original, text, 'unrecognisedTime')
}

/** One entry's text → its parse result. Never throws; the reason travels in `error`. */
export function parseTimeRecord(
  text: string,
  baseDate: BaseDate | null | undefined,
  options: ParseOptions,
): ParseResult {
  const context = contextOf(options)
  return parseAnalysed(text, analyse(text), resolveBaseDate(baseDate, context), context)
}

function groupEntries(text: string): { text: string; analysis: Analysis | null }[] {
  const entries: { text: string; analysis: Analysis | null }[] = []
  let open: { text: string; analysis: Analysis | null } | null = null
  for (const rawLine of text.split(/\r\n|\r|\n/)) {
    const line = rawLine.trim()
    if (line === '') continue
    const analysis = analyse(line)
    if (analysis.hit) {
      open = { text: line, analysis }
      entries.push(open)
    } else if (open) {
      // Notes under a timed line belong to it; the joined text is analysed again when parsed.
      open.text += `\n${line}`
      open.analysis = null
    } else {
      entries.push({ text: line, analysis })
    }
  }
  return entries
}

/** Splits typed text into entries: a line with a time range opens one, other lines join it. */
export function preprocessMultilineInput(text: string): string[] {
  return groupEntries(text).map((entry) => entry.text)
}

/** Every entry of the text parsed on one base date; a record past midnight becomes its parts. */
export function parseMultipleRecords(
  text: string,
  baseDate: BaseDate | null | undefined,
  options: ParseOptions,
): ParseResult[] {
  const context = contextOf(options)
  const base = resolveBaseDate(baseDate, context)
  const results: ParseResult[] = []
  for (const entry of groupEntries(text)) {
    const result = parseAnalysed(entry.text, entry.analysis ?? analyse(entry.text), base, context)
    if (result.isCrossDayRecord && result.splitRecords) results.push(...result.splitRecords)
    else results.push(result)
  }
  return results
}

/** Tags of an entry's content against the user's tag library. */
export function generateTags(content: string, tagLibrary: readonly string[]): RecordTagFields {
  return generateTagsFromText(content, tagLibrary)
}
