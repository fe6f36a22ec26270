/** The today workspace's sort mode, kept across visits. */

export type TodoSortMode = 'manual' | 'priority' | 'createdDesc' | 'createdAsc' | 'updatedDesc'

export const TODO_SORT_MODE_KEY = 'todo_sort_mode'
export const DEFAULT_TODO_SORT_MODE: TodoSortMode = 'priority'

const MODES: readonly string[] = ['manual', 'priority', 'createdDesc', 'createdAsc', 'updatedDesc']

export function readTodoSortMode(): TodoSortMode {
  try {
    const stored = localStorage.getItem(TODO_SORT_MODE_KEY)
    return stored && MODES.includes(stored) ? (stored as TodoSortMode) : DEFAULT_TODO_SORT_MODE
  } catch {
    return DEFAULT_TODO_SORT_MODE
  }
}

export function writeTodoSortMode(mode: TodoSortMode): void {
  try {
    localStorage.setItem(TODO_SORT_MODE_KEY, mode)
  } catch {
    // The mode then lasts for this page only.
  }
}
