// The month calendar: 42 days from the Monday on or before the 1st, each with its records (by
// local start date, in time order), its todos (by task date, by planned start) and its hours.

import { addDaysToDate } from '@/core/time/timeZone'
import type { TimeRecord } from '../types'
import { localDayReader, recordInstants, dayNumberOf } from '../history/heatmap'
import { mondayOf } from '../history/listModel'

export interface MonthTodo {
  id: number
  title: string
  taskDate?: string | null
  plannedStartTime?: string | null
}

export interface MonthDay<T extends MonthTodo> {
  date: string
  inMonth: boolean
  records: TimeRecord[]
  todos: T[]
  hours: number
}

export function monthGrid<T extends MonthTodo>(
  year: number,
  month: number,
  records: readonly TimeRecord[],
  todos: readonly T[],
  zone: string,
): MonthDay<T>[] {
  const first = `${year}-${String(month).padStart(2, '0')}-01`
  const start = mondayOf(first)
  const days: MonthDay<T>[] = Array.from({ length: 42 }, (_, i) => {
    const date = addDaysToDate(start, i)
    return { date, inMonth: date.slice(0, 7) === first.slice(0, 7), records: [], todos: [], hours: 0 }
  })
  const firstDay = dayNumberOf(days[0].date)
  const dayOf = localDayReader(zone)
  for (const record of records) {
    const { start: s, end } = recordInstants(record)
    const index = dayOf(s) - firstDay
    if (!(index >= 0 && index < 42)) continue
    days[index].records.push(record)
    days[index].hours += Math.max(0, end - s) / 3_600_000
  }
  for (const day of days) day.records.sort((a, b) => recordInstants(a).start - recordInstants(b).start)
  const byDate = new Map(days.map((day) => [day.date, day]))
  for (const todo of todos) {
    const day = todo.taskDate ? byDate.get(todo.taskDate) : undefined
    if (day) day.todos.push(todo)
  }
  // Code-unit order, so a todo without a planned start (read as U+FFFF) comes last.
  const plannedKey = (todo: T) => todo.plannedStartTime ?? '\uffff'
  for (const day of days)
    day.todos.sort((a, b) => (plannedKey(a) < plannedKey(b) ? -1 : plannedKey(a) > plannedKey(b) ? 1 : 0))
  return days
}
