// @vitest-environment node
import { describe, expect, it } from 'vitest'
import type { TimeRecord } from '../types'
import {
  createdRange,
  landedRange,
  planMatch,
  plannedSegment,
  weekBlocks,
  weekNumber,
  weekStartOf,
} from './weekModel'

describe('moving and stretching a week block', () => {
  it.each([
    [
      'a 45-minute record from 09:07 moved by +20 lands at 09:30–10:15',
      { start: 547, end: 592 },
      'move',
      20,
      { start: 570, end: 615 },
    ],
    [
      'the end of 09:00–09:20 pulled up stops at 09:15',
      { start: 540, end: 560 },
      'end',
      -30,
      { start: 540, end: 555 },
    ],
    ['a move never leaves the day', { start: 1380, end: 1440 }, 'move', 120, { start: 1380, end: 1440 }],
    ['a stretched start stops at 00:00', { start: 30, end: 90 }, 'start', -200, { start: 0, end: 90 }],
  ] as const)('%s', (_, range, kind, delta, landed) => {
    expect(landedRange(range, kind, delta)).toEqual(landed)
  })

  it('creates 23:45–24:00 from a double click at 23:55', () => {
    expect(createdRange(1435)).toEqual({ start: 1425, end: 1440 })
    expect(createdRange(847)).toEqual({ start: 840, end: 870 })
  })
})

describe('the week', () => {
  it('starts on the Sunday on or before a date and numbers it from 1 January', () => {
    expect(weekStartOf('2026-03-11')).toBe('2026-03-08')
    expect(weekStartOf('2026-03-08')).toBe('2026-03-08')
    // 1 January 2026 is a Thursday: its week is the first, Sunday 4 January opens the second.
    expect(weekNumber('2026-01-04')).toBe(2)
    expect(weekNumber('2026-03-08')).toBe(11)
  })

  it('draws a record from 23:00 to 01:00 in two columns', () => {
    const record = {
      id: 1,
      start_time: '2026-03-10T15:00:00.000Z',
      end_time: '2026-03-10T17:00:00.000Z',
    } as TimeRecord
    const blocks = weekBlocks([record], ['2026-03-10', '2026-03-11'], 'Asia/Shanghai')
    expect(blocks.map((b) => [b.date, b.start, b.end, b.continues])).toEqual([
      ['2026-03-10', 1380, 1440, true],
      ['2026-03-11', 0, 60, true],
    ])
  })
})

describe('how well a plan was kept', () => {
  const plan = plannedSegment({
    id: 1,
    title: 'x',
    taskDate: '2026-03-10',
    plannedStartTime: '14:00:00',
    plannedEndTime: '2026-03-10T15:00',
  })!
  it.each([
    [[{ start: 850, end: 880 }], 'partial', 0.5],
    [[{ start: 840, end: 900 }], 'match', 1],
    [[{ start: 900, end: 960 }], 'miss', 0],
  ] as const)('%o', (actual, match, share) => {
    expect(planMatch(plan, actual)).toEqual({ match, share })
  })
})
