/**
 * The editor's form: the defaults of a new todo, the form of an existing one, the coupling of
 * day and planned times, and the record a submit sends. Pure, so every rule is testable.
 */
import { t } from '@/core/i18n'
import { todayInZone } from '@/core/time/timeZone'
import { todoTagList } from '../presentation'
import { quadrantFields, quadrantOf, type Quadrant } from '../quadrant'
import {
  addMinutesToWallClock,
  defaultSlot,
  localWallClockToStored,
  storedToLocalWallClock,
  wallClockMs,
} from '../plannedTimes'
import type { NoteColor, RepeatType, Todo, TodoDraft, TodoStatus } from '../types'

export type Destination = 'scheduled' | 'inbox'

export interface TodoForm {
  title: string
  description: string
  tags: string[]
  estimatedTime: number
  /** Wall clocks of the account zone ("YYYY-MM-DDTHH:mm"), or empty. */
  plannedStartTime: string
  plannedEndTime: string
  taskDate: string | null
  progress: number
  status: TodoStatus
  priority: number
  isImportant: boolean
  isRecurring: boolean
  repeatDays: number[]
  repeatType: RepeatType
  repeatEndDate: string | null
  noteColor: NoteColor
  weekDays?: number[]
  destination: Destination
  hasDay: boolean
  planTime: boolean
}

export interface FormDefaults {
  defaultDate?: string
  defaultStatus?: 'pending' | 'in-progress'
  defaultLocation?: Destination
  zone: string
  now?: number
}

export function newTodoForm(defaults: FormDefaults): TodoForm {
  const now = defaults.now ?? Date.now()
  const destination = defaults.defaultLocation ?? 'scheduled'
  const day = destination === 'inbox' ? null : defaults.defaultDate || todayInZone(defaults.zone, now)
  const slot = defaultSlot(day ?? todayInZone(defaults.zone, now), defaults.zone, now)
  return {
    title: '',
    description: '',
    tags: [],
    estimatedTime: 0,
    plannedStartTime: slot.start,
    plannedEndTime: slot.end,
    taskDate: day,
    progress: defaults.defaultStatus === 'in-progress' ? 50 : 0,
    status: defaults.defaultStatus ?? 'pending',
    priority: 2,
    isImportant: false,
    isRecurring: false,
    repeatDays: [],
    repeatType: null,
    repeatEndDate: null,
    noteColor: 'yellow',
    destination,
    hasDay: destination !== 'inbox',
    planTime: false,
  }
}

export function formOfTodo(todo: Todo, zone: string): TodoForm {
  const start = storedToLocalWallClock(todo.plannedStartTime, zone)
  const end = storedToLocalWallClock(todo.plannedEndTime, zone)
  return {
    title: todo.title ?? '',
    description: todo.description ?? '',
    tags: todoTagList(todo),
    estimatedTime: todo.estimatedTime ?? 0,
    plannedStartTime: start,
    plannedEndTime: end,
    taskDate: todo.taskDate ?? null,
    progress: todo.progress ?? 0,
    status: todo.status ?? 'pending',
    priority: todo.priority ?? 3,
    isImportant: todo.isImportant === true,
    isRecurring: todo.isRecurring === true,
    repeatDays: [...(todo.repeatDays ?? [])].sort((a, b) => a - b),
    repeatType: todo.repeatType ?? null,
    repeatEndDate: todo.repeatEndDate ?? null,
    noteColor: todo.noteColor ?? 'yellow',
    weekDays: todo.weekDays,
    destination: todo.taskDate ? 'scheduled' : 'inbox',
    hasDay: Boolean(todo.taskDate),
    planTime: Boolean(start || end),
  }
}

/** Pressing a quadrant sets its pair; pressing the active one clears it. */
export function toggleQuadrant(form: Pick<TodoForm, 'isImportant' | 'priority'>, chosen: Quadrant) {
  return quadrantOf(form) === chosen ? quadrantFields(null) : quadrantFields(chosen)
}

export type RepeatPreset = 'daily' | 'weekdays' | 'weekend' | 'monthly' | 'quarterly'

export function presetFields(preset: RepeatPreset): Pick<TodoForm, 'repeatDays' | 'repeatType'> {
  switch (preset) {
    case 'daily':
      return { repeatDays: [], repeatType: null }
    case 'weekdays':
      return { repeatDays: [1, 2, 3, 4, 5], repeatType: null }
    case 'weekend':
      return { repeatDays: [6, 7], repeatType: null }
    case 'monthly':
      return { repeatDays: [], repeatType: 'monthly' }
    case 'quarterly':
      return { repeatDays: [], repeatType: 'quarterly' }
  }
}

export function activePreset(form: Pick<TodoForm, 'repeatDays' | 'repeatType'>): RepeatPreset | null {
  if (form.repeatType === 'monthly') return 'monthly'
  if (form.repeatType === 'quarterly') return 'quarterly'
  const days = form.repeatDays.join()
  if (days === '') return 'daily'
  if (days === '1,2,3,4,5') return 'weekdays'
  if (days === '6,7') return 'weekend'
  return null
}

/** Toggles one weekday, keeping the list ascending; a weekday choice repeats by weekdays. */
export function toggleWeekday(days: readonly number[], day: number): number[] {
  const next = days.includes(day) ? days.filter((d) => d !== day) : [...days, day]
  return next.sort((a, b) => a - b)
}

const WEEKDAY_KEYS = ['mon', 'tue', 'wed', 'thu', 'fri', 'sat', 'sun']

/** The summary on the repetition button, in the editor's wording. */
export function repeatSummary(
  form: Pick<TodoForm, 'repeatDays' | 'repeatType'>,
  prefix = 'todoEditor.repeatPrefix',
): string {
  if (form.repeatType === 'monthly') return t('todo.repeat.monthly')
  if (form.repeatType === 'quarterly') return t('todo.repeat.quarterly')
  const days = [...new Set(form.repeatDays)].sort((a, b) => a - b)
  if (days.length === 0 || days.length === 7) return t('todo.repeat.daily')
  if (days.join() === '1,2,3,4,5') return t('todo.repeat.weekdays')
  if (days.join() === '6,7') return t('todo.repeat.weekend')
  const names = days.map((day) => t(`todo.weekday.${WEEKDAY_KEYS[day - 1]}`)).join(t('todo.repeat.separator'))
  return t(prefix, { days: names })
}

/**
 * A new planned start: the day follows it when it moves to another day, and the end keeps 30
 * minutes, or the previous duration, or is pushed to 30 minutes after a start that passed it.
 */
export function moveStart(
  form: Pick<TodoForm, 'plannedStartTime' | 'plannedEndTime' | 'taskDate' | 'hasDay'>,
  nextStart: string,
): Pick<TodoForm, 'plannedStartTime' | 'plannedEndTime' | 'taskDate'> {
  const startMs = wallClockMs(nextStart)
  if (Number.isNaN(startMs)) return { ...pick(form) }
  let taskDate = form.taskDate
  if (form.hasDay && taskDate && nextStart.slice(0, 10) !== taskDate) taskDate = nextStart.slice(0, 10)
  let end = form.plannedEndTime
  const endMs = wallClockMs(end)
  if (end && !Number.isNaN(endMs)) {
    const oldStartMs = wallClockMs(form.plannedStartTime)
    if (endMs - startMs === 30 * 60_000) {
      // already the default length
    } else if (!Number.isNaN(oldStartMs) && endMs > oldStartMs) {
      end = addMinutesToWallClock(nextStart, (endMs - oldStartMs) / 60_000)
    } else if (endMs <= startMs) {
      end = addMinutesToWallClock(nextStart, 30)
    }
  }
  return { plannedStartTime: nextStart, plannedEndTime: end, taskDate }
}

function pick(form: Pick<TodoForm, 'plannedStartTime' | 'plannedEndTime' | 'taskDate'>) {
  return {
    plannedStartTime: form.plannedStartTime,
    plannedEndTime: form.plannedEndTime,
    taskDate: form.taskDate,
  }
}

export class FormError extends Error {}

export interface SubmitContext {
  editing: boolean
  /** Editing in the inbox, where the day is a switch of its own. */
  inboxMode: boolean
  zone: string
  now?: Date
  /** The stored todo when editing: a completed one keeps its completion time. */
  original?: Todo
}

/** Validates the form and builds the record the host saves. Throws a `FormError` to show. */
export function buildSubmitRecord(form: TodoForm, context: SubmitContext): TodoDraft {
  const now = context.now ?? new Date()
  if (!form.title.trim()) throw new FormError(t('todoEditor.titleRequired'))
  const inbox = context.editing ? context.inboxMode && !form.hasDay : form.destination === 'inbox'
  if (!context.editing && form.destination === 'scheduled' && !form.taskDate)
    throw new FormError(t('todoEditor.dateRequired'))
  const status = form.status || 'pending'
  let completedAt: string | null = status === 'completed' ? now.toISOString() : null
  // Editing a completed todo keeps the moment it was first completed.
  if (status === 'completed' && context.original?.status === 'completed' && context.original.completedAt)
    completedAt = context.original.completedAt

  let taskDate = form.taskDate || null
  let start = ''
  let end = ''
  if (inbox) {
    taskDate = null
  } else if (form.planTime) {
    try {
      if (form.plannedStartTime) start = localWallClockToStored(form.plannedStartTime, context.zone)
      if (form.plannedEndTime) end = localWallClockToStored(form.plannedEndTime, context.zone)
    } catch (failure) {
      throw new FormError(failure instanceof Error ? failure.message : t('todoEditor.failed'))
    }
    if (taskDate && (!start || !end || end <= start)) throw new FormError(t('todoEditor.spanInvalid'))
  }
  const quadrant = quadrantOf(form)
    ? { isImportant: form.isImportant, priority: form.priority }
    : quadrantFields('not-urgent-not-important')
  const record: TodoDraft = {
    title: form.title,
    description: form.description.trim(),
    tags: [...form.tags],
    taskDate,
    plannedStartTime: start,
    plannedEndTime: end,
    weekDays: form.weekDays,
    progress: form.progress || 0,
    status,
    completedAt,
    ...quadrant,
    isRecurring: form.isRecurring,
    repeatDays: form.isRecurring ? [...form.repeatDays] : null,
    repeatType: form.isRecurring && form.repeatType ? form.repeatType : null,
    repeatEndDate: form.isRecurring && form.repeatEndDate ? form.repeatEndDate : null,
    noteColor: form.noteColor || 'yellow',
  }
  record.tag = form.tags[0] ?? ''
  if (form.estimatedTime > 0) record.estimatedTime = form.estimatedTime
  if (record.weekDays === undefined) delete record.weekDays
  return record
}
