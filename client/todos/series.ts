import type { Todo, TodoStatus } from './types'

type SeriesFields = Pick<
  Todo,
  | 'isRecurring'
  | '_isRecurringInstance'
  | '_isHistoricalRecurringInstance'
  | '_wasRecurring'
  | 'completedDates'
  | 'lastCompletedDate'
>

/** A series that still repeats: only such a one can be stopped, and its dates are fixed. */
export function isActiveSeries(todo: SeriesFields): boolean {
  if (todo.isRecurring === true) return true
  return (
    todo._isRecurringInstance === true &&
    todo._isHistoricalRecurringInstance !== true &&
    todo._wasRecurring !== true
  )
}

/** Anything that belongs to a series, running or stopped; such todos are never overdue. */
export function isSeriesRelated(todo: SeriesFields): boolean {
  return (
    todo.isRecurring === true ||
    todo._isRecurringInstance === true ||
    todo._isHistoricalRecurringInstance === true ||
    todo._wasRecurring === true ||
    Array.isArray(todo.completedDates) ||
    Boolean(todo.lastCompletedDate)
  )
}

/** The status of a series' occurrence on `day`. */
export function occurrenceStatus(todo: SeriesFields & Pick<Todo, 'status'>, day: string): TodoStatus {
  const dates = Array.isArray(todo.completedDates) ? todo.completedDates : []
  const done = dates.length > 0 ? dates.includes(day) : todo.lastCompletedDate === day
  if (done) return 'completed'
  const own = todo.status ?? 'pending'
  return own === 'completed' ? 'pending' : own
}

export type RepetitionLabel =
  | { kind: 'monthly' }
  | { kind: 'quarterly' }
  | { kind: 'daily' }
  | { kind: 'weekdays' }
  | { kind: 'weekend' }
  | { kind: 'weekly'; days: number[] }

/** What repeats, for badges and buttons; null for a todo that is not an active series. */
export function repetitionOf(
  todo: SeriesFields & Pick<Todo, 'repeatType' | 'repeatDays'>,
): RepetitionLabel | null {
  if (!isActiveSeries(todo)) return null
  if (todo.repeatType === 'monthly') return { kind: 'monthly' }
  if (todo.repeatType === 'quarterly') return { kind: 'quarterly' }
  const days = [
    ...new Set((todo.repeatDays ?? []).filter((d) => Number.isInteger(d) && d >= 1 && d <= 7)),
  ].sort((a, b) => a - b)
  if (days.length === 0 || days.length === 7) return { kind: 'daily' }
  if (days.join() === '1,2,3,4,5') return { kind: 'weekdays' }
  if (days.join() === '6,7') return { kind: 'weekend' }
  return { kind: 'weekly', days }
}
