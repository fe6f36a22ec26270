// @vitest-environment node
import fc from 'fast-check'
import { describe, expect, it } from 'vitest'
import { parseMultipleRecords, parseTimeRecord, splitCrossDayRecord, type ParseResult } from './timeParser'
import { dayBounds, instantToWallClock } from '@/core/time/timeZone'

const ZONES = [
  'Asia/Shanghai',
  'America/New_York',
  'Europe/Berlin',
  'Australia/Lord_Howe',
  'America/Santiago',
  'UTC',
]
const MINUTE = 60_000
const FIRST = Date.parse('1990-01-01T00:00:00Z')
const LAST = Date.parse('2040-12-31T00:00:00Z')

// Pieces of the lines people type, so that generated text often comes close to a time expression.
const piece = fc.oneof(
  {
    weight: 6,
    arbitrary: fc.constantFrom(
      '9',
      '09',
      '23',
      '0',
      '12',
      '24',
      '30',
      '99',
      '0900',
      '2330',
      '1.5',
      '0.5',
      '2026',
      '11',
      '05',
      ':',
      '：',
      '-',
      '–',
      '~',
      '/',
      '.',
      ' ',
      '  ',
      '\n',
      '到',
      '至',
      '点',
      '分',
      '半',
      '时',
      '秒',
      '年',
      '月',
      '日',
      '周四',
      '星期天',
      '从',
      '开始',
      '个',
      '小时',
      '分钟',
      '早上',
      '上午',
      '中午',
      '下午',
      '晚上',
      '傍晚',
      '读书',
      '花了',
      '约',
      '(',
      '）',
      '，',
      '#学习',
      '#工作/项目A',
      '😊',
    ),
  },
  { weight: 2, arbitrary: fc.integer({ min: 0, max: 9999 }).map(String) },
  { weight: 1, arbitrary: fc.string({ maxLength: 4 }) },
)
const typedText = fc.array(piece, { maxLength: 16 }).map((pieces) => pieces.join(''))
const hour = fc.integer({ min: 0, max: 26 })
const minute = fc.integer({ min: 0, max: 59 }).map((m) => String(m).padStart(2, '0'))
const period = fc.constantFrom('', '早上', '上午', '中午', '下午', '晚上', '傍晚')
const amount = fc.constantFrom('0', '0.5', '1', '1.5', '2', '3.25', '12', '24', '30')
const unit = fc.constantFrom('小时', '分钟', '个小时')
// Well-formed time expressions with random clocks, so that ranges past midnight come up often.
const timedLine = fc
  .oneof(
    fc.tuple(hour, minute, hour, minute).map(([a, b, c, d]) => `${a}:${b}-${c}:${d}`),
    fc
      .tuple(hour, minute, hour, minute)
      .map(([a, b, c, d]) => `${String(a).padStart(2, '0')}${b}-${String(c).padStart(2, '0')}${d}`),
    fc.tuple(period, hour, minute, hour).map(([p, a, b, c]) => `${p}${a}点${b}到${c}点`),
    fc.tuple(period, hour, hour).map(([p, a, b]) => `${p}${a}点到${b}点`),
    fc.tuple(period, hour, minute, hour).map(([p, a, b, c]) => `${p}${a}点${b}分到${c}点半`),
    fc.tuple(amount, unit).map(([a, u]) => `${a}${u}`),
    fc.tuple(hour, minute, amount, unit).map(([a, b, n, u]) => `从${a}点${b}分开始${n}${u}`),
  )
  .chain((time) => fc.constantFrom(`${time} 加班`, `${time}`, `读书${time}`, `${time} #学习`))
const anyText = fc.oneof(timedLine, typedText, fc.string({ unit: 'binary', maxLength: 60 }))
const zone = fc.constantFrom(...ZONES, 'Not/AZone', '')
const knownZone = fc.constantFrom(...ZONES)
const baseDate = fc.oneof(
  fc.integer({ min: FIRST, max: LAST }).map((ms) => new Date(ms).toISOString().slice(0, 10)),
  // Days with a clock change in the zones above.
  fc.constantFrom(
    '2026-03-08',
    '2026-11-01',
    '2026-03-29',
    '2026-10-25',
    '2026-04-05',
    '2026-10-04',
    '2026-09-06',
  ),
  fc.constantFrom('', 'not a date', '2026-02-30'),
)
const wholeMinute = fc.integer({ min: FIRST / MINUTE, max: LAST / MINUTE }).map((minute) => minute * MINUTE)

function everyResult(results: ParseResult[]): ParseResult[] {
  return results.flatMap((result) => [result, ...(result.splitRecords ?? [])])
}

function expectSplitKeepsEveryMinute(
  whole: { start: number; end: number; duration: number },
  parts: ParseResult[],
  timeZone: string,
) {
  expect(parts.reduce((sum, part) => sum + part.duration, 0)).toBe(whole.duration)
  expect(parts[0].startTime!.getTime()).toBe(whole.start)
  for (let i = 1; i < parts.length; i += 1) {
    const boundary = parts[i].startTime!.getTime()
    expect(boundary).toBe(parts[i - 1].endTime!.getTime())
    // The boundary is where a day of the zone begins.
    const date = instantToWallClock(boundary, timeZone).slice(0, 10)
    expect(new Date(dayBounds(date, timeZone).start).getTime()).toBe(boundary)
  }
  expect(parts.every((part) => part.isValid && !part.isCrossDayRecord && part.duration > 0)).toBe(true)
}

describe('the parser on any input', () => {
  it('never throws, and every valid result ends after it starts', () => {
    fc.assert(
      fc.property(
        anyText,
        baseDate,
        zone,
        fc.integer({ min: FIRST, max: LAST }),
        (text, base, timeZone, now) => {
          const options = { timeZone, now }
          const results = [...parseMultipleRecords(text, base, options), parseTimeRecord(text, base, options)]
          for (const result of everyResult(results)) {
            if (!result.isValid) {
              expect(result.error).toBeTruthy()
              continue
            }
            expect(result.startTime!.getTime()).toBeLessThan(result.endTime!.getTime())
            expect(result.error).toBeNull()
          }
        },
      ),
      { numRuns: 1500 },
    )
  })

  it('a record split at midnight loses and adds no minute', () => {
    let splitsSeen = 0
    fc.assert(
      fc.property(
        fc.oneof(timedLine, typedText),
        baseDate,
        knownZone,
        wholeMinute,
        (text, base, timeZone, now) => {
          const result = parseTimeRecord(text, base, { timeZone, now })
          if (!result.isCrossDayRecord) return
          splitsSeen += 1
          const whole = {
            start: result.startTime!.getTime(),
            end: result.endTime!.getTime(),
            duration: result.duration,
          }
          expectSplitKeepsEveryMinute(whole, result.splitRecords!, timeZone)
        },
      ),
      { numRuns: 1500 },
    )
    // The generator must actually reach split records for the property to mean anything.
    expect(splitsSeen).toBeGreaterThan(10)
  })

  it('splitting any range of whole minutes keeps its length', () => {
    fc.assert(
      fc.property(wholeMinute, fc.integer({ min: 1, max: 1440 }), knownZone, (start, minutes, timeZone) => {
        const end = start + minutes * MINUTE
        const parts = splitCrossDayRecord(new Date(start), new Date(end), '值班', '值班', { timeZone })
        expectSplitKeepsEveryMinute({ start, end, duration: minutes }, parts, timeZone)
        expect(parts.at(-1)!.endTime!.getTime()).toBe(end)
      }),
      { numRuns: 1000 },
    )
  })
})
