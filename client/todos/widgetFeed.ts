/**
 * The todo side of the desktop widget: today's list, its order, progress and detail lines. Pure,
 * so that the widget page's own small bundle can use it without the web client.
 */
import { parseTimestamp } from '@/core/time/timeZone'
import { isPinned, pinnedFirst } from './todoPin'
import type { Todo } from './types'

export const TODO_RESPONSE_FAILED = 'Todo response failed'
export const INVALID_TODO_RESPONSE = 'Invalid todo response'

export type WidgetScope = 'today' | 'important'

/** The list of a widget reply: `data` itself, or `todos` inside it. */
export function widgetTodoList(body: { success?: boolean; data?: unknown } | undefined): Todo[] {
  if (body?.success !== true) throw new Error(TODO_RESPONSE_FAILED)
  const data = body.data
  if (Array.isArray(data)) return data as Todo[]
  const nested = (data as { todos?: unknown } | null | undefined)?.todos
  if (Array.isArray(nested)) return nested as Todo[]
  throw new Error(INVALID_TODO_RESPONSE)
}

export interface WidgetTodoFeed {
  /** Todos that are not cancelled, completed ones included. */
  visibleCount: number
  doneCount: number
  /** round(done / visible × 100); 0 for an empty day. */
  percent: number
  /** Open todos, pinned first, otherwise in the service's order. */
  open: Todo[]
  /** What the scope shows. */
  shown: Todo[]
}

export function widgetTodoFeed(todos: readonly Todo[], scope: WidgetScope): WidgetTodoFeed {
  const visible = todos.filter((todo) => todo.status !== 'cancelled')
  const done = visible.filter((todo) => todo.status === 'completed')
  const open = pinnedFirst(visible.filter((todo) => todo.status !== 'completed'))
  return {
    visibleCount: visible.length,
    doneCount: done.length,
    percent: visible.length ? Math.round((done.length / visible.length) * 100) : 0,
    open,
    shown: scope === 'important' ? open.filter((todo) => todo.isImportant === true) : open,
  }
}

const CLOCK_PREFIX = /^\d{2}:\d{2}/

function pad2(value: number): string {
  return String(value).padStart(2, '0')
}

/**
 * HH:mm of a planned or due time: its own first five characters, else its local time. A date and
 * time without an offset is a UTC+08:00 wall clock, as everywhere else in the client.
 */
export function widgetTimeText(value: string | null | undefined): string {
  if (!value) return ''
  if (CLOCK_PREFIX.test(value)) return value.slice(0, 5)
  const date = parseTimestamp(value)
  if (!date) return ''
  return `${pad2(date.getHours())}:${pad2(date.getMinutes())}`
}

/** The one-line details of a widget row, joined by " · ". */
export function widgetTodoMeta(todo: Todo, pinnedLabel: string): string {
  const time = widgetTimeText(todo.plannedStartTime || todo.scheduledTime)
  const tag = Array.isArray(todo.tags) ? (todo.tags[0] ?? '') : (todo.tag ?? '')
  return [time, tag, todo.isPinned === true ? pinnedLabel : ''].filter(Boolean).join(' · ')
}

export { isPinned }
