/**
 * The time-window reminders, worked out from the local clock alone: which windows are open at a
 * minute of the day, the reminders they make, and which stored dismissals still count. No storage,
 * no requests: `reminderState.ts` feeds these with the stored settings and the day's todos.
 */

export interface RecordReminderSettings {
  enabled: boolean
  noon: boolean
  night: boolean
}

export interface TodoReminderSettings {
  enabled: boolean
  nightCheck: boolean
  morningCheck: boolean
}

export const RECORD_SETTINGS_KEY = 'qz_reminder_settings'
export const TODO_SETTINGS_KEY = 'qz_todo_reminder_settings'
export const DISMISSED_KEY_PREFIX = 'qz_reminder_dismissed:v2:'

export const DEFAULT_RECORD_SETTINGS: RecordReminderSettings = { enabled: true, noon: true, night: true }
export const DEFAULT_TODO_SETTINGS: TodoReminderSettings = {
  enabled: true,
  nightCheck: true,
  morningCheck: true,
}

export type ReminderIcon = 'sun' | 'moon-stars' | 'check-box' | 'clock-history'

export interface Reminder {
  id: string
  title: string
  content: string
  target: string
  icon: ReminderIcon
}

export interface Window {
  from: number
  to: number
}

/** Inclusive windows, as minutes of the day. */
export const WINDOWS = {
  noon: { from: 690, to: 840 },
  night: { from: 1260, to: 1410 },
  todoEvening: { from: 1320, to: 1410 },
  todoMorning: { from: 540, to: 630 },
} as const satisfies Record<string, Window>

export type TodoWindow = 'evening' | 'morning'

export interface LocalMoment {
  /** Hours × 60 + minutes on the local clock. */
  minute: number
  today: string
  yesterday: string
}

function pad(value: number): string {
  return String(value).padStart(2, '0')
}

function dateText(date: Date): string {
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`
}

export function localMoment(now: Date): LocalMoment {
  const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1)
  return {
    minute: now.getHours() * 60 + now.getMinutes(),
    today: dateText(now),
    yesterday: dateText(yesterday),
  }
}

export function inWindow(minute: number, window: Window): boolean {
  return minute >= window.from && minute <= window.to
}

function mergeFlags<T extends object>(defaults: T, stored: unknown): T {
  const merged = { ...defaults }
  if (stored && typeof stored === 'object' && !Array.isArray(stored)) {
    for (const key of Object.keys(defaults) as (keyof T)[]) {
      const value = (stored as Record<string, unknown>)[key as string]
      if (typeof value === 'boolean') merged[key] = value as T[keyof T]
    }
  }
  return merged
}

/** Stored settings merged over the defaults; an unreadable value counts as none. */
export function recordSettingsFrom(stored: unknown): RecordReminderSettings {
  return mergeFlags(DEFAULT_RECORD_SETTINGS, stored)
}

export function todoSettingsFrom(stored: unknown): TodoReminderSettings {
  return mergeFlags(DEFAULT_TODO_SETTINGS, stored)
}

const REMINDER_ID = /^(?:noon|night|todo_(?:night|morning))_(\d{4}-\d{2}-\d{2})(?:_[1-9]\d*)?$/

/** Dismissed ids that still matter: well formed and of today or yesterday. */
export function pruneDismissed(ids: unknown, moment: LocalMoment): string[] {
  if (!Array.isArray(ids)) return []
  const kept = new Set<string>()
  for (const id of ids) {
    if (typeof id !== 'string') continue
    const match = REMINDER_ID.exec(id)
    if (match && (match[1] === moment.today || match[1] === moment.yesterday)) kept.add(id)
  }
  return [...kept]
}

export interface RecordReminderTexts {
  noonTitle: string
  noonContent: string
  nightTitle: string
  nightContent: string
}

export function recordReminders(
  settings: RecordReminderSettings,
  moment: LocalMoment,
  dismissed: ReadonlySet<string>,
  texts: RecordReminderTexts,
): Reminder[] {
  if (!settings.enabled) return []
  const out: Reminder[] = []
  const noon = `noon_${moment.today}`
  if (settings.noon && inWindow(moment.minute, WINDOWS.noon) && !dismissed.has(noon))
    out.push({ id: noon, title: texts.noonTitle, content: texts.noonContent, target: '/app', icon: 'sun' })
  const night = `night_${moment.today}`
  if (settings.night && inWindow(moment.minute, WINDOWS.night) && !dismissed.has(night))
    out.push({
      id: night,
      title: texts.nightTitle,
      content: texts.nightContent,
      target: '/app',
      icon: 'moon-stars',
    })
  return out
}

/** The todo window open at this minute under these settings, or null. */
export function openTodoWindow(settings: TodoReminderSettings, minute: number): TodoWindow | null {
  if (!settings.enabled) return null
  if (settings.nightCheck && inWindow(minute, WINDOWS.todoEvening)) return 'evening'
  if (settings.morningCheck && inWindow(minute, WINDOWS.todoMorning)) return 'morning'
  return null
}

export interface UnfinishedTodo {
  id: number
  title: string
}

/** Todos of a day's reply that still count: pending or in progress with a positive whole id. */
export function unfinishedTodos(data: unknown, untitled: string): UnfinishedTodo[] {
  if (!Array.isArray(data)) return []
  const out: UnfinishedTodo[] = []
  for (const item of data) {
    if (!item || typeof item !== 'object') continue
    const todo = item as Record<string, unknown>
    if (todo.status !== 'pending' && todo.status !== 'in-progress') continue
    if (typeof todo.id !== 'number' || !Number.isInteger(todo.id) || todo.id <= 0) continue
    const title = typeof todo.title === 'string' && todo.title.trim() ? todo.title : untitled
    out.push({ id: todo.id, title })
  }
  return out
}

export interface TodoReminderTexts {
  eveningTitle: string
  eveningContent: (title: string) => string
  morningTitle: string
  morningContent: (title: string) => string
}

export function todoReminders(
  window: TodoWindow,
  moment: LocalMoment,
  todos: readonly UnfinishedTodo[],
  dismissed: ReadonlySet<string>,
  texts: TodoReminderTexts,
): Reminder[] {
  const evening = window === 'evening'
  const day = evening ? moment.today : moment.yesterday
  const out: Reminder[] = []
  for (const todo of todos) {
    const id = `${evening ? 'todo_night' : 'todo_morning'}_${moment.today}_${todo.id}`
    if (dismissed.has(id)) continue
    out.push({
      id,
      title: evening ? texts.eveningTitle : texts.morningTitle,
      content: evening ? texts.eveningContent(todo.title) : texts.morningContent(todo.title),
      target: `/todo?date=${day}&highlight=${todo.id}`,
      icon: evening ? 'check-box' : 'clock-history',
    })
  }
  return out
}
