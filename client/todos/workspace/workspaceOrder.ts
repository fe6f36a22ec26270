/**
 * How the today tab orders and groups the todos of a day: the tree with pinned todos first, the
 * list groups by status, the board's columns and the four quadrant boxes. Pure.
 */
import { priorityRank, quadrantOf, type Quadrant } from '../quadrant'
import type { TodoSortMode } from '../sortMode'
import { plannedTimeDay } from '../todoDates'
import { pinnedFirst } from '../todoPin'
import type { SortOrderItem, Todo, TodoStatus } from '../types'

const bySortOrder = (a: Todo, b: Todo) => (a.sortOrder ?? 0) - (b.sortOrder ?? 0)

/** Subtasks nested under their parent, every level pinned first, then by `sortOrder`. */
export function todoTree(todos: readonly Todo[]): Todo[] {
  const ids = new Set(todos.map((todo) => todo.id))
  const children = new Map<number, Todo[]>()
  const top: Todo[] = []
  for (const todo of todos) {
    if (todo.parentId != null && todo.parentId !== todo.id && ids.has(todo.parentId)) {
      const list = children.get(todo.parentId) ?? []
      list.push(todo)
      children.set(todo.parentId, list)
    } else top.push(todo)
  }
  const nest = (todo: Todo): Todo => {
    const own = children.get(todo.id)
    return { ...todo, children: own ? pinnedFirst(own, bySortOrder).map(nest) : [] }
  }
  return pinnedFirst(top, bySortOrder).map(nest)
}

export const LIST_GROUPS: readonly TodoStatus[] = ['in-progress', 'pending', 'completed', 'cancelled']

function timeOf(value: string | undefined): number | null {
  if (!value) return null
  const ms = Date.parse(value)
  return Number.isNaN(ms) ? null : ms
}

function byTime(field: 'createdAt' | 'updatedAt', newestFirst: boolean) {
  return (a: Todo, b: Todo) => {
    const x = timeOf(a[field])
    const y = timeOf(b[field])
    if (x === null || y === null) return 0
    return newestFirst ? y - x : x - y
  }
}

export interface ListGroup {
  status: TodoStatus
  rows: Todo[]
}

/** The list mode's groups: non-empty, in the order in progress, pending, done, cancelled (when shown). */
export function listGroups(tree: readonly Todo[], mode: TodoSortMode, showCancelled: boolean): ListGroup[] {
  const groups: ListGroup[] = []
  for (const status of LIST_GROUPS) {
    if (status === 'cancelled' && !showCancelled) continue
    let rows = tree.filter((todo) => (todo.status ?? 'pending') === status)
    if (mode === 'createdDesc') rows = pinnedFirst(rows, byTime('createdAt', true))
    else if (mode === 'createdAsc') rows = pinnedFirst(rows, byTime('createdAt', false))
    else if (mode === 'updatedDesc') rows = pinnedFirst(rows, byTime('updatedAt', true))
    if (rows.length) groups.push({ status, rows })
  }
  return groups
}

/** A board column: open columns by priority rank (or manual order), done by completion, cancelled by update. */
export function boardColumn(tree: readonly Todo[], status: TodoStatus, mode: TodoSortMode): Todo[] {
  const rows = tree.filter((todo) => (todo.status ?? 'pending') === status)
  if (status === 'completed') {
    return [...rows].sort(
      (a, b) =>
        (timeOf(b.completedAt ?? undefined) ?? -Infinity) - (timeOf(a.completedAt ?? undefined) ?? -Infinity),
    )
  }
  if (status === 'cancelled')
    return [...rows].sort((a, b) => (timeOf(b.updatedAt) ?? 0) - (timeOf(a.updatedAt) ?? 0))
  if (mode === 'manual') return pinnedFirst(rows, bySortOrder)
  return pinnedFirst(rows, (a, b) => {
    const rank = priorityRank(a) - priorityRank(b)
    if (rank) return rank
    const order = bySortOrder(a, b)
    if (order) return order
    const x = timeOf(a.createdAt)
    const y = timeOf(b.createdAt)
    return x === null || y === null ? 0 : x - y
  })
}

/** The open todos of each quadrant; todos without one go to "not urgent, not important". */
export function quadrantBoxes(todos: readonly Todo[]): Record<Quadrant, Todo[]> {
  const boxes: Record<Quadrant, Todo[]> = {
    'urgent-important': [],
    'important-not-urgent': [],
    'urgent-not-important': [],
    'not-urgent-not-important': [],
  }
  for (const todo of todos) {
    const status = todo.status ?? 'pending'
    if (status !== 'pending' && status !== 'in-progress') continue
    boxes[quadrantOf(todo) ?? 'not-urgent-not-important'].push(todo)
  }
  return boxes
}

/** Todos of other days whose planned span covers `day` (their own day not after it). */
export function spanningTodos(
  day: string,
  dayList: readonly Todo[],
  all: readonly Todo[],
  zone: string,
): Todo[] {
  const shown = new Set(dayList.map((todo) => todo.id))
  return all.filter((todo) => {
    if (shown.has(todo.id) || !todo.plannedStartTime || !todo.plannedEndTime) return false
    if (!todo.taskDate || todo.taskDate > day) return false
    const start = plannedTimeDay(todo.plannedStartTime, zone)
    const end = plannedTimeDay(todo.plannedEndTime, zone)
    return Boolean(start && end) && start <= day && day <= end
  })
}

/** The manual order a drag leaves: the group's rows in their new order, numbered 0..n−1. */
export function reorderedGroup(rows: readonly Todo[], from: number, to: number): SortOrderItem[] {
  const next = [...rows]
  const [moved] = next.splice(from, 1)
  next.splice(to, 0, moved)
  return next.map((todo, sortOrder) => ({ id: todo.id, sortOrder, isPinned: false as const }))
}

export interface ReorderPlan {
  order: SortOrderItem[]
  /** Top-level rows leave the order the user made by hand; subtasks keep the chosen sort mode. */
  switchToManual: boolean
}

/**
 * A move of one row among its siblings (a group's top-level rows, or one parent's subtasks); null
 * when it moves nowhere or out of the list.
 */
export function reorderPlan(
  rows: readonly Todo[],
  from: number,
  to: number,
  level: 'top' | 'subtask',
): ReorderPlan | null {
  const inside = (index: number) => Number.isInteger(index) && index >= 0 && index < rows.length
  if (from === to || !inside(from) || !inside(to)) return null
  return { order: reorderedGroup(rows, from, to), switchToManual: level === 'top' }
}

/** Where Arrow Up (-1) or Down (+1) on a handle moves a row; null at either end. */
export function keyboardTarget(index: number, step: -1 | 1, length: number): number | null {
  const target = index + step
  return target < 0 || target >= length ? null : target
}
