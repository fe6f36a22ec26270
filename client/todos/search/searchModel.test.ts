import { describe, expect, it } from 'vitest'
import type { Todo } from '../types'
import {
  activeFilterCount,
  buildSearchQuery,
  emptyFilters,
  groupResults,
  highlightParts,
  presetRange,
  resultTarget,
  shouldSearch,
} from './searchModel'

const todo = (id: number, taskDate: string | null, extra: Partial<Todo> = {}): Todo => ({
  id,
  title: `t${id}`,
  status: 'pending',
  taskDate,
  ...extra,
})

describe('todo search rules', () => {
  it.each([
    ['quarter', '2026-05-13', { from: '2026-04-01', to: '2026-06-30' }],
    ['lastYear', '2026-05-13', { from: '2025-01-01', to: '2025-12-31' }],
    ['month', '2024-02-03', { from: '2024-02-01', to: '2024-02-29' }],
    ['all', '2026-05-13', { from: '', to: '' }],
  ] as const)('the preset %s around %s', (preset, today, range) => {
    expect(presetRange(preset, today)).toEqual(range)
  })

  it('counts filters for the badge and searches only with words, a filter or "all"', () => {
    const filters = { ...emptyFilters(), quadrant: 'urgent-important' as const, from: '2026-01-01' }
    expect(activeFilterCount(filters)).toBe(2)
    expect(activeFilterCount({ ...emptyFilters(), basis: 'completedAt' })).toBe(1)
    expect(shouldSearch('  ', emptyFilters())).toBe(false)
    expect(shouldSearch('', { ...emptyFilters(), preset: 'all' })).toBe(true)
    expect(shouldSearch(' 周报 ', emptyFilters())).toBe(true)
  })

  it('sends the quadrant pair, the statuses and, by completion date, paging and the zone', () => {
    expect(
      buildSearchQuery(
        ' 周报 ',
        { ...emptyFilters(), statuses: ['pending', 'completed'], quadrant: 'not-urgent-not-important' },
        'UTC',
      ),
    ).toEqual({ q: '周报', status: 'pending,completed', isImportant: false, priority: 3 })
    expect(
      buildSearchQuery(
        '',
        { ...emptyFilters(), basis: 'completedAt', statuses: ['pending'], from: '2026-05-01' },
        'Asia/Shanghai',
        2,
      ),
    ).toEqual({
      status: 'completed',
      dateFrom: '2026-05-01',
      dateField: 'completedAt',
      page: 2,
      pageSize: 30,
      timeZone: 'Asia/Shanghai',
    })
  })

  it('groups around a Sunday with the week running to the Saturday after it', () => {
    const today = '2026-05-17' // a Sunday
    const groups = groupResults(
      [todo(1, today), todo(2, null), todo(3, '2026-05-23'), todo(4, '2026-05-24'), todo(5, '2026-05-16')],
      today,
      'taskDate',
      5,
    )
    expect(groups.map((g) => [g.key, g.todos.map((t) => t.id)])).toEqual([
      ['today', [1]],
      ['inbox', [2]],
      ['week', [3]],
      ['future', [4]],
      ['history', [5]],
    ])
  })

  it.each([
    [
      'completed',
      todo(1, '2026-05-01', { completionDate: '2026-05-03' }),
      { path: '/todo', query: { date: '2026-05-03', highlight: '1' } },
    ],
    ['completed', todo(2, null), { path: '/inbox', query: { highlight: '2' } }],
    ['week', todo(3, '2026-05-20'), { path: '/week', query: { highlight: '3' } }],
    ['history', todo(4, '2026-01-20'), { path: '/todo-history', query: { highlight: '4' } }],
    ['future', todo(5, '2026-09-20'), { path: '/todo', query: { date: '2026-09-20', highlight: '5' } }],
  ] as const)('a result in %s leads to its view', (group, result, target) => {
    expect(resultTarget(group, result)).toEqual(target)
  })

  it('highlights every occurrence regardless of case, with pattern characters taken literally', () => {
    expect(highlightParts('A.b a.B ab', 'a.b')).toEqual([
      { text: 'A.b', hit: true },
      { text: ' ', hit: false },
      { text: 'a.B', hit: true },
      { text: ' ab', hit: false },
    ])
  })
})
