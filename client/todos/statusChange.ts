import { isSeriesRelated } from './series'
import type { Todo, TodoChanges, TodoStatus } from './types'

/** The companions every view writes with a new status. */
export function statusChangeFields(
  todo: Pick<Todo, 'status' | 'progress'>,
  next: TodoStatus,
  now: Date = new Date(),
): TodoChanges {
  const from = todo.status ?? 'pending'
  const progress = todo.progress ?? 0
  switch (next) {
    case 'completed':
      // Saving a todo that is already done keeps the moment it was first completed.
      if (from === 'completed') return { status: next }
      return { status: next, progress: 100, completedAt: now.toISOString() }
    case 'pending':
      return { status: next, progress: 0, completedAt: null }
    case 'in-progress': {
      const changes: TodoChanges = { status: next, completedAt: null }
      if (from === 'pending' && progress === 0) changes.progress = 5
      else if (from === 'completed' || from === 'cancelled') changes.progress = 50
      return changes
    }
    case 'cancelled':
      return { status: next, completedAt: null }
  }
}

/** A status change of these must name the day it is for: the service completes that occurrence. */
export function statusNeedsViewDate(todo: Todo): boolean {
  return isSeriesRelated(todo) || todo.parentId != null
}

/** The update for a status change as seen on `viewDate`. */
export function statusUpdate(todo: Todo, next: TodoStatus, viewDate: string, now?: Date): TodoChanges {
  const changes = statusChangeFields(todo, next, now)
  if (statusNeedsViewDate(todo)) changes.viewDate = viewDate
  return changes
}
