// How other screens open the focus panel for a subject (a todo, a quick button, a typed line).
import { t } from '@/core/i18n'
import { toast } from '@/core/toast'
import { useAuthStore } from '@/core/auth/store'
import { useFocusStore } from './store'
import type { FocusSubject } from './timerMath'
import { reportFirstUse } from '@/core/usage/productEvents'

/**
 * Opens the panel idle for `subject`, for the signed-in account `accountId` only. Refuses (false)
 * when the account differs, a session runs or a session waits to be restored.
 */
export function requestFocus(subject: FocusSubject, accountId: number | null): boolean {
  const auth = useAuthStore()
  const focus = useFocusStore()
  if (accountId === null || auth.user?.id !== accountId) return false
  if (focus.isRunning || focus.pendingRestore) return false
  const opened = focus.openModal(subject) === 'ok'
  if (opened) reportFirstUse('focus')
  return opened
}

/**
 * Opens the panel for a subject, or — when a session about something else runs — shows that
 * session and says so; the running session is never touched.
 */
export function openFocusFor(subject: FocusSubject): 'ok' | 'busy' {
  const focus = useFocusStore()
  const answer = focus.openModal(subject)
  if (answer === 'ok') reportFirstUse('focus')
  if (answer === 'busy') {
    const running = focus.currentTodo?.title || t('focus.freeSubject')
    toast.warning(t('focus.busy', { title: running }))
  }
  return answer
}

/** "Start focus" of a todo. */
export function startFocusForTodo(todo: {
  id: number
  title: string
  tags?: string[]
  estimatedTime?: number
}) {
  const subject: FocusSubject = { id: todo.id, title: todo.title }
  if (todo.tags?.length) subject.tags = [...todo.tags]
  if (typeof todo.estimatedTime === 'number') subject.estimatedTime = todo.estimatedTime
  return openFocusFor(subject)
}
