// @vitest-environment node
import { describe, expect, it } from 'vitest'
import type { Todo } from '../types'
import {
  boardColumn,
  listGroups,
  quadrantBoxes,
  keyboardTarget,
  reorderPlan,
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

  it('reorders subtasks within their parent only, keeping the sort mode; top-level moves switch to manual', () => {
    const tree = todoTree([
      todo(1),
      todo(10, { parentId: 1, sortOrder: 0 }),
      todo(11, { parentId: 1, sortOrder: 1 }),
      todo(12, { parentId: 1, sortOrder: 2 }),
      todo(2),
      todo(20, { parentId: 2, sortOrder: 0 }),
    ])
    const children = tree[0].children ?? []
    const plan = reorderPlan(children, 2, 0, 'subtask')
    expect(plan).toEqual({
      order: [
        { id: 12, sortOrder: 0, isPinned: false },
        { id: 10, sortOrder: 1, isPinned: false },
        { id: 11, sortOrder: 2, isPinned: false },
      ],
      switchToManual: false,
    })
    expect(reorderPlan(tree, 1, 0, 'top')?.switchToManual).toBe(true)
    // Written back, the new order holds after a re-read, and the other parent is untouched.
    const written = new Map(plan!.order.map((item) => [item.id, item.sortOrder]))
    const reread = todoTree(
      [1, 10, 11, 12, 2, 20].map((id) => {
        const parentId = id >= 20 ? 2 : id >= 10 ? 1 : undefined
        return todo(id, { parentId, sortOrder: written.get(id) ?? 0 })
      }),
    )
    expect(reread.map((entry) => [entry.id, ids(entry.children ?? [])])).toEqual([
      [1, [12, 10, 11]],
      [2, [20]],
    ])
  })

  it.each([
    ['the same place', 1, 1],
    ['below the end', 0, 3],
    ['above the start', -1, 0],
  ])('makes no write for a move to %s', (_, from, to) => {
    expect(reorderPlan([todo(1), todo(2), todo(3)], from, to, 'subtask')).toBeNull()
  })

  it.each([
    [0, -1, null],
    [0, 1, 1],
    [2, 1, null],
    [2, -1, 1],
  ] as const)('Arrow keys move row %i by %i to %s among three', (index, step, target) => {
    expect(keyboardTarget(index, step, 3)).toBe(target)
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
