// @vitest-environment node
import { describe, expect, it } from 'vitest'
import type { Todo } from '../types'
import {
  boardColumn,
  listGroups,
  quadrantBoxes,
  reorderedGroup,
  spanningTodos,
  todoTree,
} from './workspaceOrder'

const todo = (id: number, fields: Partial<Todo> = {}): Todo => ({
  id,
  title: `t${id}`,
  status: 'pending',
  ...fields,
})
const ids = (list: readonly Todo[]) => list.map((entry) => entry.id)

describe('the today tab order', () => {
  it('lists a pinned todo of no priority above an urgent, important one in the board in priority mode', () => {
    const tree = todoTree([todo(1, { isImportant: true, priority: 1 }), todo(2, { isPinned: true })])
    expect(ids(boardColumn(tree, 'pending', 'priority'))).toEqual([2, 1])
  })

  it('nests subtasks, groups by status and hides cancelled ones unless asked', () => {
    const tree = todoTree([
      todo(1, { sortOrder: 2 }),
      todo(2, { status: 'in-progress' }),
      todo(3, { parentId: 1 }),
      todo(4, { status: 'cancelled' }),
      todo(5, { sortOrder: 1 }),
    ])
    expect(listGroups(tree, 'manual', false).map((group) => [group.status, ids(group.rows)])).toEqual([
      ['in-progress', [2]],
      ['pending', [5, 1]],
    ])
    expect(tree.find((entry) => entry.id === 1)?.children?.map((child) => child.id)).toEqual([3])
    expect(listGroups(tree, 'manual', true).map((group) => group.status)).toContain('cancelled')
  })

  it('writes 0..n−1 for the dragged group only', () => {
    expect(reorderedGroup([todo(1), todo(2), todo(3)], 2, 0)).toEqual([
      { id: 3, sortOrder: 0, isPinned: false },
      { id: 1, sortOrder: 1, isPinned: false },
      { id: 2, sortOrder: 2, isPinned: false },
    ])
  })

  it('puts todos without a quadrant into the last box and leaves done ones out', () => {
    const boxes = quadrantBoxes([todo(1), todo(2, { status: 'completed', isImportant: true, priority: 1 })])
    expect(ids(boxes['not-urgent-not-important'])).toEqual([1])
    expect(boxes['urgent-important']).toEqual([])
  })

  it.each([
    ['yesterday', '2026-03-09', true],
    ['tomorrow', '2026-03-11', false],
  ])(
    'a span from yesterday 20:00 to tomorrow 08:00 with its day %s shows today: %s',
    (_, taskDate, shown) => {
      const span = todo(9, {
        taskDate,
        plannedStartTime: '2026-03-09T20:00',
        plannedEndTime: '2026-03-11T08:00',
      })
      expect(spanningTodos('2026-03-10', [], [span], 'Asia/Shanghai').length > 0).toBe(shown)
    },
  )
})
