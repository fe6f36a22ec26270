import {
  TimeZoneError,
  instantToWallClock,
  parseCalendarDate,
  wallClockToInstant,
} from '@/core/time/timeZone'
import { isSeriesRelated } from './series'
import type { Todo } from './types'

const HAS_ZONE = /(?:Z|[+-]\d{2}:?\d{2})$/i
const SERVICE_OFFSET_MS = 8 * 60 * 60 * 1000
const TIME_OF_DAY = /^(\d{2}):(\d{2})$/

/**
 * The calendar day of a planned or block time: in the account zone when the text carries a zone,
 * else its own first ten characters (a wall clock of the service's zone names its day directly).
 */
export function plannedTimeDay(value: string | null | undefined, zone: string): string {
  if (!value) return ''
  const text = value.trim()
  if (!HAS_ZONE.test(text)) return text.slice(0, 10)
  return instantToWallClock(text, zone).slice(0, 10)
}

/** The day a todo ends: the day of its planned end, else its own day. */
export function todoEndDay(todo: Pick<Todo, 'plannedEndTime' | 'taskDate'>, zone: string): string {
  return plannedTimeDay(todo.plannedEndTime, zone) || todo.taskDate || ''
}

/** An open, dated, non-series todo whose day and end both lie before today. */
export function isOverdue(todo: Todo, today: string, zone: string): boolean {
  if (!(Number.isInteger(todo.id) && todo.id > 0)) return false
  const status = todo.status ?? 'pending'
  if (status !== 'pending' && status !== 'in-progress') return false
  if (isSeriesRelated(todo)) return false
  if (!todo.taskDate || !parseCalendarDate(todo.taskDate) || todo.taskDate >= today) return false
  const end = todoEndDay(todo, zone)
  return Boolean(end) && end < today
}

export interface OverdueGroup {
  todo: Todo
  subtasks: Todo[]
}

/** Overdue todos folded under their top-level todo: one group per top-level todo. */
export function overdueGroups(todos: readonly Todo[], today: string, zone: string): OverdueGroup[] {
  const overdue = todos.filter((todo) => isOverdue(todo, today, zone))
  const overdueIds = new Set(overdue.map((todo) => todo.id))
  const heads = overdue.filter((todo) => todo.parentId == null || !overdueIds.has(todo.parentId))
  return heads.map((todo) => ({
    todo,
    subtasks: overdue.filter((child) => child.parentId === todo.id && child !== todo),
  }))
}

function readTimeOfDay(time: string): string {
  const match = TIME_OF_DAY.exec(time.trim())
  if (!match || Number(match[1]) > 23 || Number(match[2]) > 59) throw new TimeZoneError('invalidTime')
  return `${match[1]}:${match[2]}`
}

/**
 * A planned span endpoint as the service keeps it: the chosen wall clock of the account zone,
 * rewritten as the same instant on the service's UTC+08:00 clock ("YYYY-MM-DDTHH:mm").
 */
export function plannedWallClock(date: string, time: string, zone: string): string {
  if (!parseCalendarDate(date)) throw new TimeZoneError('invalidTime')
  const instant = Date.parse(wallClockToInstant(`${date}T${readTimeOfDay(time)}`, zone))
  return new Date(instant + SERVICE_OFFSET_MS).toISOString().slice(0, 16)
}

/** A schedule block endpoint: the chosen wall clock of the account zone as a UTC instant. */
export function scheduleInstant(date: string, time: string, zone: string): string {
  if (!parseCalendarDate(date)) throw new TimeZoneError('invalidTime')
  return wallClockToInstant(`${date}T${readTimeOfDay(time)}`, zone)
}
