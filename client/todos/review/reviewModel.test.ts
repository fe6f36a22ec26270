// @vitest-environment node
import { describe, expect, it } from 'vitest'
import type { Todo } from '../types'
import {
  byCompletionNewestFirst,
  completionInstant,
  foldRepeatingPlans,
  relativeLabel,
  trendBars,
  undoViewDate,
} from './reviewModel'

const ZONE = 'Asia/Shanghai'
const todo = (id: number, fields: Partial<Todo> = {}): Todo => ({
  id,
  title: `t${id}`,
  status: 'completed',
  ...fields,
})

describe('the completed view', () => {
  it('lists a todo without a completion time last and draws an empty day 4 px high', () => {
    const list = byCompletionNewestFirst([
      todo(1),
      todo(2, { completedAt: '2026-03-10T01:00:00Z' }),
      todo(3, { completedAt: '2026-03-10T02:00:00Z' }),
    ])
    expect(list.map((entry) => entry.id)).toEqual([3, 2, 1])
    const bars = trendBars(list, '2026-03-10', ZONE)
    expect(bars.map((bar) => bar.height)).toEqual([4, 4, 4, 4, 4, 4, 60])
  })

  it('undoes a series occurrence on the day of its last completion', () => {
    expect(
      undoViewDate(todo(1, { isRecurring: true, completedDates: ['2026-03-02', '2026-03-09'] }), ZONE),
    ).toBe('2026-03-09')
    expect(undoViewDate(todo(1, { lastCompletedDate: '2026-03-04' }), ZONE)).toBe('2026-03-04')
    expect(undoViewDate(todo(1), ZONE)).toBeUndefined()
  })
})

describe('the history', () => {
  it.each([
    ['2026-03-10', 'today'],
    ['2026-03-09', 'yesterday'],
    ['2026-03-08', 'dayBefore'],
    ['2026-03-05', 'daysAgo'],
    ['2026-03-01', 'lastWeek'],
    ['2026-02-20', 'thisMonth'],
    ['2026-01-01', 'earlier'],
    ['2026-03-12', 'daysAhead'],
  ])('%s reads %s', (day, key) => {
    expect(relativeLabel(day, '2026-03-10').key).toBe(key)
  })

  it('refuses a completion two minutes ahead and takes one a minute ahead', () => {
    const now = Date.parse('2026-03-10T02:00:00Z') // 10:00 in Shanghai
    expect(completionInstant('2026-03-10T10:02', ZONE, now)).toBe('future')
    expect(completionInstant('2026-03-10T10:01', ZONE, now)).toBe('2026-03-10T02:01:00.000Z')
    expect(completionInstant('yesterday', ZONE, now)).toBe('unreadable')
  })

  it('folds a daily plan over thirty days into one entry with its next day', () => {
    const rows = Array.from({ length: 30 }, (_, index) => ({
      ...todo(5, { status: 'pending', _isRecurringInstance: true }),
      taskDate: `2026-04-${String(index + 1).padStart(2, '0')}`,
    }))
    const { plans, oneTime } = foldRepeatingPlans([
      ...rows.reverse(),
      todo(6, { status: 'pending', taskDate: '2026-04-03' }),
    ])
    expect(plans).toHaveLength(1)
    expect(plans[0]).toMatchObject({ next: '2026-04-01', count: 30 })
    expect(oneTime.map((entry) => entry.id)).toEqual([6])
  })
})
