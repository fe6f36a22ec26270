import { describe, expect, it } from 'vitest'
import type { Todo } from '../types'
import {
  dayLists,
  dropChanges,
  isoWeekNumber,
  monthCells,
  monthMap,
  planChanges,
  trayTodos,
  weekDays,
  weekFigures,
  weekItems,
} from './weekBoard'

const ZONE = 'Asia/Shanghai'
// The week of Wednesday 2026-12-16: Monday the 14th to Sunday the 20th.
const week = weekDays('2026-12-16', 0)
const todo = (id: number, fields: Partial<Todo> = {}): Todo => ({
  id,
  title: `t${id}`,
  status: 'pending',
  ...fields,
})
const shown = (lists: Map<string, Todo[]>) =>
  Object.fromEntries(
    [...lists].filter(([, list]) => list.length).map(([day, list]) => [day, list.map((t) => t.id)]),
  )

describe('week days and numbers', () => {
  it('runs Monday to Sunday around today and moves by whole weeks', () => {
    expect(week.map((d) => d.date)).toEqual([
      '2026-12-14',
      '2026-12-15',
      '2026-12-16',
      '2026-12-17',
      '2026-12-18',
      '2026-12-19',
      '2026-12-20',
    ])
    expect(week.filter((d) => d.isToday).map((d) => d.index)).toEqual([2])
    expect(week.filter((d) => d.isPast).length).toBe(2)
    expect(weekDays('2026-12-20', -1)[0].date).toBe('2026-12-07')
    expect(weekDays('2026-12-14', 1)[6].date).toBe('2026-12-27')
  })

  it.each([
    ['2026-01-05', 2], // 1 January 2026 is a Thursday: week 1 runs from 29 December
    ['2025-12-29', 1],
    ['2026-12-14', 51],
    ['2026-12-28', 53], // a year that starts on a Thursday has 53 weeks
    ['2027-01-04', 1], // 1 January 2027 is a Friday: it belongs to week 53 of 2026
    ['2027-01-01', 53],
    ['2027-01-10', 1], // a Sunday ends its week
    ['2024-01-01', 1],
  ])('%s lies in week %i', (day, number) => {
    expect(isoWeekNumber(day)).toBe(number)
  })
})

describe('which columns a todo shows in', () => {
  it('follows spans across days, series weekdays and their end, and hides parents of week items', () => {
    const todos = [
      // Friday 20:00 to the next Monday 08:00: Friday, Saturday and Sunday of this week.
      todo(1, {
        taskDate: '2026-12-18',
        plannedStartTime: '2026-12-18T20:00',
        plannedEndTime: '2026-12-21T08:00',
      }),
      // Mondays and Wednesdays, ending on Tuesday: only Monday.
      todo(2, { taskDate: '2026-12-01', isRecurring: true, repeatDays: [1, 3], repeatEndDate: '2026-12-15' }),
      todo(3, { taskDate: '2026-12-17', title: '父' }),
      todo(4, { taskDate: '2026-12-17', parentId: 3 }),
      todo(5, { taskDate: null, plannedStartTime: '2026-12-15T09:00', plannedEndTime: '2026-12-15T10:00' }),
      todo(6, { taskDate: '2026-12-21' }),
    ]
    expect(shown(dayLists(todos, week, ZONE))).toEqual({
      '2026-12-14': [2],
      '2026-12-17': [4],
      '2026-12-18': [1],
      '2026-12-19': [1],
      '2026-12-20': [1],
    })
    expect(shown(dayLists(todos, weekDays('2026-12-16', 1), ZONE))).toEqual({ '2026-12-21': [1, 6] })
    expect(weekItems(todos, week, ZONE).map((item) => [item.todo.id, item.indexes])).toEqual([
      [1, [4, 5, 6]],
      [2, [0]],
      [3, [3]],
      [4, [3]],
    ])
  })

  it('gives each occurrence its own day and status', () => {
    const series = todo(7, {
      isRecurring: true,
      repeatDays: [],
      status: 'completed',
      completedDates: ['2026-12-15'],
    })
    const lists = dayLists([series], week, ZONE)
    expect(lists.get('2026-12-15')![0]).toMatchObject({
      taskDate: '2026-12-15',
      status: 'completed',
      _isRecurringInstance: true,
    })
    expect(lists.get('2026-12-16')![0].status).toBe('pending')
  })

  it('repeats a timed series in later weeks at its time of day, beside its subtasks', () => {
    // Mondays, Wednesdays and Fridays 07:00–07:30 from Monday 7 December, with a subtask on the 16th.
    const series = todo(8, {
      taskDate: '2026-12-07',
      isRecurring: true,
      repeatDays: [1, 3, 5],
      plannedStartTime: '2026-12-07T07:00',
      plannedEndTime: '2026-12-07T07:30',
    })
    const subtask = todo(9, { taskDate: '2026-12-16', parentId: 8 })
    const lists = dayLists([series, subtask], week, ZONE)
    expect(shown(lists)).toEqual({ '2026-12-14': [8], '2026-12-16': [9], '2026-12-18': [8] })
    expect(
      [lists.get('2026-12-14')![0], lists.get('2026-12-18')![0]].map((card) => [
        Date.parse(card.plannedStartTime!),
        Date.parse(card.plannedEndTime!),
      ]),
    ).toEqual([
      [Date.parse('2026-12-14T07:00+08:00'), Date.parse('2026-12-14T07:30+08:00')],
      [Date.parse('2026-12-18T07:00+08:00'), Date.parse('2026-12-18T07:30+08:00')],
    ])
    expect(weekItems([series], week, ZONE)[0].indexes).toEqual([0, 2, 4])
  })

  it('orders a day pinned first, then by order, priority rank and age', () => {
    const day = '2026-12-16'
    const todos = [
      todo(1, { taskDate: day, sortOrder: 1 }),
      todo(2, { taskDate: day, sortOrder: 0, priority: 3, createdAt: '2026-12-01T00:00:00Z' }),
      todo(3, { taskDate: day, sortOrder: 0, priority: 4 }),
      todo(4, { taskDate: day, sortOrder: 0, priority: 3, createdAt: '2026-11-01T00:00:00Z' }),
      todo(5, { taskDate: day, sortOrder: 5, isPinned: true }),
    ]
    expect(
      dayLists(todos, week, ZONE)
        .get(day)!
        .map((t) => t.id),
    ).toEqual([5, 3, 4, 2, 1])
  })

  it('offers at most five open top-level inbox todos in the tray', () => {
    const todos = [
      ...Array.from({ length: 6 }, (_, i) => todo(10 + i, { taskDate: null, sortOrder: 6 - i })),
      todo(20, { taskDate: null, status: 'completed' }),
      todo(21, { taskDate: null, parentId: 10 }),
      todo(22, { taskDate: '2026-12-16' }),
    ]
    expect(trayTodos(todos).map((t) => t.id)).toEqual([15, 14, 13, 12, 11])
  })
})

describe('what a drop sends', () => {
  it.each([
    [
      'a plain todo takes the day',
      todo(1, { taskDate: '2026-12-15' }),
      '2026-12-17',
      { taskDate: '2026-12-17' },
    ],
    [
      'a span keeps its times',
      todo(2, {
        taskDate: '2026-12-15',
        plannedStartTime: '2026-12-15T10:00',
        plannedEndTime: '2026-12-15T12:00',
      }),
      '2026-12-17',
      { taskDate: '2026-12-17', plannedStartTime: '2026-12-17T10:00', plannedEndTime: '2026-12-17T12:00' },
    ],
    [
      'a two-day span keeps spanning two days',
      todo(3, {
        taskDate: '2026-12-15',
        plannedStartTime: '2026-12-15T20:00',
        plannedEndTime: '2026-12-16T08:00',
      }),
      '2026-12-17',
      { taskDate: '2026-12-17', plannedStartTime: '2026-12-17T20:00', plannedEndTime: '2026-12-18T08:00' },
    ],
    [
      'a span stored as a UTC instant keeps its local times',
      todo(4, {
        taskDate: '2026-12-15',
        plannedStartTime: '2026-12-14T23:00:00.000Z',
        plannedEndTime: '2026-12-15T01:00:00.000Z',
      }),
      '2026-12-18',
      { taskDate: '2026-12-18', plannedStartTime: '2026-12-18T07:00', plannedEndTime: '2026-12-18T09:00' },
    ],
    [
      'a week plan shifts',
      todo(5, { taskDate: '2026-12-16', weekDays: [2, 3] }),
      '2026-12-14',
      { taskDate: '2026-12-14', weekDays: [0, 1] },
    ],
    [
      'a week plan stays inside the week',
      todo(6, { taskDate: '2026-12-14', weekDays: [0, 1] }),
      '2026-12-20',
      { taskDate: '2026-12-20', weekDays: [6, 6] },
    ],
    ['an inbox todo gets its day', todo(7, { taskDate: null }), '2026-12-18', { taskDate: '2026-12-18' }],
  ])('%s', (_, item, target, expected) => {
    expect(dropChanges(item, target, week, ZONE)).toEqual(expected)
  })

  it.each([
    ['completed', todo(1, { taskDate: '2026-12-15', status: 'completed' })],
    ['cancelled', todo(2, { taskDate: '2026-12-15', status: 'cancelled' })],
    ['a series', todo(3, { taskDate: '2026-12-15', isRecurring: true })],
    ['an occurrence', todo(4, { taskDate: '2026-12-15', _isRecurringInstance: true })],
    ['its own day', todo(5, { taskDate: '2026-12-17' })],
    [
      'its span start day',
      todo(6, {
        taskDate: '2026-12-16',
        plannedStartTime: '2026-12-17T09:00',
        plannedEndTime: '2026-12-17T10:00',
      }),
    ],
  ])('sends nothing for %s', (_, item) => {
    expect(dropChanges(item, '2026-12-17', week, ZONE)).toBeNull()
  })
})

describe('plans and figures', () => {
  it('plans chosen days from 07:00 of the first to 21:00 of the last in the account zone', () => {
    expect(planChanges([3, 1, 2], '#10b981', week, ZONE)).toEqual({
      weekDays: [1, 2, 3],
      color: '#10b981',
      taskDate: '2026-12-15',
      plannedStartTime: '2026-12-15T07:00',
      plannedEndTime: '2026-12-17T21:00',
    })
    // Stored on the service's UTC+08:00 clock.
    expect(planChanges([0], '#3b82f6', week, 'Europe/Berlin').plannedStartTime).toBe('2026-12-14T14:00')
    expect(planChanges([], '#3b82f6', week, ZONE)).toEqual({ weekDays: [], color: '#3b82f6' })
  })

  it('counts the week, leaves out hours above 99 and rounds the rate', () => {
    const items = [
      { todo: todo(1, { status: 'completed', estimatedTime: 1.25 }), indexes: [0] },
      { todo: todo(2, { estimatedTime: 2 }), indexes: [1] },
      { todo: todo(3), indexes: [2] },
    ]
    expect(weekFigures(items)).toEqual({ items: 3, completed: 1, hours: 3.3, rate: 33 })
    expect(weekFigures([{ todo: todo(4, { estimatedTime: 120 }), indexes: [0] }]).hours).toBeNull()
    expect(weekFigures([]).rate).toBe(0)
  })
})

describe('the month calendar', () => {
  it('shows 42 days from the Monday on or before the first', () => {
    const cells = monthCells(2026, 12)
    expect(cells).toHaveLength(42)
    expect(cells[0]).toEqual({ date: '2026-11-30', inMonth: false })
    expect(cells.filter((c) => c.inMonth)).toHaveLength(31)
  })

  it('adds completed inbox todos on their completion day once, and orders each day', () => {
    const replies = new Map<string, Todo[]>([
      ['2026-12-03', [todo(1, { sortOrder: 2 }), todo(2, { sortOrder: 1 })]],
      ['2026-12-04', []],
    ])
    const done = [
      todo(3, { status: 'completed', completedAt: '2026-12-03T02:00:00Z' }),
      todo(1, { status: 'completed', completedAt: '2026-12-03T02:00:00Z' }),
      todo(4, { status: 'completed', completedAt: '2026-11-30T02:00:00Z' }),
      todo(5, { status: 'completed', completedAt: null }),
    ]
    const map = monthMap(replies, done, '2026-12', (t) => t.completedAt!.slice(0, 10))
    expect([...map.keys()]).toEqual(['2026-12-03'])
    expect(map.get('2026-12-03')!.map((t) => t.id)).toEqual([3, 2, 1])
  })
})
