import type { SortOrderItem, Todo } from './types'

export const CANNOT_PIN_MESSAGE = 'Cannot move this task to the top'
export const ORDER_CHANGED_MESSAGE = 'Task order changed. Refresh and try again.'

/** An open top-level todo can be moved to the top of its list. */
export function canPin(todo: Pick<Todo, 'parentId' | 'status'>): boolean {
  return todo.parentId == null && todo.status !== 'completed' && todo.status !== 'cancelled'
}

/** Pinned by older data: honoured when ordering until the list is reordered once. */
export function isPinned(todo: Pick<Todo, 'parentId' | 'status' | 'isPinned'>): boolean {
  return canPin(todo) && todo.isPinned === true
}

/** Pinned todos first; each part by `compare`, ties in input order. */
export function pinnedFirst<T extends Pick<Todo, 'parentId' | 'status' | 'isPinned'>>(
  todos: readonly T[],
  compare?: (a: T, b: T) => number,
): T[] {
  return todos
    .map((todo, index) => ({ todo, index, pinned: isPinned(todo) }))
    .sort((a, b) => {
      if (a.pinned !== b.pinned) return a.pinned ? -1 : 1
      const byCompare = compare ? compare(a.todo, b.todo) : 0
      return byCompare || a.index - b.index
    })
    .map((entry) => entry.todo)
}

function hasId(todo: Pick<Todo, 'id'>): boolean {
  return Number.isInteger(todo.id) && todo.id > 0
}

/**
 * The new manual order that puts `todo` first among its movable siblings (the list it is shown
 * in, in display order). Subtasks, completed and cancelled siblings keep their order untouched.
 */
export function moveToTop(todo: Todo, siblings: readonly Todo[]): SortOrderItem[] {
  if (!hasId(todo) || !canPin(todo)) throw new Error(CANNOT_PIN_MESSAGE)
  const movable = siblings.filter(canPin)
  const seen = new Set<number>()
  for (const sibling of movable) {
    if (!hasId(sibling) || seen.has(sibling.id)) throw new Error(ORDER_CHANGED_MESSAGE)
    seen.add(sibling.id)
  }
  if (!seen.has(todo.id)) throw new Error(ORDER_CHANGED_MESSAGE)
  const order = [todo.id, ...movable.filter((sibling) => sibling.id !== todo.id).map((sibling) => sibling.id)]
  return order.map((id, sortOrder) => ({ id, sortOrder, isPinned: false }))
}
