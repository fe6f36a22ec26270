// What the capture preview shows for a parsed entry: clock times, lengths, the activity as saved,
// and whether the entry may be saved under the length rules of record content. It reads what the
// parser answers; the parser itself knows nothing of it.

import { charCount } from '@/tags/tagRules'
import { instantToWallTimeMs, isValidTimeZone, resolveAccountTimeZone } from '@/core/time/timeZone'

export const CONTENT_LIMIT = 500
export const CONTENT_WARNING_LENGTH = 400

export const ENTRY_NOTICES = {
  tooLong: {
    key: 'timeRecord.input.tooLong',
    text: '记录内容过长（{count}字），超过限制（500字）。建议分成多条记录或精简内容。',
  },
  contentOnly: {
    key: 'timeRecord.input.contentOnly',
    text: '请补充活动内容！只有标签是不够的哦，需要描述一下具体做了什么 😊',
  },
  contentWarning: {
    key: 'timeRecord.input.contentWarning',
    text: '内容较长（{count}字），建议精简到400字以内',
  },
  openStartHint: {
    key: 'timeParser.openStartHint',
    text: '从 {time} 开始：保存后显示为“进行中”，做完点“结束”补上结束时间',
  },
} as const

/** A text for the user: its catalogue key, its Simplified Chinese form and its placeholders. */
export interface ParserNotice {
  key: string
  text: string
  params: Record<string, string | number>
}

function notice(
  template: { key: string; text: string },
  params: Record<string, string | number> = {},
): ParserNotice {
  const text = template.text.replace(/\{(\w+)\}/g, (whole, name: string) =>
    name in params ? String(params[name]) : whole,
  )
  return { key: template.key, text, params }
}

function pad2(value: number): string {
  return value < 10 ? `0${value}` : String(value)
}

/** HH:mm of an instant on the 24-hour clock of the zone; empty text when unreadable. */
export function formatTime(dateTime: Date | number, timeZone: string): string {
  const wall = instantToWallTimeMs(
    Number(dateTime),
    isValidTimeZone(timeZone) ? timeZone : resolveAccountTimeZone(null),
  )
  if (Number.isNaN(wall)) return ''
  const date = new Date(wall)
  return `${pad2(date.getUTCHours())}:${pad2(date.getUTCMinutes())}`
}

/** How a language writes a length; the catalogue holds the three forms under timeParser.duration. */
export interface DurationUnits {
  hours(hours: number): string
  minutes(minutes: number): string
  hoursMinutes(hours: number, minutes: number): string
}

const CHINESE_DURATION_UNITS: DurationUnits = {
  hours: (hours) => `${hours}小时`,
  minutes: (minutes) => `${minutes}分钟`,
  hoursMinutes: (hours, minutes) => `${hours}小时${minutes}分钟`,
}

/** 1小时30分钟, 2小时, 45分钟; other languages pass their own units. */
export function formatDuration(minutes: number, units: DurationUnits = CHINESE_DURATION_UNITS): string {
  const total = Number.isFinite(minutes) ? Math.max(0, Math.round(minutes)) : 0
  const hours = Math.floor(total / 60)
  const rest = total % 60
  if (hours === 0) return units.minutes(rest)
  if (rest === 0) return units.hours(hours)
  return units.hoursMinutes(hours, rest)
}

const TAG_IN_CONTENT = /#[^#\s]+/g

/** The activity as saved: the content without its tags, blanks tidied line by line. */
export function cleanContent(content: string): string {
  return content
    .replace(TAG_IN_CONTENT, '')
    .split(/\r\n|\r|\n/)
    .map((line) => line.replace(/\s+/g, ' ').trim())
    .filter((line) => line !== '')
    .join('\n')
}

export interface EntryReview {
  savable: boolean
  issue: ParserNotice | null
  warning: ParserNotice | null
}

/** Whether a parsed entry may be saved as it stands, and what the preview tells the user. */
/** What the review reads of a parsed line (the parser's `ParseResult`). */
export interface ReviewedLine {
  startTime: Date | null
  content: string
  isValid: boolean
  openStart: boolean
  error: string | null
  errorKey: string | null
}

export function reviewEntry(result: ReviewedLine, timeZone: string): EntryReview {
  const count = charCount(result.content)
  if (count > CONTENT_LIMIT) {
    return { savable: false, issue: notice(ENTRY_NOTICES.tooLong, { count }), warning: null }
  }
  if (!result.isValid) {
    if (result.openStart && result.startTime) {
      const time = formatTime(result.startTime, timeZone)
      return { savable: false, issue: notice(ENTRY_NOTICES.openStartHint, { time }), warning: null }
    }
    const issue = { key: result.errorKey ?? '', text: result.error ?? '', params: {} }
    return { savable: false, issue, warning: null }
  }
  if (cleanContent(result.content) === '') {
    return { savable: false, issue: notice(ENTRY_NOTICES.contentOnly), warning: null }
  }
  const warning = count > CONTENT_WARNING_LENGTH ? notice(ENTRY_NOTICES.contentWarning, { count }) : null
  return { savable: true, issue: null, warning }
}
