// @vitest-environment node
import { describe, expect, it } from 'vitest'
import zhCN from '@/messages/zh-CN/parser'
import zhTW from '@/messages/zh-TW/parser'
import en from '@/messages/en/parser'
import ja from '@/messages/ja/parser'
import es from '@/messages/es/parser'
import ko from '@/messages/ko/parser'
import { leafKeys } from '@/messages/merge'
import type { MessageTree } from '@/messages/types'
import {
  adjustHourByPeriod,
  createTimeRange,
  generateTags,
  hasValidTimePatternAtStart,
  normalizeInputTimestamps,
  PARSER_ERRORS,
  parseMultipleRecords,
  parseOpenStart,
  parseTimeRecord,
  preprocessMultilineInput,
  splitCrossDayRecord,
  type ParseResult,
} from './timeParser'
import { cleanContent, ENTRY_NOTICES, formatDuration, formatTime, reviewEntry } from './timeParserPreview'
import { instantToWallClock, TimeZoneError } from '@/core/time/timeZone'

const ZONE = 'Asia/Shanghai'
const DAY = '2026-11-05'
// 10:15 on the selected day in Shanghai: lines that run "from now" start here.
const NOW = Date.parse('2026-11-05T10:15:00+08:00')
const OPTIONS = { timeZone: ZONE, now: NOW }

/** A result as the preview shows it: wall clocks "MM-DDTHH:mm" in the zone. */
function view(result: ParseResult, zone = ZONE) {
  const clock = (date: Date | null) => (date ? instantToWallClock(date, zone).slice(5) : null)
  return {
    start: clock(result.startTime),
    end: clock(result.endTime),
    content: result.content,
    duration: result.duration,
    error: result.error,
  }
}

function valid(start: string, end: string, content: string, duration: number) {
  return { start, end, content, duration, error: null }
}

describe('every time pattern, in the order tried', () => {
  it.each([
    // four-digit clocks
    ['0900-1030 读书', [valid('11-05T09:00', '11-05T10:30', '读书', 90)]],
    ['0900 – 1030 读书', [valid('11-05T09:00', '11-05T10:30', '读书', 90)]],
    // H:MM ranges
    ['9:00-10:30 读书 #学习', [valid('11-05T09:00', '11-05T10:30', '读书 #学习', 90)]],
    ['9：00 - 10：30 读书', [valid('11-05T09:00', '11-05T10:30', '读书', 90)]],
    ['23:00-25:00 加班', [valid('11-05T23:00', '11-06T01:00', '加班', 120)]],
    ['9:00-30:00 守夜', [valid('11-05T09:00', '11-06T06:00', '守夜', 1260)]],
    // period, H点M到H点
    ['下午3点10到5点 开会', [valid('11-05T15:10', '11-05T17:00', '开会', 110)]],
    ['早上7点5到8点 晨跑', [valid('11-05T07:05', '11-05T08:00', '晨跑', 55)]],
    // whole hours
    ['3点到5点 开会', [valid('11-05T03:00', '11-05T05:00', '开会', 120)]],
    ['3点-5点 开会', [valid('11-05T03:00', '11-05T05:00', '开会', 120)]],
    ['下午3点到5点 开会', [valid('11-05T15:00', '11-05T17:00', '开会', 120)]],
    // H点MM or H:MM with 到
    ['3点10到5点20 开会', [valid('11-05T03:10', '11-05T05:20', '开会', 130)]],
    ['9:30 到 10:00 开会', [valid('11-05T09:30', '11-05T10:00', '开会', 30)]],
    ['晚上8:10到9:20 散步', [valid('11-05T20:10', '11-05T21:20', '散步', 70)]],
    // optional period, minutes with 分 or 半
    ['上午9点15分到11点半 上课', [valid('11-05T09:15', '11-05T11:30', '上课', 135)]],
    ['晚上8点10分到9点半 跑步', [valid('11-05T20:10', '11-05T21:30', '跑步', 80)]],
    ['3点到5点半 跑步', [valid('11-05T03:00', '11-05T05:30', '跑步', 150)]],
    ['9点到11点15分 写作', [valid('11-05T09:00', '11-05T11:15', '写作', 135)]],
    ['下午3点10到5点半 开会', [valid('11-05T15:10', '11-05T17:30', '开会', 140)]],
    ['3点10到5点20分 开会', [valid('11-05T03:10', '11-05T05:20', '开会', 130)]],
    // a length from now
    ['1.5小时 写周报', [valid('11-05T10:15', '11-05T11:45', '写周报', 90)]],
    ['读书1小时', [valid('11-05T10:15', '11-05T11:15', '读书', 60)]],
    ['45分钟 冥想', [valid('11-05T10:15', '11-05T11:00', '冥想', 45)]],
    ['2个小时 练琴', [valid('11-05T10:15', '11-05T12:15', '练琴', 120)]],
    // a length from a start
    ['从9点30分开始2小时 复习', [valid('11-05T09:30', '11-05T11:30', '复习', 120)]],
    ['从9点开始30分钟 早读', [valid('11-05T09:00', '11-05T09:30', '早读', 30)]],
    ['从23点开始2小时 加班', [valid('11-05T23:00', '11-06T01:00', '加班', 120)]],
  ])('%s', (line, expected) => {
    expect(parseMultipleRecords(line, DAY, OPTIONS).map((result) => view(result))).toEqual(expected)
  })

  it('a length from now ignores the selected day', () => {
    const [result] = parseMultipleRecords('1.5小时 写周报', '2026-01-01', OPTIONS)
    expect(view(result)).toEqual(valid('11-05T10:15', '11-05T11:45', '写周报', 90))
  })

  it('an impossible four-digit clock is skipped in favour of a later pattern', () => {
    expect(view(parseTimeRecord('2460-1030 9:00-10:00 读书', DAY, OPTIONS))).toEqual(
      valid('11-05T09:00', '11-05T10:00', '2460-1030  读书', 60),
    )
  })
})

describe('position rules', () => {
  it.each([
    ['读书1小时', true], // prefix of two characters
    ['(读书) 1小时', true], // brackets and blanks do not count
    ['看电影2小时', false], // prefix of three
    ['花了1小时 等车', false],
    ['等了30分钟 公交', false],
    ['大约2小时 打扫', false],
    ['约1小时 跑步', false],
    ['差不多1小时 午睡', false],
    ['今天上午在图书馆看书 9:00-10:00', true], // ten characters before the range
    ['今天上午在图书馆里看书 9:00-10:00', false], // eleven
    [`读书${' '.repeat(40)}9:00-10:00`, true],
    [`读书${' '.repeat(50)}9:00-10:00`, false], // starts after the 51st character
    ['9:30 读书', false], // a start alone opens no entry
    ['2026-11-05 09:00 - 2026-11-05 10:00 会议', true],
  ])('%j opens an entry: %s', (line, opens) => {
    expect(hasValidTimePatternAtStart(line)).toBe(opens)
  })

  it.each([
    ['看电影2小时', '看电影2小时'],
    ['花了1小时 等车', '花了1小时 等车'],
  ])('%j is no record and keeps the whole text', (line, content) => {
    const result = parseTimeRecord(line, DAY, OPTIONS)
    expect(result).toMatchObject({ isValid: false, error: '无法识别时间格式', content, startTime: null })
  })
})

describe('errors', () => {
  it.each([
    ['', '输入为空', null, null, ''],
    ['   ', '输入为空', null, null, ''],
    ['9:30 到 10:00', '缺少活动内容', '11-05T09:30', '11-05T10:00', ''],
    ['0分钟 发呆', '结束时间必须晚于开始时间', '11-05T10:15', '11-05T10:15', '发呆'],
    ['从9点开始0小时 发呆', '结束时间必须晚于开始时间', '11-05T09:00', '11-05T09:00', '发呆'],
    ['9:00-48:00 通宵', '结束时间必须晚于开始时间', '11-05T09:00', '11-05T00:00', '通宵'],
    ['9:30 读书', '只有开始时间', '11-05T09:30', null, '读书'],
    ['9:30~10:00 开会', '无法识别时间格式', null, null, '9:30~10:00 开会'],
    ['2400-2500 读书', '无法识别时间格式', null, null, '2400-2500 读书'],
    ['随便写写', '无法识别时间格式', null, null, '随便写写'],
  ])('%j fails with %s', (line, error, start, end, content) => {
    const result = parseTimeRecord(line, DAY, OPTIONS)
    expect(result.isValid).toBe(false)
    expect(view(result)).toMatchObject({ error, start, end, content })
    expect(result.errorKey).toBe(`timeParser.errors.${result.errorCode}`)
  })

  it('a wall clock skipped by the clock change is refused with the zone text', () => {
    const options = { timeZone: 'America/New_York', now: NOW }
    for (const line of ['2:30-3:30 读书', '2:30 读书', '从2点30分开始1小时 读书']) {
      const result = parseTimeRecord(line, '2026-03-08', options)
      expect(result).toMatchObject({
        isValid: false,
        error: '该时间在当前时区不存在，请选择其他时间',
        content: '读书',
      })
    }
  })

  it('a range carried beyond the next day is refused, also at the end of a month', () => {
    const result = parseTimeRecord('9:00-50:00 通宵', '2026-01-31', OPTIONS)
    expect(view(result)).toMatchObject({
      start: '01-31T09:00',
      end: '01-31T02:00',
      error: '结束时间必须晚于开始时间',
    })
  })
})

describe('open start', () => {
  it.each([
    ['9:30 读书', '11-05T09:30', '读书'],
    ['下午3点半 开会', '11-05T15:30', '开会'],
    ['晚上8点 散步', '11-05T20:00', '散步'],
    ['9点15分 读书', '11-05T09:15', '读书'],
    ['中午12点 午饭', '11-05T12:00', '午饭'],
  ])('%j starts at %s', (line, start, content) => {
    const result = parseTimeRecord(line, DAY, OPTIONS)
    expect(result).toMatchObject({ openStart: true, isValid: false, error: '只有开始时间', endTime: null })
    expect(view(result)).toMatchObject({ start, content })
    expect(instantToWallClock(parseOpenStart(line, DAY, OPTIONS)!.startTime, ZONE).slice(5)).toBe(start)
  })

  it.each([
    '9:30',
    '9:30 到10点',
    '9:30 -',
    '9:30 ~ 10:00 开会',
    '24:00 读书',
    '9:60 读书',
    '9:305 读书',
    '中午13点 午饭',
  ])('%j is no open start', (line) => {
    expect(parseOpenStart(line, DAY, OPTIONS)).toBeNull()
  })
})

describe('period words', () => {
  it.each([
    ['早上', 7, 7],
    ['上午', 11, 11],
    ['上午', 0, 0],
    ['中午', 12, 12],
    ['中午', 1, 13],
    ['中午', 0, 12],
    ['下午', 0, 12],
    ['下午', 1, 13],
    ['下午', 11, 23],
    ['下午', 12, 12],
    ['下午', 15, 15],
    ['晚上', 0, 0],
    ['晚上', 8, 20],
    ['晚上', 12, 12],
    ['傍晚', 6, 18],
    [null, 9, 9],
  ])('%s %i o’clock is %i', (period, hour, expected) => {
    expect(adjustHourByPeriod(hour, period)).toBe(expected)
  })
})

describe('splitting at midnight', () => {
  it.each([
    [
      '2330-0100 加班',
      [valid('11-05T23:30', '11-06T00:00', '加班', 30), valid('11-06T00:00', '11-06T01:00', '加班', 60)],
    ],
    ['22:00-00:00 看书', [valid('11-05T22:00', '11-06T00:00', '看书', 120)]],
    [
      '10:00-10:00 值班',
      [valid('11-05T10:00', '11-06T00:00', '值班', 840), valid('11-06T00:00', '11-06T10:00', '值班', 600)],
    ],
  ])('%s', (line, expected) => {
    expect(parseMultipleRecords(line, DAY, OPTIONS).map((result) => view(result))).toEqual(expected)
  })

  it('keeps the whole range on the entry and its parts beside it', () => {
    const result = parseTimeRecord('2330-0100 加班', DAY, OPTIONS)
    expect(result).toMatchObject({ isValid: true, isCrossDayRecord: true, duration: 90 })
    expect(result.splitRecords?.map((part) => [part.duration, part.isCrossDayRecord, part.original])).toEqual(
      [
        [30, false, '2330-0100 加班'],
        [60, false, '2330-0100 加班'],
      ],
    )
  })

  it('a length from now that passes midnight is split too', () => {
    const lateNight = { timeZone: ZONE, now: Date.parse('2026-11-05T23:30:00+08:00') }
    expect(parseMultipleRecords('2小时 加班', DAY, lateNight).map((result) => view(result))).toEqual([
      valid('11-05T23:30', '11-06T00:00', '加班', 30),
      valid('11-06T00:00', '11-06T01:30', '加班', 90),
    ])
  })

  it('counts the real minutes of a night with a clock change', () => {
    // Berlin turns 03:00 back to 02:00 in the night to 25 October 2026.
    const options = { timeZone: 'Europe/Berlin', now: NOW }
    const parts = parseMultipleRecords('22:00-03:00 夜班', '2026-10-24', options)
    expect(parts.map((part) => view(part, 'Europe/Berlin'))).toEqual([
      valid('10-24T22:00', '10-25T00:00', '夜班', 120),
      valid('10-25T00:00', '10-25T03:00', '夜班', 240),
    ])
  })

  it('splits at the first instant of a day whose midnight the zone skips', () => {
    // Santiago jumps from 00:00 to 01:00 on 6 September 2026.
    const parts = splitCrossDayRecord(
      new Date('2026-09-06T03:00:00Z'),
      new Date('2026-09-06T05:00:00Z'),
      '值班',
      '23:00-02:00 值班',
      { timeZone: 'America/Santiago' },
    )
    expect(
      parts.map((part) => [part.startTime?.toISOString(), part.endTime?.toISOString(), part.duration]),
    ).toEqual([
      ['2026-09-06T03:00:00.000Z', '2026-09-06T04:00:00.000Z', 60],
      ['2026-09-06T04:00:00.000Z', '2026-09-06T05:00:00.000Z', 60],
    ])
  })

  it('leaves out a part that rounds to no minute', () => {
    const parts = splitCrossDayRecord(
      new Date('2026-11-05T23:59:50+08:00'),
      new Date('2026-11-06T01:00:00+08:00'),
      '收尾',
      '收尾',
      OPTIONS,
    )
    expect(parts.map((part) => view(part))).toEqual([valid('11-06T00:00', '11-06T01:00', '收尾', 60)])
  })
})

describe('building a range', () => {
  it.each([
    [23, 30, 1, 0, '11-05T23:30', '11-06T01:00', 90, true],
    [22, 0, 0, 0, '11-05T22:00', '11-06T00:00', 120, false],
    [10, 0, 10, 0, '11-05T10:00', '11-06T10:00', 1440, true],
    [9, 75, 10, 0, '11-05T10:15', '11-06T10:00', 1425, true],
  ])('%i:%i to %i:%i', (sh, sm, eh, em, start, end, duration, isCrossDay) => {
    const range = createTimeRange(DAY, sh, sm, eh, em, OPTIONS)
    expect(instantToWallClock(range.startTime, ZONE).slice(5)).toBe(start)
    expect(instantToWallClock(range.endTime, ZONE).slice(5)).toBe(end)
    expect([range.duration, range.isCrossDay]).toEqual([duration, isCrossDay])
  })

  it('the base date may be an instant, read in the account zone', () => {
    const range = createTimeRange(new Date('2026-11-04T17:00:00Z'), 9, 0, 10, 0, OPTIONS)
    expect(range.startTime.toISOString()).toBe('2026-11-05T01:00:00.000Z')
  })

  it('refuses a wall clock the zone skips', () => {
    expect(() => createTimeRange('2026-03-29', 2, 30, 4, 0, { timeZone: 'Europe/Berlin' })).toThrow(
      TimeZoneError,
    )
  })
})

describe('timestamps typed by input methods', () => {
  it.each([
    ['2026-11-05 09:12:33 - 2026-11-05 10:00:00 会议', '2026-11-10', '09:12 - 10:00 会议', '2026-11-05'],
    ['2026.11.5 9:12 至 2026.11.5 10:00 开会', '2026-11-10', '09:12 至 10:00 开会', '2026-11-05'],
    ['2026年11月5日 星期四 9时12分 读书', '2026-11-10', '09:12 读书', '2026-11-05'],
    ['2026年11月5日周四 9:00到10:00 读书', '2026-11-10', '09:00到10:00 读书', '2026-11-05'],
    ['2026/11/5 9时12分33秒 读书', '2026-11-10', '09:12 读书', '2026-11-05'],
    ['9:00:00-10:30:15 读书', DAY, '9:00-10:30 读书', DAY],
    ['9：00：00到10：30：15 读书', DAY, '9：00到10：30 读书', DAY], // full-width colons count as colons
    ['9:00:00 读书', DAY, '9:00 读书', DAY],
    ['会议 2026-11-05 09:12', DAY, '会议 2026-11-05 09:12', DAY], // not within the first three characters
    [
      '2026-11-05 09:00 读书 2026-11-05 10:00',
      DAY,
      '09:00 读书 2026-11-05 10:00', // something other than a separator between them
      '2026-11-05',
    ],
    [
      '2026-11-04 09:00 - 2026-11-04 10:00 - 2026-11-04 11:00 x',
      DAY,
      '09:00 - 10:00 - 2026-11-04 11:00 x', // a third one stays
      '2026-11-04',
    ],
    ['2026-11-04 24:00 x', DAY, '2026-11-04 24:00 x', DAY],
    ['2026-11-04 09:60 x', DAY, '2026-11-04 09:60 x', DAY],
    ['2026-02-30 09:00 - 10:00 x', DAY, '09:00 - 10:00 x', DAY], // the date does not exist
  ])('%j on %s reads %j on %s', (text, base, expectedText, expectedBase) => {
    expect(normalizeInputTimestamps(text, base)).toEqual({ text: expectedText, baseDate: expectedBase })
  })

  it('a range typed with timestamps lands on their date, whatever day is selected', () => {
    const result = parseTimeRecord('2026-11-05 09:12:33 - 2026-11-05 10:00:00 会议', '2026-11-10', OPTIONS)
    expect(view(result)).toEqual(valid('11-05T09:12', '11-05T10:00', '会议', 48))
    expect(result.original).toBe('2026-11-05 09:12:33 - 2026-11-05 10:00:00 会议')
  })
})

describe('several lines', () => {
  it('notes under a timed line belong to it', () => {
    const text = '9:00-10:00 读书\n笔记若干\n\n  10:00-11:00 开会  '
    expect(preprocessMultilineInput(text)).toEqual(['9:00-10:00 读书\n笔记若干', '10:00-11:00 开会'])
    expect(parseMultipleRecords(text, DAY, OPTIONS).map((result) => view(result))).toEqual([
      valid('11-05T09:00', '11-05T10:00', '读书\n笔记若干', 60),
      valid('11-05T10:00', '11-05T11:00', '开会', 60),
    ])
  })

  it('lines before the first timed line are entries of their own', () => {
    expect(preprocessMultilineInput('早安\r\n今天\r\n9:00-10:00 读书\r\n9:30 读书')).toEqual([
      '早安',
      '今天',
      '9:00-10:00 读书\n9:30 读书',
    ])
  })

  it('each entry moves its own date by its timestamps', () => {
    const text = '2026-11-01 09:00 - 2026-11-01 10:00 晨会\n11:00-12:00 写作'
    expect(parseMultipleRecords(text, DAY, OPTIONS).map((result) => view(result).start)).toEqual([
      '11-01T09:00',
      '11-05T11:00',
    ])
  })

  it('empty text gives no entry', () => {
    expect(parseMultipleRecords(' \n \n', DAY, OPTIONS)).toEqual([])
  })
})

describe('account time zone', () => {
  it('places the same line on the wall clock of the zone passed in', () => {
    const line = '9:00-10:00 读书'
    const shanghai = parseTimeRecord(line, DAY, { timeZone: 'Asia/Shanghai' })
    const newYork = parseTimeRecord(line, DAY, { timeZone: 'America/New_York' })
    expect(shanghai.startTime?.toISOString()).toBe('2026-11-05T01:00:00.000Z')
    expect(newYork.startTime?.toISOString()).toBe('2026-11-05T14:00:00.000Z')
  })

  it('an unknown zone name falls back instead of failing', () => {
    expect(parseTimeRecord('9:00-10:00 读书', DAY, { timeZone: 'Mars/Olympus' }).isValid).toBe(true)
  })
})

describe('presentation', () => {
  it.each([
    [90, '1小时30分钟'],
    [120, '2小时'],
    [45, '45分钟'],
    [0, '0分钟'],
    [59.6, '1小时'],
  ])('%d minutes read %s', (minutes, text) => {
    expect(formatDuration(minutes)).toBe(text)
  })

  it('durations take the units of another language', () => {
    const units = {
      hours: (h: number) => `${h} h`,
      minutes: (m: number) => `${m} min`,
      hoursMinutes: (h: number, m: number) => `${h} h ${m} min`,
    }
    expect(formatDuration(90, units)).toBe('1 h 30 min')
  })

  it('times are shown on the 24-hour clock of the zone', () => {
    const instant = new Date('2026-11-05T13:05:00Z')
    expect(formatTime(instant, 'Asia/Shanghai')).toBe('21:05')
    expect(formatTime(instant, 'America/New_York')).toBe('08:05')
    expect(formatTime(new Date(Number.NaN), ZONE)).toBe('')
  })

  it.each([
    ['读书 #学习', '读书'],
    ['#工作/项目A 写方案  #x', '写方案'],
    ['读书  #a\n\n  笔记   若干 ', '读书\n笔记 若干'],
    ['# 读书', '# 读书'],
  ])('the saved activity of %j is %j', (content, cleaned) => {
    expect(cleanContent(content)).toBe(cleaned)
  })

  it('the line of the example record gives its tag and its saved activity', () => {
    const result = parseTimeRecord('9:00-10:30 读书 #学习', DAY, OPTIONS)
    expect(generateTags(result.content, [])).toMatchObject({ tags: ['学习'], newTags: ['学习'] })
    expect(cleanContent(result.content)).toBe('读书')
  })
})

describe('the preview of an entry', () => {
  const entry = (content: string) => parseTimeRecord(`9:00-10:00 ${content}`, DAY, OPTIONS)

  it('refuses content over 500 characters and names the count', () => {
    const review = reviewEntry(entry('读'.repeat(501)), ZONE)
    expect(review.savable).toBe(false)
    expect(review.issue).toMatchObject({ key: 'timeRecord.input.tooLong', params: { count: 501 } })
    expect(review.issue?.text).toBe('记录内容过长（501字），超过限制（500字）。建议分成多条记录或精简内容。')
  })

  it('saves long content with a warning', () => {
    const review = reviewEntry(entry('读'.repeat(450)), ZONE)
    expect(review).toMatchObject({ savable: true, issue: null })
    expect(review.warning?.text).toBe('内容较长（450字），建议精简到400字以内')
  })

  it.each([
    ['9:00-10:00 #学习', ENTRY_NOTICES.contentOnly.text],
    ['9:30 读书', '从 09:30 开始：保存后显示为“进行中”，做完点“结束”补上结束时间'],
    ['随便写写', '无法识别时间格式'],
  ])('%j is not savable: %s', (line, text) => {
    const review = reviewEntry(parseTimeRecord(line, DAY, OPTIONS), ZONE)
    expect(review).toMatchObject({ savable: false, issue: { text } })
  })
})

describe('catalogues', () => {
  const catalogues: Record<string, MessageTree> = { zhTW, en, ja, es, ko }

  it('Simplified Chinese holds the texts the parser returns', () => {
    const tree = zhCN as MessageTree
    const errors = (tree.timeParser as MessageTree).errors as MessageTree
    expect(errors).toEqual(PARSER_ERRORS)
    for (const notice of Object.values(ENTRY_NOTICES)) {
      const text = notice.key
        .split('.')
        .reduce<string | MessageTree>((node, key) => (node as MessageTree)[key], tree)
      expect(text).toBe(notice.text)
    }
  })

  it.each(Object.keys(catalogues))('%s has every key and keeps every placeholder', (locale) => {
    const catalogue = catalogues[locale]
    expect(leafKeys(catalogue).sort()).toEqual(leafKeys(zhCN).sort())
    for (const key of leafKeys(zhCN)) {
      const read = (tree: MessageTree) =>
        key
          .split('.')
          .reduce<string | MessageTree>((node, part) => (node as MessageTree)[part], tree) as string
      const placeholders = (text: string) => (text.match(/\{\w+\}/g) ?? []).sort()
      expect(placeholders(read(catalogue))).toEqual(placeholders(read(zhCN)))
    }
  })
})
