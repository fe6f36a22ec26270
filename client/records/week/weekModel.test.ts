// @vitest-environment node
import { describe, expect, it } from 'vitest'
import type { TimeRecord } from '../types'
import {
  blockLines,
  createdRange,
  landedRange,
  planMatch,
  plannedSegment,
  insideFold,
  weekAxis,
  weekBlocks,
  weekFolds,
  weekDates,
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

describe('text that fits a block', () => {
  it.each([
    [6, 0],
    [13, 0],
    [14, 1],
    [27, 1],
    [28, 2],
    [120, 2],
  ])('a block %i px high shows %i lines', (height, lines) => {
    expect(blockLines(height)).toBe(lines)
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

  it.each([
    [
      'began on the Saturday before the week',
      '2027-01-02T15:00:00.000Z',
      '2027-01-02T17:30:00.000Z',
      '2027-01-03',
      true,
    ],
    [
      'goes on past the Saturday of the week',
      '2027-01-09T15:00:00.000Z',
      '2027-01-09T16:30:00.000Z',
      '2027-01-09',
      true,
    ],
    ['ends at midnight', '2027-01-05T14:00:00.000Z', '2027-01-05T16:00:00.000Z', '2027-01-05', false],
    ['starts at midnight', '2027-01-05T16:00:00.000Z', '2027-01-05T17:00:00.000Z', '2027-01-06', false],
  ])('flags a piece of a record that %s', (_, start_time, end_time, date, continues) => {
    const record = { id: 1, start_time, end_time } as TimeRecord
    const blocks = weekBlocks([record], weekDates('2027-01-03'), 'Asia/Shanghai')
    expect(blocks.map((b) => [b.date, b.continues])).toEqual([[date, continues]])
  })
})

describe('how well a plan was kept', () => {
  const plan = plannedSegment(
    {
      id: 1,
      title: 'x',
      taskDate: '2026-03-10',
      plannedStartTime: '14:00:00',
      plannedEndTime: '2026-03-10T15:00',
    },
    'Asia/Shanghai',
  )!
  it.each([
    [[{ start: 850, end: 880 }], 'partial', 0.5],
    [[{ start: 840, end: 900 }], 'match', 1],
    [[{ start: 900, end: 960 }], 'miss', 0],
  ] as const)('%o', (actual, match, share) => {
    expect(planMatch(plan, actual)).toEqual({ match, share })
  })
})

describe('planned times', () => {
  it('reads a stored planned time (a UTC+08:00 wall clock) in the account zone', () => {
    const todo = {
      id: 1,
      title: 'x',
      taskDate: '2026-03-10',
      plannedStartTime: '2026-03-10T14:00',
      plannedEndTime: '2026-03-10T15:30',
    }
    expect(plannedSegment(todo, 'Asia/Shanghai')).toEqual({ date: '2026-03-10', start: 840, end: 930 })
    expect(plannedSegment(todo, 'Europe/London')).toEqual({ date: '2026-03-10', start: 360, end: 450 })
  })
})

describe('folds of the week', () => {
  const block = (key: string, start: number, end: number, kind: 'record' | 'todo' = 'record') => ({
    key,
    start,
    end,
    kind,
  })
  it('folds a lone long record and the early hours free on every day', () => {
    const folds = weekFolds([block('a', 420, 480), block('b', 540, 780), block('c', 450, 500, 'todo')])
    expect(folds.map((f) => [f.kind, f.start, f.end])).toEqual([
      ['gap', 0, 360],
      ['record', 540, 780],
    ])
  })
  it.each([
    ['a plan on another day overlaps the long record', [block('b', 540, 780), block('p', 600, 660, 'todo')]],
    ['the long record is under three hours', [block('b', 540, 719)]],
  ])('does not fold a record when %s', (_, blocks) => {
    expect(weekFolds(blocks).filter((f) => f.kind === 'record')).toEqual([])
  })
  it('leaves early hours of an hour or less open', () => {
    expect(weekFolds([block('a', 60, 400)]).filter((f) => f.kind === 'gap')).toEqual([])
    expect(weekFolds([block('a', 300, 420)]).map((f) => [f.start, f.end])).toEqual([[0, 300]])
  })
  it('maps minutes to pixels around a fold and back, at any zoom', () => {
    const folds = [{ start: 0, end: 360 }]
    const axis = weekAxis(folds, 1)
    expect([axis.y(0), axis.y(360), axis.y(420), axis.height]).toEqual([0, 42, 102, 42 + 1080])
    expect(axis.minuteAt(102)).toBe(420)
    expect(axis.minuteAt(21)).toBe(180)
    const zoomed = weekAxis([], 2)
    expect([zoomed.y(90), zoomed.minuteAt(180), zoomed.height]).toEqual([180, 90, 2880])
    expect([insideFold(360, folds), insideFold(359, folds)]).toEqual([false, true])
  })
})
