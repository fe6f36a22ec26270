/**
 * The `reminders` store: the record reminders and todo reminders of the signed-in user, computed
 * from the local clock, the stored settings and the day's unfinished todos, minus what the user
 * dismissed. Every check captures the account scope and a counter; a result whose scope, counter,
 * day, window or settings changed meanwhile is dropped, so a late reply never shows a stale
 * reminder or one of another account.
 */
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import type { AccountScope } from '@/core/auth/store'
import { t } from '@/core/i18n'
import { notificationsApi } from './api'
import {
  localMoment,
  openTodoWindow,
  pruneDismissed,
  recordReminders,
  todoReminders,
  unfinishedTodos,
  type RecordReminderSettings,
  type Reminder,
  type TodoReminderSettings,
} from './reminderRules'
import { dismissedKey, reminderStorage } from './reminderStorage'

function sameScope(a: AccountScope, b: AccountScope): boolean {
  return a.userId === b.userId && a.token === b.token && a.generation === b.generation
}

function recordTexts() {
  return {
    noonTitle: t('notify.reminder.noonTitle'),
    noonContent: t('notify.reminder.noonContent'),
    nightTitle: t('notify.reminder.nightTitle'),
    nightContent: t('notify.reminder.nightContent'),
  }
}

function todoTexts() {
  return {
    eveningTitle: t('notify.reminder.todoEveningTitle'),
    eveningContent: (title: string) => t('notify.reminder.todoEveningContent', { title }),
    morningTitle: t('notify.reminder.todoMorningTitle'),
    morningContent: (title: string) => t('notify.reminder.todoMorningContent', { title }),
  }
}

export const useReminderStore = defineStore('reminders', () => {
  const auth = useAuthStore()
  const reminderItems = ref<Reminder[]>([])
  const todoReminderItems = ref<Reminder[]>([])
  const recordSettings = ref<RecordReminderSettings>(reminderStorage.recordSettings())
  const todoSettings = ref<TodoReminderSettings>(reminderStorage.todoSettings())
  /** Dismissals of this scope, also those a failed write could not store. */
  let dismissed = new Set<string>()
  let scope: AccountScope = auth.captureAccountScope()
  let todoCheckCounter = 0
  let runningTodoCheck: Promise<void> | null = null

  function signedIn(): boolean {
    return Boolean(auth.token && auth.user)
  }

  function loadDismissed(): void {
    const moment = localMoment(new Date())
    const stored = pruneDismissed(reminderStorage.dismissed(scope.userId), moment)
    dismissed = new Set([...pruneDismissed([...dismissed], moment), ...stored])
  }

  function check(): void {
    if (!signedIn() || !recordSettings.value.enabled) {
      reminderItems.value = []
      return
    }
    loadDismissed()
    reminderItems.value = recordReminders(
      recordSettings.value,
      localMoment(new Date()),
      dismissed,
      recordTexts(),
    )
  }

  function checkTodos(): Promise<void> {
    const started = localMoment(new Date())
    const window = signedIn() ? openTodoWindow(todoSettings.value, started.minute) : null
    if (!window) {
      todoReminderItems.value = []
      todoCheckCounter++
      runningTodoCheck = null
      return Promise.resolve()
    }
    if (runningTodoCheck) return runningTodoCheck
    const counter = ++todoCheckCounter
    const checkScope = auth.captureAccountScope()
    const settings = JSON.stringify(todoSettings.value)
    const day = window === 'evening' ? started.today : started.yesterday
    const token = auth.token as string
    const run = (async () => {
      let data: unknown
      try {
        data = await notificationsApi.todosOfDay(day, token)
      } catch {
        return // the list stays as it was
      }
      const ended = localMoment(new Date())
      if (
        counter !== todoCheckCounter ||
        !auth.isAccountScopeCurrent(checkScope) ||
        ended.today !== started.today ||
        openTodoWindow(todoSettings.value, ended.minute) !== window ||
        JSON.stringify(todoSettings.value) !== settings
      )
        return
      loadDismissed()
      const untitled = t('notify.reminder.untitledTodo')
      todoReminderItems.value = todoReminders(
        window,
        ended,
        unfinishedTodos(data, untitled),
        dismissed,
        todoTexts(),
      )
    })()
    runningTodoCheck = run
    void run.finally(() => {
      if (runningTodoCheck === run) runningTodoCheck = null
    })
    return run
  }

  /** Hides the given reminders for good (until their day has passed); only shown ones count. */
  function dismiss(ids: readonly string[]): boolean {
    const shown = new Set([...reminderItems.value, ...todoReminderItems.value].map((item) => item.id))
    const accepted = ids.filter((id) => shown.has(id))
    if (accepted.length === 0) return false
    const before = auth.captureAccountScope()
    const moment = localMoment(new Date())
    const union = pruneDismissed(
      [...pruneDismissed(reminderStorage.dismissed(before.userId), moment), ...dismissed, ...accepted],
      moment,
    )
    const written = reminderStorage.saveDismissed(before.userId, union)
    if (!auth.isAccountScopeCurrent(before) || !sameScope(before, scope)) return false
    if (!written && accepted.length > 1) return false
    // A single dismissal is still kept for this page load when storage refused it.
    for (const id of accepted) dismissed.add(id)
    const gone = new Set(accepted)
    reminderItems.value = reminderItems.value.filter((item) => !gone.has(item.id))
    todoReminderItems.value = todoReminderItems.value.filter((item) => !gone.has(item.id))
    return true
  }

  function dismissOne(id: string): boolean {
    return dismiss([id])
  }

  function saveRecordSettings(next: RecordReminderSettings): void {
    recordSettings.value = { ...next }
    reminderStorage.saveRecordSettings(recordSettings.value)
    check()
  }

  function saveTodoSettings(next: TodoReminderSettings): void {
    todoSettings.value = { ...next }
    reminderStorage.saveTodoSettings(todoSettings.value)
    runningTodoCheck = null
    void checkTodos()
  }

  /** The account changed: start over for the new one. */
  function resetScope(): void {
    scope = auth.captureAccountScope()
    todoCheckCounter++
    runningTodoCheck = null
    reminderItems.value = []
    todoReminderItems.value = []
    dismissed = new Set()
    if (!signedIn()) return
    loadDismissed()
    check()
    void checkTodos()
  }

  /** A storage event of another tab. */
  function syncStorage(key: string | null): void {
    if (key === null || key === dismissedKey(scope.userId)) {
      if (key === null) dismissed = new Set()
      check()
      const gone = (item: Reminder) => dismissed.has(item.id)
      todoReminderItems.value = todoReminderItems.value.filter((item) => !gone(item))
    }
    if (key === null || key === 'qz_reminder_settings') {
      recordSettings.value = reminderStorage.recordSettings()
      check()
    }
    if (key === null || key === 'qz_todo_reminder_settings') {
      todoSettings.value = reminderStorage.todoSettings()
      runningTodoCheck = null
      void checkTodos()
    }
  }

  return {
    reminderItems,
    todoReminderItems,
    recordSettings,
    todoSettings,
    check,
    checkTodos,
    dismiss,
    dismissOne,
    saveRecordSettings,
    saveTodoSettings,
    resetScope,
    syncStorage,
  }
})
