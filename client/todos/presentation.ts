import type { Todo } from './types'

export const SHOW_LIST_NUMBERS_KEY = 'todo_show_list_numbers'

/** The display title: a subtask shows its parent's title before its own. */
export function todoTitlePresentation(
  todo: Pick<Todo, 'title' | 'parentId' | 'parent'>,
  untitled: string,
  titlesById?: ReadonlyMap<number, string>,
): string {
  const own = todo.title && todo.title.trim() ? todo.title : untitled
  if (todo.parentId == null) return own
  const parentTitle = todo.parent?.title?.trim() ? todo.parent.title : titlesById?.get(todo.parentId)
  return parentTitle ? `${parentTitle} / ${own}` : own
}

/** id → title over the list being shown, for subtasks whose reply carries no parent title. */
export function titleMapOf(todos: readonly Pick<Todo, 'id' | 'title'>[]): Map<number, string> {
  const map = new Map<number, string>()
  for (const todo of todos) if (todo.title && todo.title.trim()) map.set(todo.id, todo.title)
  return map
}

export interface NumberedRow {
  id?: number
  children?: NumberedRow[]
}

/** "1", "2", … for top-level rows, "1.1" for their subtasks; rows without an id keep their place. */
export function todoListNumbers(rows: readonly NumberedRow[], prefix = ''): Map<number, string> {
  const numbers = new Map<number, string>()
  rows.forEach((row, index) => {
    const label = `${prefix}${index + 1}`
    if (typeof row.id === 'number' && row.id > 0) numbers.set(row.id, label)
    if (row.children?.length) {
      for (const [id, childLabel] of todoListNumbers(row.children, `${label}.`)) numbers.set(id, childLabel)
    }
  })
  return numbers
}

export function readShowListNumbers(): boolean {
  try {
    return localStorage.getItem(SHOW_LIST_NUMBERS_KEY) === 'true'
  } catch {
    return false
  }
}

export function writeShowListNumbers(show: boolean): void {
  try {
    localStorage.setItem(SHOW_LIST_NUMBERS_KEY, show ? 'true' : 'false')
  } catch {
    // The preference then lasts for this page only.
  }
}

const FIRST_LEVEL_DEFAULTS: Record<string, string> = {
  工作: 'var(--qz-app-blue)',
  学习: 'var(--qz-app-green)',
  思考: 'var(--qz-app-gold)',
  健康: 'var(--qz-app-clay)',
}
const BRAND = 'var(--qz-app-brand)'

/** The chip colour of a tag: the user's colour for the path, else for its first level, else a default. */
export function todoTagColor(
  tag: string | null | undefined,
  colors: Readonly<Record<string, string | undefined>>,
): string {
  const path = (tag ?? '').trim()
  if (!path) return BRAND
  const first = path.split('/')[0].trim()
  return colors[path] || colors[first] || FIRST_LEVEL_DEFAULTS[first] || BRAND
}

/** A todo's tags: its non-blank `tags`, else its `tag`. */
export function todoTagList(todo: Pick<Todo, 'tags' | 'tag'>): string[] {
  const tags = (Array.isArray(todo.tags) ? todo.tags : []).filter(
    (tag) => typeof tag === 'string' && tag.trim(),
  )
  if (tags.length) return tags
  return todo.tag && todo.tag.trim() ? [todo.tag] : []
}

/** Subtasks nested under their parent when it is in the list; others stay at the top level. */
export function buildTodoTree(todos: readonly Todo[]): Todo[] {
  const ids = new Set(todos.map((todo) => todo.id))
  const children = new Map<number, Todo[]>()
  for (const todo of todos) {
    if (todo.parentId != null && ids.has(todo.parentId) && todo.parentId !== todo.id) {
      const list = children.get(todo.parentId) ?? []
      list.push(todo)
      children.set(todo.parentId, list)
    }
  }
  return topLevelRows(todos).map((todo) => ({ ...todo, children: children.get(todo.id) ?? [] }))
}

/** Rows whose parent is not in the same list. */
export function topLevelRows<T extends Pick<Todo, 'id' | 'parentId'>>(todos: readonly T[]): T[] {
  const ids = new Set(todos.map((todo) => todo.id))
  return todos.filter((todo) => todo.parentId == null || todo.parentId === todo.id || !ids.has(todo.parentId))
}
