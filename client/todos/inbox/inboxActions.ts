/**
 * The inbox's multi-step writes, apart from the view so that their order and their partial
 * failures can be followed: giving a todo a day (with its subtasks and, for the last subtask,
 * its parent) and adding one tag to several todos.
 */
import type { Todo, TodoChanges } from '../types'
import { parentLeftAlone, tagsWith } from './inboxModel'

export interface AssignSteps {
  update: (id: number, changes: TodoChanges) => Promise<unknown>
  /** False once the view closed or the user changed: later steps are left out. */
  isCurrent: () => boolean
  /** The todo left the inbox: take it off the list and out of the selection. */
  dropped: (id: number) => void
  reread: () => Promise<void>
}

/** "partial" when the todo itself was saved but a later step failed. */
export type AssignOutcome = 'done' | 'stale' | 'failed' | 'partial'

export async function assignTodo(
  todo: Todo,
  inbox: readonly Todo[],
  changes: TodoChanges,
  steps: AssignSteps,
): Promise<AssignOutcome> {
  try {
    await steps.update(todo.id, changes)
  } catch {
    return 'failed'
  }
  if (!steps.isCurrent()) return 'stale'
  try {
    steps.dropped(todo.id)
    const rest = inbox.filter((row) => row.id !== todo.id)
    for (const child of rest.filter((row) => row.parentId === todo.id))
      await steps.update(child.id, { taskDate: changes.taskDate })
    const parent = parentLeftAlone(todo, rest)
    await steps.reread()
    if (parent && steps.isCurrent()) {
      await steps.update(parent.id, changes)
      await steps.reread()
    }
    return 'done'
  } catch {
    return 'partial'
  }
}

/** Adds `tag` to each todo in turn; the ids that could not take it (ten tags already, a refusal). */
export async function addTagToEach(
  todos: readonly Todo[],
  tag: string,
  update: (id: number, changes: TodoChanges) => Promise<unknown>,
): Promise<number[]> {
  const failed: number[] = []
  for (const todo of todos) {
    const tags = tagsWith(todo, tag)
    if (!tags) {
      failed.push(todo.id)
      continue
    }
    try {
      await update(todo.id, { tags, tag: tags[0] })
    } catch {
      failed.push(todo.id)
    }
  }
  return failed
}
