import { describe, expect, it } from 'vitest'
import type { Todo } from '../types'
import {
  assignmentChanges,
  COMPLETED_FILTER,
  inboxSummary,
  inboxTabs,
  orderedTree,
  parentLeftAlone,
  reorderItems,
  shownRows,
  tagsWith,
  UNTAGGED_FILTER,
  weekSunday,
} from './inboxModel'

const todo = (id: number, rest: Partial<Todo> = {}): Todo => ({
  id,
  title: `t${id}`,
  status: 'pending',
  ...rest,
})

// A parent whose only tagged member is its subtask, a tagged single, an untagged single, a done one.
const fixture: Todo[] = [
  todo(1, { title: '搬家' }),
  todo(2, { parentId: 1, tags: ['生活/采购'] }),
  todo(3, { parentId: 1, status: 'completed' }),
  todo(4, { tag: '工作', title: 'Report' }),
  todo(5),
  todo(6, { status: 'completed', tags: ['工作'] }),
]

describe('inbox tabs and shown rows', () => {
  it('counts groups per first-level tag, untagged groups and completed todos', () => {
    expect(inboxTabs(fixture)).toEqual([
      { key: 'all', count: 3 },
      { key: '生活', count: 1 },
      { key: '工作', count: 1 },
      { key: UNTAGGED_FILTER, count: 1 },
      { key: COMPLETED_FILTER, count: 2 },
    ])
    expect(inboxSummary(fixture)).toEqual({ groups: 3, tagged: 2, untagged: 1, completed: 2 })
  })

  it.each([
    ['all', '', [1, 2, 3, 4, 5]],
    ['生活', '', [1, 2, 3]],
    ['工作', '', [4]],
    [UNTAGGED_FILTER, '', [5]],
    [COMPLETED_FILTER, '', [3, 6]],
    ['all', 'REPORT', [4]],
    ['all', '采购', [2]],
  ])('filter %s with search "%s" shows %j', (filter, search, ids) => {
    expect(shownRows(fixture, filter, search).map((row) => row.id)).toEqual(ids)
  })

  it('leaves out the tabs nobody needs', () => {
    expect(inboxTabs([todo(1, { tag: '工作' })]).map((tab) => tab.key)).toEqual(['all', '工作'])
  })
})

describe('inbox order', () => {
  const rows = [
    todo(1, { sortOrder: 2, createdAt: '2026-01-01T00:00:00Z', updatedAt: '2026-01-05T00:00:00Z' }),
    todo(2, { sortOrder: 0, createdAt: '2026-01-03T00:00:00Z', isImportant: true, priority: 1 }),
    todo(3, { sortOrder: 1, createdAt: '2026-01-02T00:00:00Z', updatedAt: '2026-01-09T00:00:00Z' }),
    todo(4, { parentId: 1, sortOrder: 1 }),
    todo(5, { parentId: 1, sortOrder: 0 }),
  ]
  it.each([
    ['manual', [2, 3, 1]],
    ['priority', [2, 1, 3]],
    ['createdDesc', [2, 3, 1]],
    ['createdAsc', [1, 3, 2]],
    ['updatedDesc', [3, 1, 2]],
  ] as const)('%s orders the top level as %j', (mode, ids) => {
    expect(orderedTree(rows, mode).map((node) => node.todo.id)).toEqual(ids)
  })

  it('nests subtasks in their own order and puts a pinned todo first', () => {
    const tree = orderedTree([...rows, todo(6, { sortOrder: 9, isPinned: true })], 'manual')
    expect(tree[0].todo.id).toBe(6)
    expect(tree.find((node) => node.todo.id === 1)?.children.map((child) => child.id)).toEqual([5, 4])
  })

  it('writes 0..n-1 for the new order of the top-level rows', () => {
    expect(reorderItems([7, 8, 9], 2, 0)).toEqual([
      { id: 9, sortOrder: 0, isPinned: false },
      { id: 7, sortOrder: 1, isPinned: false },
      { id: 8, sortOrder: 2, isPinned: false },
    ])
  })
})

describe('giving inbox todos a day', () => {
  // 2027-01-06 is a Wednesday; 2027-01-10 a Sunday.
  it.each([
    ['today', '2027-01-06', '2027-01-06', '2027-01-06'],
    ['tomorrow', '2027-01-06', '2027-01-07', '2027-01-07'],
    ['week', '2027-01-06', '2027-01-06', '2027-01-10'],
    ['week', '2027-01-10', '2027-01-10', '2027-01-10'],
  ] as const)('%s from %s gives %s 07:00 to %s 21:00', (kind, today, day, end) => {
    expect(assignmentChanges(kind, today, 'Asia/Shanghai')).toEqual({
      taskDate: day,
      plannedStartTime: `${day}T07:00`,
      plannedEndTime: `${end}T21:00`,
    })
  })

  it('writes wall clocks of the account zone at the service offset', () => {
    const changes = assignmentChanges({ day: '2027-01-08' }, '2027-01-06', 'Europe/London')
    expect(changes.taskDate).toBe('2027-01-08')
    expect(changes.plannedStartTime).toBe('2027-01-08T15:00')
  })

  it('finds the Sunday of a Monday-first week', () => {
    expect(['2027-01-04', '2027-01-09', '2027-01-10'].map(weekSunday)).toEqual([
      '2027-01-10',
      '2027-01-10',
      '2027-01-10',
    ])
  })

  it('gives the parent the day only when its last inbox subtask left', () => {
    const parent = todo(1)
    const a = todo(2, { parentId: 1 })
    const b = todo(3, { parentId: 1 })
    expect(parentLeftAlone(a, [parent, a, b])).toBeNull()
    expect(parentLeftAlone(b, [parent, b])?.id).toBe(1)
    expect(parentLeftAlone(b, [todo(1, { status: 'completed' }), b])).toBeNull()
    expect(parentLeftAlone(parent, [parent])).toBeNull()
  })
})

describe('bulk tags', () => {
  it('adds a tag once and refuses an eleventh', () => {
    expect(tagsWith({ tag: '工作' }, '学习')).toEqual(['工作', '学习'])
    expect(tagsWith({ tags: ['a'] }, 'a')).toEqual(['a'])
    expect(tagsWith({ tags: 'abcdefghij'.split('') }, 'k')).toBeNull()
  })
})
