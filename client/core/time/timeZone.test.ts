// @vitest-environment node
import fc from 'fast-check'
import { describe, expect, it } from 'vitest'
import {
  addDaysToDate,
  calendarDateOfWallTime,
  dateTimeAtMinute,
  dayBounds,
  formatWallTime,
  instantToWallClock,
  monthBounds,
  parseTimestamp,
  resolveAccountTimeZone,
  TimeZoneError,
  todayInZone,
  toUtcIsoString,
  wallClockToInstant,
  wallTimeMs,
  yearBounds,
} from './timeZone'

const SKIPPED = '该时间在当前时区不存在，请选择其他时间'

function failure(run: () => unknown): string {
  try {
    run()
  } catch (error) {
    expect(error).toBeInstanceOf(TimeZoneError)
    return (error as Error).message
  }
  return 'no failure'
}

describe('account time zone', () => {
  it.each([
    [
      'the user setting wins',
      { settings: { timezone: 'Europe/Berlin' }, timezone: 'America/New_York' },
      'UTC',
      'Europe/Berlin',
    ],
    [
      '"auto" falls through to the account zone',
      { settings: { timezone: 'auto' }, timezone: 'America/New_York' },
      'UTC',
      'America/New_York',
    ],
    [
      'unknown names fall through to the system zone',
      { settings: { timezone: 'Mars/Olympus' }, timezone: '' },
      'Australia/Lord_Howe',
      'Australia/Lord_Howe',
    ],
    [
      'a non-string setting is ignored',
      { settings: { timezone: 8 }, timezone: null },
      'Europe/Berlin',
      'Europe/Berlin',
    ],
    ['no user uses the system zone', null, 'America/New_York', 'America/New_York'],
    ['no usable zone anywhere gives Shanghai', { settings: null }, null, 'Asia/Shanghai'],
    ['an unknown system zone gives Shanghai', {}, 'Mars/Olympus', 'Asia/Shanghai'],
  ])('%s', (_name, user, system, expected) => {
    expect(resolveAccountTimeZone(user, system)).toBe(expected)
  })
})

describe('wall clock to instant across daylight-saving changes', () => {
  it.each([
    // zone, wall clock, instant
    ['America/New_York', '2026-03-08T01:59', '2026-03-08T06:59:00.000Z'],
    ['America/New_York', '2026-03-08T03:00', '2026-03-08T07:00:00.000Z'],
    ['America/New_York', '2026-11-01T00:59', '2026-11-01T04:59:00.000Z'],
    ['America/New_York', '2026-11-01T01:30', '2026-11-01T05:30:00.000Z'], // repeated hour: first occurrence
    ['America/New_York', '2026-11-01T02:00', '2026-11-01T07:00:00.000Z'],
    ['Europe/Berlin', '2026-03-29T01:59', '2026-03-29T00:59:00.000Z'],
    ['Europe/Berlin', '2026-03-29T03:00', '2026-03-29T01:00:00.000Z'],
    ['Europe/Berlin', '2026-10-25T02:30', '2026-10-25T00:30:00.000Z'], // repeated hour: first occurrence
    ['Europe/Berlin', '2026-10-25T03:00', '2026-10-25T02:00:00.000Z'],
    ['Australia/Lord_Howe', '2026-04-05T01:29', '2026-04-04T14:29:00.000Z'],
    ['Australia/Lord_Howe', '2026-04-05T01:45', '2026-04-04T14:45:00.000Z'], // repeated half hour
    ['Australia/Lord_Howe', '2026-04-05T02:00', '2026-04-04T15:30:00.000Z'],
    ['Australia/Lord_Howe', '2026-10-04T01:59', '2026-10-03T15:29:00.000Z'],
    ['Australia/Lord_Howe', '2026-10-04T02:30', '2026-10-03T15:30:00.000Z'],
    ['Asia/Shanghai', '2026-11-05T09:00', '2026-11-05T01:00:00.000Z'],
    ['Asia/Shanghai', '1988-04-17T03:00', '1988-04-16T18:00:00.000Z'],
    ['Asia/Shanghai', '1988-09-11T01:30', '1988-09-10T16:30:00.000Z'], // repeated hour of 1988
    ['Asia/Shanghai', '2026-11-05 09:00', '2026-11-05T01:00:00.000Z'],
  ])('%s %s is %s', (zone, wallClock, instant) => {
    expect(wallClockToInstant(wallClock, zone)).toBe(instant)
  })

  it.each([
    ['America/New_York', '2026-03-08T02:00'],
    ['America/New_York', '2026-03-08T02:30'],
    ['Europe/Berlin', '2026-03-29T02:59'],
    ['Australia/Lord_Howe', '2026-10-04T02:00'],
    ['Australia/Lord_Howe', '2026-10-04T02:15'],
    ['Asia/Shanghai', '1988-04-17T02:30'],
  ])('%s %s is skipped by the clock change and refused', (zone, wallClock) => {
    expect(failure(() => wallClockToInstant(wallClock, zone))).toBe(SKIPPED)
  })

  it.each(['2026-02-30T10:00', '2026-11-05T24:00', '2026-11-05T09:60', '2026-11-05', '', 'tomorrow'])(
    'the unreadable wall clock %j is refused',
    (wallClock) => {
      expect(failure(() => wallClockToInstant(wallClock, 'Asia/Shanghai'))).toBe('请选择有效时间')
    },
  )

  it.each([
    ['America/New_York', '2026-11-01T05:30:00.000Z', '2026-11-01T01:30'],
    ['America/New_York', '2026-11-01T06:30:00.000Z', '2026-11-01T01:30'],
    ['Europe/Berlin', '2026-03-29T01:00:00.000Z', '2026-03-29T03:00'],
    ['Australia/Lord_Howe', '2026-10-03T15:29:00.000Z', '2026-10-04T01:59'],
    ['Australia/Lord_Howe', '2026-10-03T15:30:00.000Z', '2026-10-04T02:30'],
    ['Asia/Shanghai', '2026-11-05T01:00:00.000Z', '2026-11-05T09:00'],
    ['Asia/Shanghai', 'not a time', ''],
  ])('the instant %s %s reads %j on the wall clock', (zone, instant, wallClock) => {
    expect(instantToWallClock(instant, zone)).toBe(wallClock)
  })

  it("today's date follows the zone, not the device", () => {
    const instant = Date.parse('2026-11-05T23:30:00Z')
    expect(todayInZone('Asia/Shanghai', instant)).toBe('2026-11-06')
    expect(todayInZone('America/New_York', instant)).toBe('2026-11-05')
  })
})

describe('day, month and year bounds', () => {
  it.each([
    [
      'a plain day in Shanghai',
      '2026-11-05',
      'Asia/Shanghai',
      '2026-11-04T16:00:00.000Z',
      '2026-11-05T15:59:59.999Z',
    ],
    [
      'the 23-hour spring day in New York',
      '2026-03-08',
      'America/New_York',
      '2026-03-08T05:00:00.000Z',
      '2026-03-09T03:59:59.999Z',
    ],
    [
      'the 25-hour autumn day in Berlin',
      '2026-10-25',
      'Europe/Berlin',
      '2026-10-24T22:00:00.000Z',
      '2026-10-25T22:59:59.999Z',
    ],
    [
      'the 23½-hour spring day on Lord Howe',
      '2026-10-04',
      'Australia/Lord_Howe',
      '2026-10-03T13:30:00.000Z',
      '2026-10-04T12:59:59.999Z',
    ],
    [
      'a day without midnight starts at the jump',
      '2026-09-06',
      'America/Santiago',
      '2026-09-06T04:00:00.000Z',
      '2026-09-07T02:59:59.999Z',
    ],
  ])('%s', (_name, date, zone, start, end) => {
    expect(dayBounds(date, zone)).toEqual({ start, end })
  })

  it('a year in Shanghai runs from its first to its last millisecond of local time', () => {
    expect(yearBounds(2026, 'Asia/Shanghai')).toEqual({
      start: '2025-12-31T16:00:00.000Z',
      end: '2026-12-31T15:59:59.999Z',
    })
  })

  it('a month that contains a clock change keeps both offsets', () => {
    expect(monthBounds(2026, 3, 'Europe/Berlin')).toEqual({
      start: '2026-02-28T23:00:00.000Z',
      end: '2026-03-31T21:59:59.999Z',
    })
    expect(monthBounds(2026, 12, 'America/New_York')).toEqual({
      start: '2026-12-01T05:00:00.000Z',
      end: '2027-01-01T04:59:59.999Z',
    })
  })

  it.each([
    ['year 1899', () => yearBounds(1899, 'Asia/Shanghai'), '无效年份'],
    ['year 9999', () => yearBounds(9999, 'Asia/Shanghai'), '无效年份'],
    ['a fractional year', () => monthBounds(2026.5, 1, 'Asia/Shanghai'), '无效年份'],
    ['month 0', () => monthBounds(2026, 0, 'Asia/Shanghai'), '无效月份'],
    ['month 13', () => monthBounds(2026, 13, 'Asia/Shanghai'), '无效月份'],
    ['a day in 1899', () => dayBounds('1899-12-31', 'Asia/Shanghai'), '无效年份'],
    ['a day that does not exist', () => dayBounds('2026-02-29', 'Asia/Shanghai'), '请选择有效时间'],
  ])('%s is refused', (_name, run, message) => {
    expect(failure(run)).toBe(message)
  })
})

describe('timestamps from the service', () => {
  it.each([
    ['2026-11-05 09:00:00', '2026-11-05T01:00:00.000Z'],
    ['2026-11-05T09:00:00', '2026-11-05T01:00:00.000Z'],
    ['2026-11-05T09:00', '2026-11-05T01:00:00.000Z'],
    ['2026-11-05', '2026-11-04T16:00:00.000Z'],
    ['2026-11-05T09:00:00Z', '2026-11-05T09:00:00.000Z'],
    ['2026-11-05T09:00:00.250-05:00', '2026-11-05T14:00:00.250Z'],
    ['2026-11-05T09:00:00+0100', '2026-11-05T08:00:00.000Z'],
  ])('%s is the instant %s', (text, instant) => {
    expect(parseTimestamp(text)?.toISOString()).toBe(instant)
    expect(toUtcIsoString(text)).toBe(instant)
  })

  it('an unreadable timestamp gives no instant', () => {
    expect(parseTimestamp('yesterday')).toBeNull()
    expect(failure(() => toUtcIsoString('yesterday'))).toBe('请选择有效时间')
  })

  it('instants are written in UTC with Z and milliseconds', () => {
    expect(toUtcIsoString(new Date(Date.UTC(2026, 10, 5, 1, 2, 3)))).toBe('2026-11-05T01:02:03.000Z')
  })
})

describe('calendar dates', () => {
  it.each([
    ['2026-03-28', 1, '2026-03-29'],
    ['2026-10-25', 1, '2026-10-26'],
    ['2026-12-31', 1, '2027-01-01'],
    ['2028-03-01', -1, '2028-02-29'],
    ['2026-11-05', 0, '2026-11-05'],
  ])('%s moved by %i days is %s', (date, days, expected) => {
    expect(addDaysToDate(date, days)).toBe(expected)
  })

  it.each([
    [0, '2026-11-05', '00:00'],
    [615, '2026-11-05', '10:15'],
    [1440, '2026-11-06', '00:00'],
    [2900, '2026-11-07', '00:20'],
  ])('minute %i of 2026-11-05 is %s %s', (minutes, date, time) => {
    expect(dateTimeAtMinute('2026-11-05', minutes)).toEqual({ date, time })
  })
})

describe('calendar arithmetic', () => {
  it('agrees with Date.UTC, carries included', () => {
    fc.assert(
      fc.property(
        fc.integer({ min: 100, max: 9999 }),
        fc.integer({ min: -30, max: 30 }),
        fc.integer({ min: -40, max: 70 }),
        fc.integer({ min: -30, max: 120 }),
        fc.integer({ min: -90, max: 200 }),
        (year, month, day, hour, minute) => {
          expect(wallTimeMs(year, month, day, hour, minute)).toBe(
            Date.UTC(year, month - 1, day, hour, minute),
          )
          const date = calendarDateOfWallTime(Date.UTC(year, month - 1, day, hour, minute))
          const reference = new Date(Date.UTC(year, month - 1, day, hour, minute))
          expect(date).toEqual({
            year: reference.getUTCFullYear(),
            month: reference.getUTCMonth() + 1,
            day: reference.getUTCDate(),
          })
        },
      ),
      { numRuns: 2000 },
    )
  })

  it('keeps years before 100 where they are', () => {
    expect(formatWallTime(wallTimeMs(99, 12, 31, 23, 59))).toBe('0099-12-31T23:59')
  })
})

describe('wall clock to instant against an exhaustive search', () => {
  // Every quarter-hour offset a zone can have; the reading must be the earliest instant that
  // shows the wall clock, and a refusal must mean that no instant shows it.
  const reference = (wallClock: string, zone: string): string | null => {
    const format = new Intl.DateTimeFormat('sv-SE', {
      timeZone: zone,
      hourCycle: 'h23',
      year: 'numeric',
      month: '2-digit',
      day: '2-digit',
      hour: '2-digit',
      minute: '2-digit',
    })
    const asUtc = Date.parse(`${wallClock}:00Z`)
    for (let quarter = 14 * 4; quarter >= -12 * 4; quarter -= 1) {
      const candidate = asUtc - quarter * 15 * 60_000
      if (format.format(candidate).replace(' ', 'T') === wallClock) return new Date(candidate).toISOString()
    }
    return null
  }
  const changes = [
    ['America/New_York', '2026-03-08T02:00'],
    ['America/New_York', '2026-11-01T01:00'],
    ['Europe/Berlin', '2026-03-29T02:00'],
    ['Europe/Berlin', '2026-10-25T02:00'],
    ['Australia/Lord_Howe', '2026-04-05T01:30'],
    ['Australia/Lord_Howe', '2026-10-04T02:00'],
    ['Asia/Shanghai', '1988-04-17T02:00'],
    ['Asia/Shanghai', '1988-09-11T01:00'],
    ['America/Santiago', '2026-09-06T00:00'],
    ['America/Santiago', '2026-04-04T23:00'],
  ] as const

  it('agrees within three hours of every clock change in the tables', () => {
    fc.assert(
      fc.property(
        fc.constantFrom(...changes),
        fc.integer({ min: -180, max: 180 }),
        ([zone, change], minutes) => {
          const wallClock = new Date(Date.parse(`${change}:00Z`) + minutes * 60_000)
            .toISOString()
            .slice(0, 16)
          const expected = reference(wallClock, zone)
          if (expected === null) expect(failure(() => wallClockToInstant(wallClock, zone))).toBe(SKIPPED)
          else expect(wallClockToInstant(wallClock, zone)).toBe(expected)
        },
      ),
      { numRuns: 1500 },
    )
  })
})
