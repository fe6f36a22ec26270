// Input methods that insert full timestamps ("2026-11-05 09:12:33") before the typed text: they
// are reduced to HH:mm so that the time patterns see plain clocks, and the first one's date
// becomes the day the entry is placed on.

import { formatCalendarDate, isExistingDate, isSupportedDate, type CalendarDate } from '@/core/time/timeZone'

// Year, month and day with 年月日 or - / . between them, an optional weekday, then the clock;
// blanks may sit between the parts and the blanks after it belong to it.
// No two blank runs touch, so that a long run of blanks cannot make the search quadratic.
const TIMESTAMP =
  /(\d{4})\s*[年\-/.]\s*(\d{1,2})\s*[月\-/.]\s*(\d{1,2})\s*(?:日\s*)?(?:(?:星期|周)[一二三四五六日天]\s*)?(\d{1,2})\s*[:：时]\s*(\d{1,2})(?:\s*分)?(?:\s*[:：]\s*\d{1,2}(?:\s*秒)?|\s*\d{1,2}\s*秒)?\s*/g
const SEPARATOR_ONLY = /^\s*[-–~到至]\s*$/
const LEADING_SECONDS = /^(\d{1,2}[:：]\d{2})[:：]\d{2}(?!\d)/
const SECONDS_AFTER_SEPARATOR = /([-–到至]\s*)(\d{1,2}[:：]\d{2})[:：]\d{2}(?!\d)/

function pad2(value: number): string {
  return value < 10 ? `0${value}` : String(value)
}

function clockOfTimestamp(match: RegExpExecArray): string | null {
  const hour = Number(match[4])
  const minute = Number(match[5])
  if (hour > 23 || minute > 59) return null
  // Keep one blank where the timestamp had some, so that the clock does not run into the text.
  return `${pad2(hour)}:${pad2(minute)}${/\s$/.test(match[0]) ? ' ' : ''}`
}

// One pass over the line instead of a regular expression or two per line: most lines hold
// neither four digits in a row (no timestamp) nor two colons (no seconds). Packed into one
// number, as this runs for every line typed: the colons times two, plus one for four digits.
function lineShape(text: string): number {
  let digitsInRow = 0
  let fourDigits = 0
  let colons = 0
  for (let index = 0; index < text.length; index += 1) {
    const code = text.charCodeAt(index)
    if (code >= 48 && code <= 57) {
      digitsInRow += 1
      if (digitsInRow >= 4) fourDigits = 1
    } else {
      digitsInRow = 0
      if (code === 58 || code === 0xff1a) colons += 1
    }
  }
  return colons * 2 + fourDigits
}

export function reduceInputTimestamps(text: string): { text: string; date: CalendarDate | null } {
  let date: CalendarDate | null = null
  let result = text
  const shape = lineShape(text)
  if (shape % 2 === 1) {
    TIMESTAMP.lastIndex = 0
    const first = TIMESTAMP.exec(text)
    const firstClock = first && first.index < 3 ? clockOfTimestamp(first) : null
    if (first && firstClock !== null) {
      const firstEnd = first.index + first[0].length
      let replaced = text.slice(0, first.index) + firstClock
      let restFrom = firstEnd
      const second = TIMESTAMP.exec(text)
      if (second && SEPARATOR_ONLY.test(text.slice(firstEnd, second.index))) {
        const secondClock = clockOfTimestamp(second)
        if (secondClock !== null) {
          replaced += text.slice(firstEnd, second.index) + secondClock
          restFrom = second.index + second[0].length
        }
      }
      result = replaced + text.slice(restFrom)
      const candidate = { year: Number(first[1]), month: Number(first[2]), day: Number(first[3]) }
      if (isExistingDate(candidate.year, candidate.month, candidate.day) && isSupportedDate(candidate)) {
        date = candidate
      }
    }
    TIMESTAMP.lastIndex = 0
  }
  // A clock with seconds has two colons; a reduced timestamp may have brought one in.
  if (result !== text || shape >= 4) {
    if (LEADING_SECONDS.test(result)) result = result.replace(LEADING_SECONDS, '$1')
    if (SECONDS_AFTER_SEPARATOR.test(result)) result = result.replace(SECONDS_AFTER_SEPARATOR, '$1$2')
  }
  return { text: result, date }
}

/**
 * Reduces full timestamps that some input methods insert ("2026-11-05 09:12:33") to HH:mm, and
 * takes the date of the first one as the base date ("YYYY-MM-DD") when that date exists.
 */
export function normalizeInputTimestamps(text: string, baseDate: string): { text: string; baseDate: string } {
  const reduced = reduceInputTimestamps(text)
  return { text: reduced.text, baseDate: reduced.date ? formatCalendarDate(reduced.date) : baseDate }
}
