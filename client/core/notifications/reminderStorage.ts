/** Reminder settings and dismissals in local storage; storage problems never surface. */
import {
  DISMISSED_KEY_PREFIX,
  RECORD_SETTINGS_KEY,
  TODO_SETTINGS_KEY,
  recordSettingsFrom,
  todoSettingsFrom,
  type RecordReminderSettings,
  type TodoReminderSettings,
} from './reminderRules'

function readJson(key: string): unknown {
  try {
    const text = localStorage.getItem(key)
    return text === null ? null : JSON.parse(text)
  } catch {
    return null
  }
}

function writeJson(key: string, value: unknown): boolean {
  try {
    localStorage.setItem(key, JSON.stringify(value))
    return true
  } catch {
    return false
  }
}

export function dismissedKey(userId: number | null): string {
  return `${DISMISSED_KEY_PREFIX}${userId ?? ''}`
}

export const reminderStorage = {
  recordSettings: (): RecordReminderSettings => recordSettingsFrom(readJson(RECORD_SETTINGS_KEY)),
  todoSettings: (): TodoReminderSettings => todoSettingsFrom(readJson(TODO_SETTINGS_KEY)),
  saveRecordSettings: (settings: RecordReminderSettings) => writeJson(RECORD_SETTINGS_KEY, settings),
  saveTodoSettings: (settings: TodoReminderSettings) => writeJson(TODO_SETTINGS_KEY, settings),
  /** The raw stored list (pruning is the caller's, since it needs the clock). */
  dismissed: (userId: number | null): unknown => readJson(dismissedKey(userId)),
  saveDismissed: (userId: number | null, ids: string[]) => writeJson(dismissedKey(userId), ids),
}
