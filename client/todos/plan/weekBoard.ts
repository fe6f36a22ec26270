/**
 * The week board's rules without Vue: which days a week shows, which todos belong to it and on
 * which columns, what a drop or a multi-day plan writes, and the figures the host shows.
 * Weeks start on Monday; days are calendar days of the account zone.
 */
import { addDaysToDate, dayBounds, parseTimestamp } from '@/core/time/timeZone'
import { plannedTimeDay, plannedWallClock } from '../todoDates'
import { isPinned } from '../todoPin'
import { occurrenceStatus } from '../series'
import { storedToLocalWallClock } from '../plannedTimes'
import type { Todo, TodoChanges } from '../types'
import { occurrenceOn } from './scheduleGrid'

export interface WeekDay {
  date: string
  /** 0 = Monday … 6 = Sunday. */
  index: number
  dayOfMonth: number
  isToday: boolean
  isPast: boolean
}

const DAY_MS = 86_400_000

function utcDay(date: string): Date {
  const [year, month, day] = date.split('-').map(Number)
  return new Date(Date.UTC(year, month - 1, day))
}

/** 1 = Monday … 7 = Sunday. */
export function isoWeekday(date: string): number {
  return ((utcDay(date).getUTCDay() + 6) % 7) + 1
}

export function mondayOf(date: string): string {
  return addDaysToDate(date, 1 - isoWeekday(date))
}

export function daysBetween(from: string, to: string): number {
  return Math.round((utcDay(to).getTime() - utcDay(from).getTime()) / DAY_MS)
}

/** The seven days of the week `offset` weeks away from the one holding `today`. */
export function weekDays(today: string, offset: number): WeekDay[] {
  const monday = addDaysToDate(mondayOf(today), offset * 7)
  return Array.from({ length: 7 }, (_, index) => {
    const date = addDaysToDate(monday, index)
    return { date, index, dayOfMonth: Number(date.slice(8)), isToday: date === today, isPast: date < today }
  })
}

/**
 * The ISO week number of a day: the week (Monday first) holding its Thursday, counted in that
 * Thursday's year. The board, the header and every other week label use it.
 */
export function isoWeekNumber(day: string): number {
  const thursday = addDaysToDate(day, 4 - isoWeekday(day))
  const firstThursday = addDaysToDate(
    `${thursday.slice(0, 4)}-01-04`,
    4 - isoWeekday(`${thursday.slice(0, 4)}-01-04`),
  )
  return Math.floor(daysBetween(firstThursday, thursday) / 7) + 1
}

function hasBothPlannedTimes(todo: Todo): boolean {
  return Boolean(todo.plannedStartTime && todo.plannedEndTime)
}

/** The week's days a weekly series falls on: not after its end, on its weekdays (any when none). */
function seriesDays(todo: Todo, week: readonly WeekDay[]): WeekDay[] {
  const weekdays = Array.isArray(todo.repeatDays) ? todo.repeatDays : []
  return week.filter(
    (day) =>
      !(todo.repeatEndDate && day.date > todo.repeatEndDate) &&
      (weekdays.length === 0 || weekdays.includes(day.index + 1)),
  )
}

export interface WeekItem {
  todo: Todo
  indexes: number[]
}

/**
 * The todos of the shown week, each with the indexes of its days. A series goes by its weekdays
 * before anything else: its planned span is a time of day, repeated, not a stretch of days.
 */
export function weekItems(todos: readonly Todo[], week: readonly WeekDay[], zone: string): WeekItem[] {
  const items: WeekItem[] = []
  for (const todo of todos) {
    let indexes: number[] = []
    if (todo.isRecurring) {
      indexes = seriesDays(todo, week).map((day) => day.index)
    } else if (hasBothPlannedTimes(todo)) {
      if (!todo.taskDate) continue
      const start = parseTimestamp(todo.plannedStartTime!)?.getTime()
      const end = parseTimestamp(todo.plannedEndTime!)?.getTime()
      if (start === undefined || end === undefined) continue
      indexes = week
        .filter((day) => {
          const bounds = dayBounds(day.date, zone)
          return Date.parse(bounds.start) <= end && Date.parse(bounds.end) >= start
        })
        .map((day) => day.index)
    } else {
      const day = week.find((entry) => entry.date === todo.taskDate)
      if (day) indexes = [day.index]
    }
    if (indexes.length) items.push({ todo, indexes })
  }
  return items
}

const PRIORITY_RANK: Record<number, number> = { 1: 1, 2: 2, 4: 3, 5: 4 }

function priorityRank(todo: Todo): number {
  return PRIORITY_RANK[todo.priority ?? 3] ?? 999
}

/** Pinned first, then manual order, then priority, then the older first. */
export function compareDayEntries(a: Todo, b: Todo): number {
  const pinned = Number(isPinned(b)) - Number(isPinned(a))
  if (pinned) return pinned
  const order = (a.sortOrder ?? 0) - (b.sortOrder ?? 0)
  if (order) return order
  const rank = priorityRank(a) - priorityRank(b)
  if (rank) return rank
  if (!a.createdAt || !b.createdAt) return 0
  return Date.parse(a.createdAt) - Date.parse(b.createdAt)
}

/**
 * What each column shows, by date: occurrences for series (at the series' time of day), every
 * spanned day for planned spans. A parent of another week item gives way to its subtasks; a
 * series does so only on the days a subtask of it is shown.
 */
export function dayLists(
  todos: readonly Todo[],
  week: readonly WeekDay[],
  zone: string,
): Map<string, Todo[]> {
  const lists = new Map<string, Todo[]>(week.map((day) => [day.date, []]))
  const inWeek = weekItems(todos, week, zone)
  const childDays = new Map<number, Set<number>>()
  for (const item of inWeek) {
    const parent = item.todo.parentId
    if (typeof parent !== 'number') continue
    const days = childDays.get(parent) ?? new Set<number>()
    for (const index of item.indexes) days.add(index)
    childDays.set(parent, days)
  }
  for (const { todo } of inWeek) {
    const taken = childDays.get(todo.id)
    if (todo.isRecurring) {
      for (const day of seriesDays(todo, week)) {
        if (taken?.has(day.index)) continue
        lists.get(day.date)!.push({
          ...occurrenceOn(todo, day.date, zone),
          status: occurrenceStatus(todo, day.date),
        })
      }
      continue
    }
    if (taken) continue
    if (hasBothPlannedTimes(todo) && todo.taskDate) {
      const first = plannedTimeDay(todo.plannedStartTime, zone)
      const last = plannedTimeDay(todo.plannedEndTime, zone)
      for (const day of week) if (day.date >= first && day.date <= last) lists.get(day.date)!.push(todo)
      continue
    }
    lists.get(todo.taskDate ?? '')?.push(todo)
  }
  for (const [date, list] of lists) lists.set(date, [...list].sort(compareDayEntries))
  return lists
}

/** The inbox tray: the first five open top-level inbox todos, in day-column order. */
export function trayTodos(todos: readonly Todo[]): Todo[] {
  return todos
    .filter(
      (todo) =>
        !todo.taskDate &&
        todo.parentId == null &&
        !todo.isRecurring &&
        (todo.status === 'pending' || todo.status === 'in-progress' || !todo.status),
    )
    .sort(compareDayEntries)
    .slice(0, 5)
}

/** The day a card sits on for a move: its planned start's day with a span, else its own day. */
export function currentDayOf(todo: Todo, zone: string): string {
  if (hasBothPlannedTimes(todo)) return plannedTimeDay(todo.plannedStartTime, zone)
  return todo.taskDate ?? ''
}

/**
 * The update a drop of `todo` on `target` sends, or null when nothing is to be sent. A planned
 * span keeps its times of day and its length in days; a multi-day plan shifts along.
 */
export function dropChanges(
  todo: Todo,
  target: string,
  week: readonly WeekDay[],
  zone: string,
): TodoChanges | null {
  if (todo.status === 'completed' || todo.status === 'cancelled') return null
  if (todo.isRecurring || todo._isRecurringInstance) return null
  if (currentDayOf(todo, zone) === target) return null
  const changes: TodoChanges = { taskDate: target }
  if (hasBothPlannedTimes(todo)) {
    // Read in the account zone, so that a span stored as a UTC instant keeps its local times.
    const start = storedToLocalWallClock(todo.plannedStartTime, zone)
    const end = storedToLocalWallClock(todo.plannedEndTime, zone)
    if (start && end) {
      const length = daysBetween(start.slice(0, 10), end.slice(0, 10))
      changes.plannedStartTime = plannedWallClock(target, start.slice(11, 16), zone)
      changes.plannedEndTime = plannedWallClock(addDaysToDate(target, length), end.slice(11, 16), zone)
    }
  }
  if (Array.isArray(todo.weekDays) && todo.weekDays.length) {
    const targetIndex = week.find((day) => day.date === target)?.index
    if (targetIndex !== undefined) {
      const shift = targetIndex - Math.min(...todo.weekDays)
      changes.weekDays = todo.weekDays.map((index) => Math.min(6, Math.max(0, index + shift)))
    }
  }
  return changes
}

export const PLAN_COLOURS = [
  '#6366f1',
  '#3b82f6',
  '#10b981',
  '#f59e0b',
  '#ef4444',
  '#ec4899',
  '#8b5cf6',
  '#14b8a6',
] as const

export const BRAND_COLOUR = '#667eea'

/** The plan dialog's first colour: the first tag's own colour, else the todo's, else the brand's. */
export function initialPlanColour(
  todo: Todo,
  tagColors: Readonly<Record<string, string | undefined>>,
): string {
  const tag = (todo.tags?.[0] ?? todo.tag ?? '').trim()
  return (tag && tagColors[tag]) || todo.color || BRAND_COLOUR
}

/** The contiguous indexes between the box where a drag began and the one under the pointer. */
export function dayRange(from: number, to: number): number[] {
  const low = Math.min(from, to)
  const high = Math.max(from, to)
  return Array.from({ length: high - low + 1 }, (_, i) => low + i)
}

/** The update of "确定" in the plan dialog: the chosen days, the colour and, with days, the span. */
export function planChanges(
  indexes: readonly number[],
  colour: string,
  week: readonly WeekDay[],
  zone: string,
): TodoChanges {
  const chosen = [...new Set(indexes)].sort((a, b) => a - b)
  const changes: TodoChanges = { weekDays: chosen, color: colour }
  if (chosen.length) {
    const first = week[chosen[0]].date
    const last = week[chosen[chosen.length - 1]].date
    changes.taskDate = first
    changes.plannedStartTime = plannedWallClock(first, '07:00', zone)
    changes.plannedEndTime = plannedWallClock(last, '21:00', zone)
  }
  return changes
}

export interface Figure {
  label: string
  value: string
}

export interface WeekFigures {
  items: number
  completed: number
  /** Hours with one decimal, null above 99. */
  hours: number | null
  rate: number
}

export function weekFigures(items: readonly WeekItem[]): WeekFigures {
  const completed = items.filter((item) => item.todo.status === 'completed').length
  const hours = items.reduce((sum, item) => sum + (Number(item.todo.estimatedTime) || 0), 0)
  return {
    items: items.length,
    completed,
    hours: hours > 99 ? null : Math.round(hours * 10) / 10,
    rate: items.length ? Math.round((completed / items.length) * 100) : 0,
  }
}

// ----- the month calendar -----

export interface MonthCell {
  date: string
  inMonth: boolean
}

/** 42 days from the Monday on or before the first of the month. */
export function monthCells(year: number, month: number): MonthCell[] {
  const first = `${year}-${String(month).padStart(2, '0')}-01`
  const start = mondayOf(first)
  return Array.from({ length: 42 }, (_, i) => {
    const date = addDaysToDate(start, i)
    return { date, inMonth: date.slice(0, 7) === first.slice(0, 7) }
  })
}

/** The days of a month, "YYYY-MM-DD". */
export function monthDays(year: number, month: number): string[] {
  return monthCells(year, month)
    .filter((cell) => cell.inMonth)
    .map((cell) => cell.date)
}

/**
 * The month map: each day's own list (empty days left out), plus completed inbox todos on the
 * day they were completed unless that day lists them already; each day pinned first, by order.
 */
export function monthMap(
  dayReplies: ReadonlyMap<string, readonly Todo[]>,
  completedInbox: readonly Todo[],
  monthPrefix: string,
  completedDay: (todo: Todo) => string,
): Map<string, Todo[]> {
  const map = new Map<string, Todo[]>()
  for (const [day, list] of dayReplies) if (list.length) map.set(day, [...list])
  for (const todo of completedInbox) {
    if (!todo.completedAt) continue
    const day = completedDay(todo)
    if (!day.startsWith(monthPrefix)) continue
    const list = map.get(day) ?? []
    if (list.some((entry) => entry.id === todo.id)) continue
    list.push(todo)
    map.set(day, list)
  }
  for (const [day, list] of map)
    map.set(
      day,
      list
        .map((todo, index) => ({ todo, index }))
        .sort(
          (a, b) =>
            Number(isPinned(b.todo)) - Number(isPinned(a.todo)) ||
            (a.todo.sortOrder ?? 0) - (b.todo.sortOrder ?? 0) ||
            a.index - b.index,
        )
        .map((entry) => entry.todo),
    )
  return map
}

export function monthFigures(map: ReadonlyMap<string, readonly Todo[]>) {
  let tasks = 0
  let completed = 0
  for (const list of map.values()) {
    const ids = new Set<number>()
    for (const todo of list) {
      if (ids.has(todo.id)) continue
      ids.add(todo.id)
      tasks += 1
      if (todo.status === 'completed') completed += 1
    }
  }
  return { tasks, completed, days: [...map.values()].filter((list) => list.length > 0).length }
}
