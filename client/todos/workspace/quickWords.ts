/**
 * The day and time words a quick-add line may start with ("明天下午3点 写方案"): read off the
 * front of the line, relative to today, and left out of the title. Only the front is read, so a
 * title that merely mentions a time ("读第3点") keeps its words.
 */
import { addDaysToDate } from '@/core/time/timeZone'
import { adjustHourByPeriod } from '@/records/timeParser'

export interface QuickWords {
  title: string
  /** "YYYY-MM-DD" when a day word was read. */
  day?: string
  /** "HH:mm" when a time was read. */
  time?: string
}

const WEEKDAY: Record<string, number> = { 一: 1, 二: 2, 三: 3, 四: 4, 五: 5, 六: 6, 日: 7, 天: 7 }
const RELATIVE: Record<string, number> = {
  今天: 0,
  今日: 0,
  今晚: 0,
  明天: 1,
  明日: 1,
  明晚: 1,
  后天: 2,
  大后天: 3,
}
const CHINESE_DIGITS: Record<string, number> = {
  零: 0,
  一: 1,
  二: 2,
  两: 2,
  三: 3,
  四: 4,
  五: 5,
  六: 6,
  七: 7,
  八: 8,
  九: 9,
  十: 10,
}

function isoWeekday(day: string): number {
  const [year, month, date] = day.split('-').map(Number)
  return ((new Date(Date.UTC(year, month - 1, date)).getUTCDay() + 6) % 7) + 1
}

function validDay(year: number, month: number, date: number): string | null {
  const value = new Date(Date.UTC(year, month - 1, date))
  if (value.getUTCMonth() !== month - 1 || value.getUTCDate() !== date) return null
  return value.toISOString().slice(0, 10)
}

/** "3", "12", "三", "十一", "十二" as a number; NaN otherwise. */
function hourNumber(text: string): number {
  if (/^\d{1,2}$/.test(text)) return Number(text)
  if (text.length === 1) return CHINESE_DIGITS[text] ?? Number.NaN
  if (text.length === 2 && text[0] === '十') return 10 + (CHINESE_DIGITS[text[1]] ?? Number.NaN)
  return Number.NaN
}

const DAY_WORD =
  /^(?:(大后天|今天|今日|今晚|明天|明日|明晚|后天)|(下下?|本|这)?(?:周|星期|礼拜)([一二三四五六日天])|(\d{1,2})月(\d{1,2})[日号]|(\d{4})-(\d{1,2})-(\d{1,2}))\s*/
const TIME_WORD =
  /^(早上|上午|中午|下午|晚上|傍晚)?\s*(?:(\d{1,2})[:：](\d{2})|(\d{1,2}|十[一二]?|[一二两三四五六七八九十])点(?:(半)|(\d{1,2})分?|([一二三]刻))?)\s*/

function readDay(text: string, today: string): { day: string; rest: string; evening: boolean } | null {
  const match = DAY_WORD.exec(text)
  if (!match) return null
  const rest = text.slice(match[0].length)
  if (match[1]) {
    return {
      day: addDaysToDate(today, RELATIVE[match[1]]),
      rest,
      evening: match[1].endsWith('晚'),
    }
  }
  if (match[3]) {
    const target = WEEKDAY[match[3]]
    const current = isoWeekday(today)
    const weeks = match[2] === '下下' ? 2 : match[2] === '下' ? 1 : 0
    // "周三" alone: the coming Wednesday (today when it is one); "下周三": the one of next week.
    const ahead = weeks ? weeks * 7 + target - current : (target - current + 7) % 7
    return { day: addDaysToDate(today, ahead), rest, evening: false }
  }
  if (match[4]) {
    const year = Number(today.slice(0, 4))
    const month = Number(match[4])
    const date = Number(match[5])
    let day = validDay(year, month, date)
    // A day of the year that has passed means next year's.
    if (day && day < today) day = validDay(year + 1, month, date)
    return day ? { day, rest, evening: false } : null
  }
  const day = validDay(Number(match[6]), Number(match[7]), Number(match[8]))
  return day ? { day, rest, evening: false } : null
}

function readTime(text: string, evening: boolean): { time: string; rest: string } | null {
  const match = TIME_WORD.exec(text)
  if (!match) return null
  const period = match[1] ?? (evening ? '晚上' : null)
  let hour: number
  let minute = 0
  if (match[2] !== undefined) {
    hour = Number(match[2])
    minute = Number(match[3])
  } else {
    hour = hourNumber(match[4])
    if (match[5]) minute = 30
    else if (match[6]) minute = Number(match[6])
    else if (match[7]) minute = { 一刻: 15, 二刻: 30, 三刻: 45 }[match[7]] ?? 0
  }
  hour = adjustHourByPeriod(hour, period)
  if (!(hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59)) return null
  return {
    time: `${String(hour).padStart(2, '0')}:${String(minute).padStart(2, '0')}`,
    rest: text.slice(match[0].length),
  }
}

/** Reads the day and time words at the front of `line`; the title keeps whatever follows. */
export function readQuickWords(line: string, today: string): QuickWords {
  const text = line.trim()
  const day = readDay(text, today)
  const afterDay = day ? day.rest : text
  const time = readTime(afterDay, day?.evening ?? false)
  const title = (time ? time.rest : afterDay).trim()
  // A line that is nothing but a day or a time is a title, not a plan.
  if (!title || (!day && !time)) return { title: text }
  const words: QuickWords = { title }
  if (day) words.day = day.day
  if (time) words.time = time.time
  return words
}
