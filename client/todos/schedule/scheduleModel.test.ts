import { describe, expect, it } from 'vitest'
import type { Todo, TodoScheduleBlock } from '../types'
import {
  canEditSlots,
  knownSlots,
  overlapCount,
  rowRangeText,
  slotInput,
  slotLabelsOf,
  slotRows,
} from './scheduleModel'

const ZONE = 'Europe/Berlin' // UTC+01:00 in December
const todo = (fields: Partial<Todo> = {}): Todo =>
  ({ id: 7, title: 'Plan', status: 'pending', taskDate: '2026-12-16', ...fields }) as Todo
const block = (id: number, todoId: number, start: string, end: string): TodoScheduleBlock => ({
  id,
  todoId,
  startTime: start,
  endTime: end,
})

describe('slot rows', () => {
  it('lists the primary span first, then the blocks by start, in the account zone', () => {
    const rows = slotRows(
      todo({ plannedStartTime: '2026-12-16T16:00', plannedEndTime: null }), // UTC+08:00 wall clock
      [
        block(3, 7, '2026-12-17T12:00:00.000Z', '2026-12-17T13:00:00.000Z'),
        block(2, 7, '2026-12-16T22:30:00.000Z', '2026-12-17T00:00:00.000Z'),
        block(9, 8, '2026-12-16T08:00:00.000Z', '2026-12-16T09:00:00.000Z'),
      ],
      ZONE,
    )
    expect(rows.map((row) => [row.id, row.index])).toEqual([
      ['primary', 0],
      [2, 1],
      [3, 2],
    ])
    expect(rows.map((row) => rowRangeText(row, 'no start', 'no end'))).toEqual([
      '2026-12-16 09:00 – no end',
      '2026-12-16 23:30 – 2026-12-17 01:00',
      '2026-12-17 13:00 – 14:00',
    ])
  })

  it.each([
    ['an open todo', {}, true],
    ['an unsaved todo', { id: 0 }, false],
    ['a completed todo', { status: 'completed' }, false],
    ['an active series', { isRecurring: true, repeatDays: [1] }, false],
  ] as const)('offers the editor for %s: %s', (_name, fields, expected) => {
    expect(canEditSlots(todo(fields as Partial<Todo>))).toBe(expected)
  })
})

describe('slot form', () => {
  const row = slotRows(todo(), [block(4, 7, '2026-12-16T08:00:00.123Z', '2026-12-16T09:00:00.456Z')], ZONE)[0]

  it('keeps the stored end instant exactly when only the start changed', () => {
    const result = slotInput({ start: '2026-12-16T08:30', end: row.endWall }, row, ZONE)
    expect(result).toEqual({
      ok: true,
      input: {
        taskDate: '2026-12-16',
        startTime: '2026-12-16T07:30:00.000Z',
        endTime: '2026-12-16T09:00:00.456Z',
      },
    })
  })

  it.each([
    [{ start: '', end: '2026-12-16T10:00' }, 'required'],
    [{ start: '2026-12-16T25:00', end: '2026-12-16T10:00' }, 'invalid'],
    [{ start: '2026-12-16T10:00', end: '2026-12-16T10:00' }, 'order'],
  ])('refuses %o with %s', (form, error) => {
    expect(slotInput(form, null, ZONE)).toEqual({ ok: false, error })
  })

  it('counts overlapping slots of other todos and of the same todo, not the edited one, nor series', () => {
    const todos = [
      todo(),
      todo({ id: 8, plannedStartTime: '2026-12-16T16:30', plannedEndTime: '2026-12-16T17:30' }), // 09:30–10:30 Berlin
      todo({
        id: 9,
        isRecurring: true,
        repeatDays: [3],
        plannedStartTime: '2026-12-16T16:00',
        plannedEndTime: '2026-12-16T18:00',
      }),
      todo({
        id: 10,
        taskDate: null,
        plannedStartTime: '2026-12-16T16:00',
        plannedEndTime: '2026-12-16T18:00',
      }),
    ]
    const blocks = [
      block(4, 7, '2026-12-16T08:00:00Z', '2026-12-16T09:00:00Z'), // 09:00–10:00 Berlin, being edited
      block(5, 7, '2026-12-16T09:45:00Z', '2026-12-16T10:00:00Z'), // 10:45–11:00
      block(6, 8, '2026-12-16T10:00:00Z', '2026-12-16T11:00:00Z'), // 11:00–12:00, touches the end only
    ]
    const slots = knownSlots(todos, blocks)
    const start = Date.parse('2026-12-16T08:00:00Z')
    const end = Date.parse('2026-12-16T10:00:00Z')
    expect(overlapCount(slots, start, end, { todoId: 7, id: 4 })).toBe(2)
    expect(overlapCount(slots, start, end, { todoId: 7, id: null })).toBe(3)
  })
})

describe('slot labels of a row', () => {
  const blocks = [block(1, 7, '2026-12-15T09:00:00Z', '2026-12-15T10:00:00Z')] // yesterday 10:00–11:00

  it('asks for rescheduling when the only slot was yesterday', () => {
    expect(slotLabelsOf(todo(), blocks, '2026-12-16', '2026-12-16', ZONE)).toEqual({
      labels: [],
      needsReschedule: true,
    })
  })

  it.each([
    ['a completed todo', todo({ status: 'completed' })],
    ['a past viewed day', todo()],
  ])('keeps the past slot for %s', (name, entry) => {
    const day = name === 'a past viewed day' ? '2026-12-15' : '2026-12-16'
    const result = slotLabelsOf(entry, blocks, day, '2026-12-16', ZONE)
    expect(result.needsReschedule).toBe(false)
    expect(result.labels).toHaveLength(1)
  })

  it('writes slots of the day short and others with their dates, ordered by start', () => {
    const result = slotLabelsOf(
      todo({ plannedStartTime: '2026-12-16T22:00', plannedEndTime: '2026-12-17T01:00' }), // 15:00–18:00 Berlin
      [
        block(2, 7, '2026-12-16T21:00:00Z', '2026-12-17T01:00:00Z'),
        block(3, 7, '2026-12-16T12:00:00Z', '2026-12-16T11:00:00Z'),
      ],
      '2026-12-16',
      '2026-12-16',
      ZONE,
    )
    expect(result.labels).toEqual([
      { text: '15:00 – 18:00', title: '2026-12-16 15:00 – 18:00' },
      { text: '2026-12-16 22:00 – 2026-12-17 02:00', title: '2026-12-16 22:00 – 2026-12-17 02:00' },
    ])
  })
})
