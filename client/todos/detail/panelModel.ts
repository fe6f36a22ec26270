/**
 * The detail panel's working copy and what it sends, and the drawer's rules for turning a change
 * into requests and a reply back into the shown row. Pure, so each rule is tested alone.
 */
import { localWallClockToStored, storedToLocalWallClock } from '../plannedTimes'
import { todoTagList } from '../presentation'
import { isActiveSeries, isSeriesRelated, occurrenceStatus } from '../series'
import type { RepeatType, Todo, TodoChanges } from '../types'

export interface PanelCopy {
  title: string
  description: string
  tags: string[]
  /** Wall clocks of the account zone. */
  start: string
  end: string
  /** The span as it was shown, so that only a span the user moved is sent. */
  shownStart: string
  shownEnd: string
  repeating: boolean
  repeatDays: number[]
  repeatType: RepeatType
  dirty: boolean
}

export function panelCopyOf(todo: Todo, zone: string): PanelCopy {
  const start = storedToLocalWallClock(todo.plannedStartTime, zone)
  const end = storedToLocalWallClock(todo.plannedEndTime, zone)
  return {
    title: todo.title ?? '',
    description: todo.description ?? '',
    tags: todoTagList(todo),
    start,
    end,
    shownStart: start,
    shownEnd: end,
    repeating: todo.isRecurring === true,
    repeatDays: [...(todo.repeatDays ?? [])].sort((a, b) => a - b),
    repeatType: todo.repeatType ?? null,
    dirty: false,
  }
}

/**
 * The fields the panel sends; null when nothing may be sent (not dirty, or a blank title, which
 * keeps the old one). `withTimes` false when the host's slot editor owns the span. The span goes
 * out only when the user changed it: an occurrence shows the series' times moved to its own day,
 * and sending them back would move the whole series there.
 */
export function panelChanges(copy: PanelCopy, zone: string, withTimes = true): TodoChanges | null {
  if (!copy.dirty || !copy.title.trim()) return null
  const changes: TodoChanges = {
    title: copy.title.trim(),
    tags: [...copy.tags],
    tag: copy.tags[0] ?? '',
    isRecurring: copy.repeating,
    repeatDays: copy.repeating ? [...copy.repeatDays] : null,
    repeatType: copy.repeating ? copy.repeatType : null,
  }
  const description = copy.description.trim()
  if (description) changes.description = description
  const moved = copy.start !== copy.shownStart || copy.end !== copy.shownEnd
  if (withTimes && moved) {
    if (copy.start) changes.plannedStartTime = localWallClockToStored(copy.start, zone)
    if (copy.end) changes.plannedEndTime = localWallClockToStored(copy.end, zone)
  }
  return changes
}

/** Completed, cancelled and repeating todos show their day read-only. */
export function isDayEditable(todo: Todo, inlineActions: boolean): boolean {
  if (todo.status === 'completed' || todo.status === 'cancelled') return false
  return inlineActions ? !isSeriesRelated(todo) : todo.isRecurring !== true
}

/** The day a drawer action is about: the occurrence's day, else the todo's, else today. */
export function viewedDayOf(todo: Todo, today: string): string {
  return todo.viewDate || todo.taskDate || today
}

export interface SavePlan {
  /** Stop the series on the viewed day first. */
  stopOn: string | null
  /** The update to send afterwards; null when nothing is left. */
  update: TodoChanges | null
}

const SERIES_FIELDS = ['isRecurring', 'repeatDays', 'repeatType', 'repeatEndDate'] as const

/** How the drawer sends a change of `todo` seen on `viewedDay`. */
export function savePlan(todo: Todo, changes: TodoChanges, viewedDay: string): SavePlan {
  const update: TodoChanges = { ...changes }
  if (isSeriesRelated(todo) && 'taskDate' in update && update.taskDate === todo.taskDate)
    delete update.taskDate
  let stopOn: string | null = null
  if (isActiveSeries(todo) && update.isRecurring === false) {
    stopOn = viewedDay
    for (const field of SERIES_FIELDS) delete update[field]
  }
  if ('status' in update && (todo.viewDate || todo.taskDate || isActiveSeries(todo)))
    update.viewDate = viewedDay
  return { stopOn, update: Object.keys(update).length ? update : null }
}

/**
 * The reply merged into the shown row: the reply's fields win, but the row keeps its viewed day,
 * an occurrence its shown day, and its children unless the reply has some.
 */
export function mergeReply(shown: Todo, reply: Todo | null | undefined): Todo {
  if (!reply) return shown
  const merged: Todo = { ...shown, ...reply }
  if (shown.viewDate) merged.viewDate = shown.viewDate
  if (shown._isRecurringInstance && shown.taskDate) merged.taskDate = shown.taskDate
  if (!reply.children?.length) merged.children = shown.children
  const day = shown.viewDate || shown.taskDate
  const series = shown.isRecurring === true || shown._isRecurringInstance === true
  if (series && reply.isRecurring === false) {
    const done = Boolean(day) && occurrenceStatus(reply, day as string) === 'completed'
    merged._isRecurringInstance = done
    merged._isHistoricalRecurringInstance = done
    merged._wasRecurring = true
    merged.isRecurring = false
  }
  if (series && day) merged.status = occurrenceStatus(merged, day)
  return merged
}
