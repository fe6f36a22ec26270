// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { applyPreset, checkRange, clockNow, initialRange, TIME_PRESETS } from './timeRangeCheck'

const ZONE = 'Asia/Shanghai'
// 2026-03-10 in Shanghai (UTC+8): a record 08:30–09:30 and one over midnight 23:30–00:30.
const records = [
  { start_time: '2026-03-10T00:30:00.000Z', end_time: '2026-03-10T01:30:00.000Z' },
  { start_time: '2026-03-10T15:30:00.000Z', end_time: '2026-03-10T16:30:00.000Z' },
]

describe('time picker presets', () => {
  it.each([
    ['09:00', 30, '09:00', '09:30'],
    ['09:00', 180, '09:00', '12:00'],
    ['23:30', 60, '23:30', '00:30'],
    ['22:15', 120, '22:15', '00:15'],
    ['', 60, '14:05', '15:05'],
    ['ab', 30, '14:05', '14:35'],
  ])('from start %j, %i minutes give %s–%s', (start, minutes, expectedStart, expectedEnd) => {
    expect(applyPreset(start, minutes, '14:05')).toEqual({ start: expectedStart, end: expectedEnd })
  })

  it('offers half an hour, one, two and three hours', () => {
    expect(TIME_PRESETS).toEqual([30, 60, 120, 180])
  })
})

describe('the clock of the account zone', () => {
  const instant = Date.parse('2026-03-10T23:20:00Z')
  it('reads now and an hour later in the account zone, wrapping at midnight', () => {
    expect(clockNow(ZONE, instant)).toBe('07:20')
    expect(clockNow('America/New_York', instant)).toBe('19:20')
    expect(initialRange('Asia/Tokyo', Date.parse('2026-03-10T14:40:00Z'))).toEqual({
      start: '23:40',
      end: '00:40',
    })
  })
})

describe('checking a chosen range', () => {
  it.each([
    ['a free morning hour', '07:00', '08:30', null],
    ['a range touching a record end to start', '09:30', '10:00', null],
    ['equal times', '10:00', '10:00', { kind: 'same' }],
    ['an unreadable start', '1:7', '10:00', { kind: 'invalid' }],
    ['a range inside a record', '08:45', '09:00', { kind: 'overlap', range: '08:30-09:30' }],
    ['a range over a record start', '08:00', '09:00', { kind: 'overlap', range: '08:30-09:30' }],
    [
      'a range past midnight over the late record',
      '23:00',
      '23:45',
      { kind: 'overlap', range: '23:30-00:30' },
    ],
    ['a wrapped range reaching the late record', '22:00', '00:10', { kind: 'overlap', range: '23:30-00:30' }],
    ['a wrapped range before the late record', '22:00', '23:30', null],
  ])('%s', (_name, start, end, expected) => {
    expect(checkRange({ start, end }, '2026-03-10', ZONE, records)).toEqual(expected)
  })

  it('refuses a start the clocks skip', () => {
    // New York moves from 02:00 to 03:00 on 2026-03-08.
    expect(checkRange({ start: '02:30', end: '04:00' }, '2026-03-08', 'America/New_York', [])).toEqual({
      kind: 'skipped',
    })
  })
})
