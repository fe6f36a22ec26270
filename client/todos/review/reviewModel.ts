/** The completed and history views' rules: groups, figures, relative labels, completion times. Pure. */
import { addDaysToDate, instantToWallClock, wallClockToInstant } from '@/core/time/timeZone'
import { isSeriesRelated } from '../series'
import type { Todo } from '../types'

export const COMPLETED_PAGE = 100

function ms(value: string | null | undefined): number | null {
  if (!value) return null
  const parsed = Date.parse(value)
  return Number.isNaN(parsed) ? null : parsed
}

/** Newest completion first; todos without a completion time last. */
export function byCompletionNewestFirst(todos: readonly Todo[]): Todo[] {
  return [...todos].sort((a, b) => (ms(b.completedAt) ?? -Infinity) - (ms(a.completedAt) ?? -Infinity))
}

/** The local day of a completion, else the todo's day, else "". */
export function completionDay(todo: Todo, zone: string): string {
  const at = ms(todo.completedAt)
  return at !== null ? instantToWallClock(at, zone).slice(0, 10) : (todo.taskDate ?? '')
}

export function groupByDay<T>(
  items: readonly T[],
  dayOf: (item: T) => string,
  newestFirst = true,
): { day: string; items: T[] }[] {
  const map = new Map<string, T[]>()
  for (const item of items) {
    const day = dayOf(item)
    map.set(day, [...(map.get(day) ?? []), item])
  }
  return [...map.entries()]
    .sort(([a], [b]) => (newestFirst ? b.localeCompare(a) : a.localeCompare(b)))
    .map(([day, grouped]) => ({ day, items: grouped }))
}

/** Seven bars ending today: heights max(4, round(count / largest × 60)). */
export function trendBars(
  todos: readonly Todo[],
  today: string,
  zone: string,
): { day: string; count: number; height: number }[] {
  const days = Array.from({ length: 7 }, (_, index) => addDaysToDate(today, index - 6))
  const counts = days.map(
    (day) =>
      todos.filter((todo) => ms(todo.completedAt) !== null && completionDay(todo, zone) === day).length,
  )
  const largest = Math.max(1, ...counts)
  return days.map((day, index) => ({
    day,
    count: counts[index],
    height: Math.max(4, Math.round((counts[index] / largest) * 60)),
  }))
}

/** The day an undo names for a series: its last completion, else the latest listed, else the completion's day, else its own. */
export function undoViewDate(todo: Todo, zone: string): string | undefined {
  if (!isSeriesRelated(todo)) return undefined
  if (todo.lastCompletedDate) return todo.lastCompletedDate
  const dates = [...(todo.completedDates ?? [])].sort()
  if (dates.length) return dates[dates.length - 1]
  const at = ms(todo.completedAt)
  return at !== null ? instantToWallClock(at, zone).slice(0, 10) : (todo.taskDate ?? undefined)
}

/** Whole days from `today` back to `day` (negative for a future day). */
export function daysBefore(day: string, today: string): number {
  return Math.round((Date.parse(`${today}T00:00:00Z`) - Date.parse(`${day}T00:00:00Z`)) / 86_400_000)
}

export type RelativeLabel =
  | { key: 'today' | 'yesterday' | 'dayBefore' | 'lastWeek' | 'thisMonth' | 'earlier' }
  | { key: 'daysAgo' | 'daysAhead'; n: number }

export function relativeLabel(day: string, today: string): RelativeLabel {
  const d = daysBefore(day, today)
  if (d < 0) return { key: 'daysAhead', n: -d }
  if (d === 0) return { key: 'today' }
  if (d === 1) return { key: 'yesterday' }
  if (d === 2) return { key: 'dayBefore' }
  if (d <= 7) return { key: 'daysAgo', n: d }
  if (d <= 14) return { key: 'lastWeek' }
  if (d <= 30) return { key: 'thisMonth' }
  return { key: 'earlier' }
}

export type CompletionTimeError = 'unreadable' | 'future'

/** A chosen wall clock of `zone` as the completion instant; refused when unreadable or over a minute ahead. */
export function completionInstant(
  wallClock: string,
  zone: string,
  now: number,
): string | CompletionTimeError {
  let instant: string
  try {
    instant = wallClockToInstant(wallClock.slice(0, 16), zone)
  } catch {
    return 'unreadable'
  }
  if (Date.parse(instant) - now > 60_000) return 'future'
  return instant
}

/** The key of a history row: an occurrence counts once per day. */
export function rowKey(todo: Todo): string {
  return todo._isRecurringInstance ? `${todo.id}@${todo.taskDate ?? ''}` : String(todo.id)
}

export function mergeRows(existing: readonly Todo[], incoming: readonly Todo[]): Todo[] {
  const map = new Map(existing.map((todo) => [rowKey(todo), todo]))
  for (const todo of incoming) map.set(rowKey(todo), todo)
  return [...map.values()]
}

export interface RepeatingPlan {
  key: string
  todo: Todo
  next: string
  count: number
}

/** Open series rows folded into one plan each, with the earliest day as next and the number of days. */
export function foldRepeatingPlans(rows: readonly Todo[]): { plans: RepeatingPlan[]; oneTime: Todo[] } {
  const plans = new Map<string, RepeatingPlan>()
  const oneTime: Todo[] = []
  for (const todo of rows) {
    const series = todo.isRecurring === true || todo._isRecurringInstance === true
    if (!series || !todo.taskDate) {
      if (!series) oneTime.push(todo)
      continue
    }
    const key = todo.id
      ? `id:${todo.id}`
      : `t:${todo.title}|${todo.repeatType ?? ''}|${(todo.repeatDays ?? []).join(',')}`
    const plan = plans.get(key)
    if (!plan) plans.set(key, { key, todo, next: todo.taskDate, count: 1 })
    else {
      plan.count += 1
      if (todo.taskDate < plan.next) {
        plan.next = todo.taskDate
        plan.todo = todo
      }
    }
  }
  return {
    plans: [...plans.values()].sort(
      (a, b) => a.next.localeCompare(b.next) || a.todo.title.localeCompare(b.todo.title),
    ),
    oneTime,
  }
}
