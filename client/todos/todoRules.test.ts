// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { repetitionText } from './labels'
import { priorityRank, quadrantFields, quadrantOf, QUADRANTS, type Quadrant } from './quadrant'
import { isActiveSeries, isSeriesRelated, occurrenceStatus } from './series'
import { statusChangeFields, statusUpdate } from './statusChange'
import { isOverdue, overdueGroups, plannedTimeDay, plannedWallClock, scheduleInstant } from './todoDates'
import { normaliseTitleHashtags } from './titleHashtags'
import { todoListNumbers, todoTagColor, todoTitlePresentation, titleMapOf } from './presentation'
import type { Todo } from './types'

const base: Todo = { id: 1, title: 't', status: 'pending' }

describe('quadrant encoding', () => {
  it.each([
    [true, 1, 'urgent-important', 1],
    [true, 3, 'important-not-urgent', 2],
    [true, undefined, 'important-not-urgent', 2],
    [false, 1, 'urgent-not-important', 3],
    [false, 2, 'not-urgent-not-important', 999],
    [false, 3, null, 999],
    [undefined, 5, null, 999],
  ] as const)('isImportant %s with priority %s is %s', (isImportant, priority, quadrant, rank) => {
    expect(quadrantOf({ isImportant, priority })).toBe(quadrant)
    expect(priorityRank({ isImportant, priority })).toBe(rank)
  })

  it.each(QUADRANTS)('writing %s reads back as the same quadrant', (quadrant: Quadrant) => {
    expect(quadrantOf(quadrantFields(quadrant))).toBe(quadrant)
  })

  it('clearing the priority writes the service default, which has no quadrant', () => {
    expect(quadrantFields(null)).toEqual({ isImportant: false, priority: 3 })
    expect(quadrantOf(quadrantFields(null))).toBeNull()
  })
})

describe('repetition labels', () => {
  const series = (extra: Partial<Todo>): Todo => ({ ...base, isRecurring: true, ...extra })
  it.each([
    [series({ repeatDays: [1, 2, 3, 4, 5] }), '工作日'],
    [series({ repeatDays: [7, 6] }), '周末'],
    [series({ repeatDays: [] }), '每天'],
    [series({ repeatDays: [1, 2, 3, 4, 5, 6, 7] }), '每天'],
    [series({ repeatDays: [3, 1, 3] }), '每周一、三'],
    [series({ repeatType: 'monthly', repeatDays: [1] }), '每月'],
    [series({ repeatType: 'quarterly' }), '每季度'],
    [{ ...base, _isRecurringInstance: true, _wasRecurring: true, repeatDays: [] }, ''],
    [{ ...base, repeatDays: [1] }, ''],
  ])('%o reads "%s"', (todo, label) => {
    expect(repetitionText(todo)).toBe(label)
  })
})

describe('series rules', () => {
  it.each([
    [{ isRecurring: true }, true, true],
    [{ _isRecurringInstance: true }, true, true],
    [{ _isRecurringInstance: true, _isHistoricalRecurringInstance: true }, false, true],
    [{ _isRecurringInstance: true, _wasRecurring: true }, false, true],
    [{ completedDates: [] }, false, true],
    [{ lastCompletedDate: '2026-03-01' }, false, true],
    [{}, false, false],
  ])('%o: active %s, series-related %s', (fields, active, related) => {
    expect(isActiveSeries(fields)).toBe(active)
    expect(isSeriesRelated(fields)).toBe(related)
  })

  it.each([
    ['completed on that day although the series is pending', { completedDates: ['2026-03-02'] }, 'completed'],
    ['open on another day', { completedDates: ['2026-03-01'] }, 'pending'],
    ['the last completion counts when no list is kept', { lastCompletedDate: '2026-03-02' }, 'completed'],
    [
      'a list wins over the last completion',
      { completedDates: ['2026-03-01'], lastCompletedDate: '2026-03-02' },
      'pending',
    ],
    [
      'a completed series shows its other days open',
      { status: 'completed' as const, completedDates: [] },
      'pending',
    ],
    ['an in-progress series shows in progress', { status: 'in-progress' as const }, 'in-progress'],
  ])('an occurrence is %s', (_case, fields, expected) => {
    expect(occurrenceStatus({ ...base, isRecurring: true, ...fields }, '2026-03-02')).toBe(expected)
  })
})

describe('overdue', () => {
  const zone = 'Asia/Shanghai'
  const today = '2026-03-10'
  it.each([
    ['a pending todo of yesterday', { taskDate: '2026-03-09' }, true],
    [
      'a todo planned until yesterday 23:00 (account zone)',
      { taskDate: '2026-03-09', plannedEndTime: '2026-03-09T15:00:00.000Z' },
      true,
    ],
    [
      'a past todo whose planned end is today',
      { taskDate: '2026-03-08', plannedEndTime: '2026-03-10T09:00' },
      false,
    ],
    [
      'an instant that falls on today in the account zone',
      { taskDate: '2026-03-09', plannedEndTime: '2026-03-09T16:30:00Z' },
      false,
    ],
    ['a todo of today', { taskDate: today }, false],
    ['an inbox todo', { taskDate: null }, false],
    ['a completed todo', { taskDate: '2026-03-01', status: 'completed' as const }, false],
    ['a cancelled todo', { taskDate: '2026-03-01', status: 'cancelled' as const }, false],
    ['a series occurrence', { taskDate: '2026-03-01', _isRecurringInstance: true }, false],
    ['a stopped series with history', { taskDate: '2026-03-01', completedDates: ['2026-02-01'] }, false],
    ['a todo without an id', { id: 0, taskDate: '2026-03-01' }, false],
    ['a todo with an invalid day', { taskDate: '2026-02-30' }, false],
  ])('%s → %s', (_case, fields, expected) => {
    expect(isOverdue({ ...base, ...fields }, today, zone)).toBe(expected)
  })

  it('folds an overdue subtask under its overdue parent and lists an orphan on its own', () => {
    const parent = { ...base, id: 1, taskDate: '2026-03-01' }
    const child = { ...base, id: 2, parentId: 1, taskDate: '2026-03-01' }
    const orphan = { ...base, id: 3, parentId: 99, taskDate: '2026-03-02' }
    const groups = overdueGroups([parent, child, orphan], today, zone)
    expect(groups.map((group) => [group.todo.id, group.subtasks.map((s) => s.id)])).toEqual([
      [1, [2]],
      [3, []],
    ])
  })
})

describe('planned times', () => {
  it.each([
    ['2026-03-09T23:30', 'America/New_York', '2026-03-09'],
    ['2026-03-09 23:30', 'UTC', '2026-03-09'],
    ['2026-03-09T23:30:00Z', 'Asia/Shanghai', '2026-03-10'],
    ['2026-03-09T23:30:00+08:00', 'UTC', '2026-03-09'],
  ])('the day of %s in %s is %s', (value, zone, day) => {
    expect(plannedTimeDay(value, zone)).toBe(day)
  })

  it.each([
    ['Asia/Shanghai', '2026-03-09', '09:00', '2026-03-09T09:00'],
    ['Europe/Berlin', '2026-03-09', '09:00', '2026-03-09T16:00'],
    ['America/Los_Angeles', '2026-03-09', '20:00', '2026-03-10T11:00'],
  ])('a span chosen in %s on %s at %s is written as %s on the service clock', (zone, date, time, written) => {
    expect(plannedWallClock(date, time, zone)).toBe(written)
  })

  it('a block is written as a UTC instant', () => {
    expect(scheduleInstant('2026-03-09', '09:00', 'Asia/Shanghai')).toBe('2026-03-09T01:00:00.000Z')
  })

  it.each([
    ['2026-03-09', '25:00', 'Asia/Shanghai', '请选择有效时间'],
    ['2026-13-01', '09:00', 'Asia/Shanghai', '请选择有效时间'],
    ['2026-03-08', '02:30', 'America/New_York', '该时间在当前时区不存在，请选择其他时间'],
  ])('%s %s in %s fails with %s', (date, time, zone, message) => {
    expect(() => plannedWallClock(date, time, zone)).toThrow(message)
  })
})

describe('title hashtags on create', () => {
  it.each([
    ['写方案 #工作 #学习 #工作', { title: '写方案', tags: ['工作', '学习'], tag: '工作' }],
    ['#工作', { title: '#工作' }],
    ['读书 ＃学习/英语，然后休息', { title: '读书 ，然后休息', tags: ['学习/英语'], tag: '学习/英语' }],
    ['plain title', { title: 'plain title' }],
  ])('%s', (title, expected) => {
    const sent = normaliseTitleHashtags({ title })
    expect(sent).toEqual(expected)
  })

  it('keeps existing tags first and drops an eleventh distinct tag', () => {
    const words = Array.from({ length: 10 }, (_, index) => `#t${index}`).join(' ')
    const sent = normaliseTitleHashtags({ title: `任务 ${words}`, tags: ['旧'] })
    expect(sent.tags).toEqual(['旧', 't0', 't1', 't2', 't3', 't4', 't5', 't6', 't7', 't8'])
    expect(sent.tag).toBe('旧')
  })
})

describe('status changes', () => {
  const at = new Date('2026-03-02T08:00:00.000Z')
  it.each([
    [
      { status: 'pending' as const, progress: 0 },
      'completed' as const,
      { status: 'completed', progress: 100, completedAt: at.toISOString() },
    ],
    [{ status: 'completed' as const, progress: 100 }, 'completed' as const, { status: 'completed' }],
    [
      { status: 'completed' as const, progress: 100 },
      'pending' as const,
      { status: 'pending', progress: 0, completedAt: null },
    ],
    [
      { status: 'pending' as const, progress: 0 },
      'in-progress' as const,
      { status: 'in-progress', progress: 5, completedAt: null },
    ],
    [
      { status: 'pending' as const, progress: 20 },
      'in-progress' as const,
      { status: 'in-progress', completedAt: null },
    ],
    [
      { status: 'completed' as const, progress: 100 },
      'in-progress' as const,
      { status: 'in-progress', progress: 50, completedAt: null },
    ],
    [
      { status: 'cancelled' as const, progress: 30 },
      'in-progress' as const,
      { status: 'in-progress', progress: 50, completedAt: null },
    ],
    [
      { status: 'in-progress' as const, progress: 40 },
      'cancelled' as const,
      { status: 'cancelled', completedAt: null },
    ],
  ])('%o → %s writes %o', (from, next, expected) => {
    expect(statusChangeFields(from, next, at)).toEqual(expected)
  })

  it.each([
    ['a plain todo', {}, false],
    ['a series', { isRecurring: true }, true],
    ['an occurrence', { _isRecurringInstance: true }, true],
    ['a subtask', { parentId: 4 }, true],
  ])('%s names the viewed day: %s', (_case, fields, named) => {
    const changes = statusUpdate({ ...base, ...fields }, 'completed', '2026-03-02', at)
    expect('viewDate' in changes).toBe(named)
  })
})

describe('shared display helpers', () => {
  it.each([
    [{ title: '' }, undefined, '未命名任务'],
    [{ title: '子', parentId: 1, parent: { title: '父' } }, undefined, '父 / 子'],
    [{ title: '子', parentId: 1 }, titleMapOf([{ id: 1, title: '列表里的父' }]), '列表里的父 / 子'],
    [{ title: '子', parentId: 1 }, titleMapOf([{ id: 1, title: '  ' }]), '子'],
  ])('%o is shown as %s', (todo, titles, shown) => {
    expect(todoTitlePresentation(todo, '未命名任务', titles)).toBe(shown)
  })

  it('numbers subtasks under their row and skips rows without an id but keeps their place', () => {
    const numbers = todoListNumbers([{ id: 1, children: [{ id: 2 }, { id: 3 }] }, {}, { id: 4 }])
    expect([...numbers]).toEqual([
      [1, '1'],
      [2, '1.1'],
      [3, '1.2'],
      [4, '3'],
    ])
  })

  it.each([
    ['', {}, 'var(--qz-app-brand)'],
    ['工作/项目A', { '工作/项目A': '#111111', 工作: '#222222' }, '#111111'],
    ['工作/项目B', { 工作: '#222222' }, '#222222'],
    ['学习/英语', {}, 'var(--qz-app-green)'],
    ['生活', {}, 'var(--qz-app-brand)'],
  ])('the tag %s is coloured %s', (tag, colors, colour) => {
    expect(todoTagColor(tag, colors)).toBe(colour)
  })
})
