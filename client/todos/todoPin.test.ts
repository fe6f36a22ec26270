// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { CANNOT_PIN_MESSAGE, ORDER_CHANGED_MESSAGE, canPin, moveToTop, pinnedFirst } from './todoPin'
import type { Todo } from './types'
import { widgetTodoFeed, widgetTodoList, widgetTodoMeta } from './widgetFeed'

function todo(id: number, extra: Partial<Todo> = {}): Todo {
  return { id, title: `t${id}`, status: 'pending', ...extra }
}

describe('pinned first', () => {
  it('puts pinned open top-level todos first and keeps input order within each part', () => {
    const list = [
      todo(1),
      todo(2, { isPinned: true }),
      todo(3, { isPinned: true, status: 'completed' }),
      todo(4, { isPinned: true, parentId: 2 }),
      todo(5),
      todo(6, { isPinned: true }),
    ]
    expect(pinnedFirst(list).map((entry) => entry.id)).toEqual([2, 6, 1, 3, 4, 5])
  })

  it('orders each part by the comparison, ties by input position', () => {
    const list = [
      todo(1, { sortOrder: 2 }),
      todo(2, { sortOrder: 1 }),
      todo(3, { isPinned: true, sortOrder: 9 }),
      todo(4, { sortOrder: 1 }),
    ]
    const byOrder = (a: Todo, b: Todo) => (a.sortOrder ?? 0) - (b.sortOrder ?? 0)
    expect(pinnedFirst(list, byOrder).map((entry) => entry.id)).toEqual([3, 2, 4, 1])
  })

  it('does not change the list it was given', () => {
    const list = [todo(1), todo(2, { isPinned: true })]
    pinnedFirst(list)
    expect(list.map((entry) => entry.id)).toEqual([1, 2])
  })
})

describe('moving to the top', () => {
  it('moves the third of five to the front and renumbers the others in their order', () => {
    const siblings = [1, 2, 3, 4, 5].map((id) => todo(id))
    expect(moveToTop(siblings[2], siblings)).toEqual([
      { id: 3, sortOrder: 0, isPinned: false },
      { id: 1, sortOrder: 1, isPinned: false },
      { id: 2, sortOrder: 2, isPinned: false },
      { id: 4, sortOrder: 3, isPinned: false },
      { id: 5, sortOrder: 4, isPinned: false },
    ])
  })

  it('leaves subtasks, completed and cancelled siblings without a new order', () => {
    const siblings = [
      todo(1),
      todo(2, { status: 'completed' }),
      todo(3, { parentId: 1 }),
      todo(4, { status: 'cancelled' }),
      todo(5),
    ]
    expect(moveToTop(siblings[4], siblings).map((pair) => pair.id)).toEqual([5, 1])
  })

  it.each([
    ['a completed todo', todo(1, { status: 'completed' }), [todo(1)], CANNOT_PIN_MESSAGE],
    ['a cancelled todo', todo(1, { status: 'cancelled' }), [todo(1)], CANNOT_PIN_MESSAGE],
    ['a subtask', todo(1, { parentId: 9 }), [todo(1)], CANNOT_PIN_MESSAGE],
    ['a todo without an id', todo(0), [todo(0)], CANNOT_PIN_MESSAGE],
    ['a todo missing from its siblings', todo(1), [todo(2)], ORDER_CHANGED_MESSAGE],
    ['siblings with a duplicated id', todo(1), [todo(1), todo(2), todo(2)], ORDER_CHANGED_MESSAGE],
    ['a sibling without an id', todo(1), [todo(1), todo(0)], ORDER_CHANGED_MESSAGE],
  ])('refuses %s', (_case, moved, siblings, message) => {
    expect(() => moveToTop(moved, siblings)).toThrow(message)
  })

  it.each([
    [todo(1), true],
    [todo(1, { status: 'in-progress' }), true],
    [todo(1, { status: 'completed' }), false],
    [todo(1, { status: 'cancelled' }), false],
    [todo(1, { parentId: 2 }), false],
  ])('%o can be moved to the top: %s', (entry, expected) => {
    expect(canPin(entry)).toBe(expected)
  })
})

describe('widget feed', () => {
  const day = [
    todo(1, { status: 'completed' }),
    todo(2, { status: 'cancelled' }),
    todo(3),
    todo(4, { isPinned: true, isImportant: true }),
    todo(5, { status: 'in-progress', isImportant: true }),
  ]

  it('counts a completed todo in the progress without listing it, and ignores a cancelled one', () => {
    const feed = widgetTodoFeed(day, 'today')
    expect(feed).toMatchObject({ visibleCount: 4, doneCount: 1, percent: 25 })
    expect(feed.shown.map((entry) => entry.id)).toEqual([4, 3, 5])
  })

  it('the important scope shows only starred open todos', () => {
    expect(widgetTodoFeed(day, 'important').shown.map((entry) => entry.id)).toEqual([4, 5])
  })

  it('an empty day is 0 %', () => {
    expect(widgetTodoFeed([todo(1, { status: 'cancelled' })], 'today').percent).toBe(0)
  })

  it.each([
    [{ success: true, data: [todo(1)] }, 1],
    [{ success: true, data: { todos: [todo(1), todo(2)] } }, 2],
  ])('reads the list from %o', (body, count) => {
    expect(widgetTodoList(body)).toHaveLength(count)
  })

  it.each([
    [{ success: false, data: [] }, 'Todo response failed'],
    [{ success: true, data: { todos: 'x' } }, 'Invalid todo response'],
    [{ success: true }, 'Invalid todo response'],
  ])('refuses %o', (body, message) => {
    expect(() => widgetTodoList(body)).toThrow(message)
  })

  it.each([
    [{ plannedStartTime: '09:30:00', tags: ['工作/周报'], isPinned: true }, '09:30 · 工作/周报 · 置顶'],
    [{ scheduledTime: '14:05', tag: '学习' }, '14:05 · 学习'],
    [{ plannedStartTime: 'soon' }, ''],
    [{ tags: [], tag: '旧' }, ''],
  ])('the detail line of %o is "%s"', (fields, line) => {
    expect(widgetTodoMeta(todo(1, fields), '置顶')).toBe(line)
  })
})
