// What the week and day views send for the written plan-versus-actual analysis: the records and
// the planned todos shown for one day or the whole week, with the label the analysis is filed under.

import type { ComparisonRequest } from '../api'
import { addDaysToDate, wallClockToInstant } from '@/core/time/timeZone'
import { recordTagList, type TimeRecord } from '../types'
import { plannedSegment, type PlannedTodo } from './weekModel'

export interface ComparedTodo extends PlannedTodo {
  tags?: string[]
  tag?: string | null
}

export function comparisonLabel(dates: readonly string[]): string {
  if (dates.length === 1) {
    const [year, month, day] = dates[0].split('-').map(Number)
    return `${year}年${month}月${day}日`
  }
  return `${dates[0]} ~ ${dates[dates.length - 1]}`
}

function wallClock(date: string, minute: number): string {
  const day = minute >= 1440 ? addDaysToDate(date, 1) : date
  const m = minute % 1440
  return `${day}T${String(Math.floor(m / 60)).padStart(2, '0')}:${String(m % 60).padStart(2, '0')}`
}

/**
 * The request for `dates` (one day or the week): every record that overlaps them and every todo
 * whose planned interval lies on one of them, its planned times as instants of the account zone.
 */
export function comparisonRequest(
  dates: readonly string[],
  records: readonly TimeRecord[],
  todos: readonly ComparedTodo[],
  zone: string,
  bounds: { start: string; end: string },
): ComparisonRequest {
  const from = Date.parse(bounds.start)
  const to = Date.parse(bounds.end)
  const actualRecords = records
    .filter((r) => Date.parse(r.start_time) < to && Date.parse(r.end_time) > from)
    .sort((a, b) => Date.parse(a.start_time) - Date.parse(b.start_time))
    .map((r) => ({
      start_time: r.start_time,
      end_time: r.end_time,
      content: r.content,
      tags: recordTagList(r),
    }))
  const plannedTodos = todos.flatMap((todo) => {
    const plan = plannedSegment(todo, zone)
    if (!plan || !dates.includes(plan.date)) return []
    return [
      {
        title: todo.title,
        plannedStartTime: wallClockToInstant(wallClock(plan.date, plan.start), zone),
        plannedEndTime: wallClockToInstant(wallClock(plan.date, plan.end), zone),
        tags: todo.tags ?? [],
        tag: todo.tag ?? null,
      },
    ]
  })
  return {
    viewType: dates.length === 1 ? 'day' : 'week',
    dateLabel: comparisonLabel(dates),
    actualRecords,
    plannedTodos,
  }
}
