import { describe, expect, it } from 'vitest'
import type { Todo, TodoScheduleBlock } from '../types'
import {
  clearDayCandidates,
  gridSlots,
  groupOverflow,
  isMovable,
  layoutDay,
  minuteAt,
  moveStretch,
  occurrenceOn,
  overlapCount,
  resizeStretch,
  schedulableEntries,
  selectStretch,
  wallClockAt,
  type GridSlot,
} from './scheduleGrid'

const ZONE = 'Asia/Shanghai'
const DAY = '2026-12-16'
const todo = (id: number, fields: Partial<Todo> = {}): Todo => ({
  id,
  title: `t${id}`,
  status: 'pending',
  taskDate: DAY,
  ...fields,
})
// Instants of wall clocks of the test zone.
const at = (clock: string, day = DAY) => `${day}T${clock}:00+08:00`
const span = (id: number, from: string, to: string, fields: Partial<Todo> = {}) =>
  todo(id, { plannedStartTime: at(from), plannedEndTime: at(to), ...fields })

describe('slot layout', () => {
  it('groups what does not fit beside the first lanes into "+N" boxes, one per overlapping run', () => {
    // Five at 09:00–09:30, two more at 14:00–15:00, one alone in the evening.
    const todos = [
      ...[1, 2, 3, 4, 5].map((id) => span(id, '09:00', '09:30')),
      span(6, '14:00', '15:00'),
      span(7, '14:00', '15:00'),
      span(8, '20:00', '20:05'),
    ]
    const laid = layoutDay(gridSlots(todos, [], []), DAY, ZONE)
    const { shown, more } = groupOverflow(laid, 3)
    expect(shown.map((s) => [s.todo.id, s.lane, s.lanes])).toEqual([
      [1, 0, 3],
      [2, 1, 3],
      [6, 0, 2],
      [7, 1, 2],
      [8, 0, 1],
    ])
    expect(more.map((g) => [g.slots.map((s) => s.todo.id), g.start, g.end, g.lane, g.lanes])).toEqual([
      [[3, 4, 5], 540, 570, 2, 3],
    ])
    // Under one long slot, hidden slots far apart get a box each.
    const apart = layoutDay(
      gridSlots(
        [
          span(1, '08:00', '12:00'),
          span(2, '09:00', '09:30'),
          span(3, '09:00', '09:30'),
          span(4, '11:00', '11:30'),
          span(5, '11:00', '11:30'),
        ],
        [],
        [],
      ),
      DAY,
      ZONE,
    )
    expect(groupOverflow(apart, 2).more.map((g) => [g.slots.map((s) => s.todo.id), g.start])).toEqual([
      [[2, 3], 540],
      [[4, 5], 660],
    ])
    // Five hundred on one day still draw a handful of boxes.
    const crowd = layoutDay(
      gridSlots(
        Array.from({ length: 500 }, (_, i) => span(i + 1, '09:00', '09:30')),
        [],
        [],
      ),
      DAY,
      ZONE,
    )
    const grouped = groupOverflow(crowd, 6)
    expect([grouped.shown.length, grouped.more.length, grouped.more[0].slots.length]).toEqual([5, 1, 495])
  })

  it('puts overlapping slots side by side and starts a new cluster after them', () => {
    const slots = gridSlots(
      [span(1, '09:00', '10:00'), span(2, '09:30', '10:30'), span(3, '10:30', '11:00')],
      [],
      [],
    )
    expect(layoutDay(slots, DAY, ZONE).map((s) => [s.todo.id, s.start, s.end, s.lane, s.lanes])).toEqual([
      [1, 540, 600, 0, 2],
      [2, 570, 630, 1, 2],
      [3, 630, 660, 0, 1],
    ])
  })

  it('reuses a freed lane inside a cluster and orders equal starts longest first', () => {
    const slots = gridSlots(
      [
        span(1, '09:00', '12:00'),
        span(2, '09:00', '10:00'),
        span(3, '10:00', '11:00'),
        span(4, '09:30', '10:30'),
      ],
      [],
      [],
    )
    expect(layoutDay(slots, DAY, ZONE).map((s) => [s.todo.id, s.lane, s.lanes])).toEqual([
      [1, 0, 3],
      [2, 1, 3],
      [4, 2, 3],
      [3, 1, 3],
    ])
  })

  it('clips a slot past midnight to its first day, draws its tail the next day and keeps it still', () => {
    const night = gridSlots(
      [todo(1, { plannedStartTime: at('22:00'), plannedEndTime: at('01:00', '2026-12-17') })],
      [],
      [],
    )
    expect(layoutDay(night, DAY, ZONE).map((s) => [s.start, s.end])).toEqual([[1320, 1440]])
    expect(layoutDay(night, '2026-12-17', ZONE).map((s) => [s.start, s.end])).toEqual([[0, 60]])
    expect(isMovable(night[0], ZONE)).toBe(false)
  })

  it("skips empty, reversed and other days' slots", () => {
    const slots = gridSlots(
      [
        span(1, '10:00', '10:00'),
        span(2, '11:00', '10:00'),
        todo(3, { plannedStartTime: at('09:00', '2026-12-15'), plannedEndTime: at('10:00', '2026-12-15') }),
      ],
      [],
      [],
    )
    expect(layoutDay(slots, DAY, ZONE)).toEqual([])
  })

  it('draws blocks of dated todos and series occurrences, not inbox todos or series rows', () => {
    const todos = [
      span(1, '08:00', '09:00'),
      todo(2, { taskDate: null }),
      todo(3, {
        isRecurring: true,
        plannedStartTime: at('07:00', '2026-12-01'),
        plannedEndTime: at('07:30', '2026-12-01'),
      }),
    ]
    const blocks: TodoScheduleBlock[] = [
      { id: 11, todoId: 1, startTime: '2026-12-16T06:00:00.000Z', endTime: '2026-12-16T07:00:00.000Z' },
      { id: 12, todoId: 2, startTime: '2026-12-16T06:00:00.000Z', endTime: '2026-12-16T07:00:00.000Z' },
    ]
    const occurrence = occurrenceOn(todos[2], DAY, ZONE)
    const slots = gridSlots(todos, [occurrence], blocks)
    expect(slots.map((s) => [s.key, s.blockId, s.series])).toEqual([
      ['1:primary', 'primary', false],
      ['3:primary:2026-12-16', 'primary', true],
      ['1:11', 11, false],
    ])
    expect(layoutDay(slots, DAY, ZONE).find((s) => s.series)).toMatchObject({ start: 420, end: 450 })
    expect(isMovable(slots[1], ZONE)).toBe(false)
  })
})

describe('gestures snap to 15 minutes', () => {
  it.each([
    [0, 0],
    [14.9, 0],
    [15, 15],
    [544, 540],
    [-20, 0],
    [1439, 1425],
    [5000, 1425],
  ])('a point %d px down is minute %d', (y, minute) => {
    expect(minuteAt(y)).toBe(minute)
  })

  it('selects upwards, resizes no shorter than a step and moves inside the day', () => {
    // Pressed at 10:00 and dragged up to 09:20: 09:15–10:15.
    expect(selectStretch(600, minuteAt(560))).toEqual({ start: 555, end: 615 })
    expect(resizeStretch(540, 500)).toEqual({ start: 540, end: 555 })
    expect(resizeStretch(540, 1425)).toEqual({ start: 540, end: 1440 })
    // A 60-minute slot dragged far down stops at 23:00–24:00, far up at 00:00.
    expect(moveStretch(540, 60, 560, 1425)).toEqual({ start: 1380, end: 1440 })
    expect(moveStretch(540, 60, 560, 0)).toEqual({ start: 0, end: 60 })
    expect(wallClockAt(DAY, 1440)).toBe('2026-12-17T00:00')
    expect(wallClockAt(DAY, 570)).toBe('2026-12-16T09:30')
  })
})

describe('overlaps and clearing a day', () => {
  const slots = gridSlots([span(1, '09:00', '10:00'), span(2, '09:30', '10:30')], [], [])

  it('counts other slots that intersect a stretch', () => {
    const ms = (clock: string) => Date.parse(at(clock))
    expect(overlapCount(slots, ms('09:45'), ms('11:00'))).toBe(2)
    expect(overlapCount(slots, ms('10:00'), ms('11:00'), '2:primary')).toBe(0)
    expect(overlapCount(slots, ms('10:30'), ms('11:00'))).toBe(0)
  })

  it('offers only open, ordinary, single-day slots from today on, each once', () => {
    const all: GridSlot[] = gridSlots(
      [
        span(1, '09:00', '10:00'),
        span(2, '11:00', '12:00', { status: 'completed' }),
        span(3, '13:00', '14:00', { completedDates: [] }),
        todo(4, { plannedStartTime: at('22:00'), plannedEndTime: at('01:00', '2026-12-17') }),
      ],
      [],
      [{ id: 9, todoId: 1, startTime: at('15:00'), endTime: at('16:00') }],
    )
    const laid = layoutDay(all, DAY, ZONE)
    expect(clearDayCandidates([...laid, ...laid], DAY, DAY, ZONE)).toEqual([
      { todoId: 1, blockId: 'primary' },
      { todoId: 1, blockId: 9 },
    ])
    expect(clearDayCandidates(laid, DAY, '2026-12-17', ZONE)).toEqual([])
  })
})

describe('the side list', () => {
  const todos = [
    todo(1, { title: '写周报', sortOrder: 2 }),
    todo(2, { title: '整理资料', parentId: 1, parent: { title: '写周报' } }),
    todo(3, { title: '读书', taskDate: null, sortOrder: 1 }),
    todo(4, {
      title: '跑步',
      taskDate: '2026-12-15',
      plannedStartTime: at('20:00', '2026-12-15'),
      plannedEndTime: at('08:00'),
    }),
    todo(5, { title: '项目', taskDate: '2026-12-20' }),
    todo(6, { title: '查资料', taskDate: DAY, parentId: 5 }),
    todo(7, { title: '做完了', status: 'completed' }),
    todo(8, { title: '有时段', taskDate: '2026-12-10' }),
    todo(9, { title: '置顶', taskDate: '2026-12-20', isPinned: true }),
  ]
  const blocks: TodoScheduleBlock[] = [{ id: 1, todoId: 8, startTime: at('18:00'), endTime: at('19:00') }]
  const ids = (source: 'day' | 'all' | 'inbox', subtasksOnly = false, search = '') =>
    schedulableEntries(todos, blocks, { source, day: DAY, subtasksOnly, search }, ZONE).map((e) => e.todo.id)

  it.each([
    ['the day: own, spanning, with a block or with a subtask on the day', 'day', false, '', [4, 5, 8, 1]],
    ['every open top-level todo, pinned first', 'all', false, '', [9, 4, 5, 8, 3, 1]],
    ['the inbox', 'inbox', false, '', [3]],
    ['the inbox ignores the subtask switch', 'inbox', true, '', [3]],
    ['subtasks of the day', 'day', true, '', [2, 6]],
    ['a search by title', 'all', false, '读', [3]],
    ['a search that hits a subtask', 'day', false, '资料', [5, 1]],
  ] as const)('%s', (_, source, subtasksOnly, search, expected) => {
    expect(ids(source, subtasksOnly, search)).toEqual(expected)
  })

  it('names the matched subtask, the parent and the subtask counts', () => {
    const [entry] = schedulableEntries(
      todos,
      blocks,
      { source: 'day', day: DAY, subtasksOnly: false, search: '整理' },
      ZONE,
    )
    expect(entry).toMatchObject({ matchedSubtask: '整理资料', subtaskCount: 1, openSubtaskCount: 1 })
    const [child] = schedulableEntries(
      todos,
      blocks,
      { source: 'all', day: DAY, subtasksOnly: true, search: '查' },
      ZONE,
    )
    expect(child).toMatchObject({ parentTitle: '项目' })
  })
})
