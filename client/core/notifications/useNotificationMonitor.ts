/**
 * The notification monitor: on start and then every 60 s it fetches the announcements, refreshes
 * the community count and checks both kinds of reminder; on window focus it fetches again; storage
 * events of other tabs bring dismissals, community cursors and read announcements into step.
 * The frame keeps one for the badge; a visible list elsewhere is passive and polls nothing.
 */
import { onBeforeUnmount, onMounted } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { communityCounter } from './communityCounter'
import { NOTICE_READ_KEY_PREFIX, useNotificationStore } from './notificationStore'
import { dismissedKey } from './reminderStorage'
import { useReminderStore } from './reminderStore'

export const MONITOR_INTERVAL_MS = 60_000

export function startNotificationMonitor(): () => void {
  const auth = useAuthStore()
  const notifications = useNotificationStore()
  const reminders = useReminderStore()

  function tick(): void {
    void notifications.fetchAnnouncements()
    void notifications.refreshCommunity()
    reminders.check()
    void reminders.checkTodos()
  }
  function onFocus(): void {
    void notifications.fetchAnnouncements()
    void notifications.refreshCommunity()
  }
  function onStorage(event: StorageEvent): void {
    const userId = auth.user?.id ?? null
    const key = event.key
    if (
      key === null ||
      key === dismissedKey(userId) ||
      (key.startsWith('qz_') && key.includes('reminder_settings'))
    )
      reminders.syncStorage(key)
    const counter = communityCounter()
    if (counter && userId !== null && (key === null || counter.cursorKeys?.(userId).includes(key)))
      counter.reloadCursors?.()
    if (key === `${NOTICE_READ_KEY_PREFIX}${userId}`) void notifications.fetchAnnouncements()
  }

  notifications.resetScope()
  reminders.resetScope()
  tick()
  const timer = window.setInterval(tick, MONITOR_INTERVAL_MS)
  window.addEventListener('focus', onFocus)
  window.addEventListener('storage', onStorage)
  return () => {
    window.clearInterval(timer)
    window.removeEventListener('focus', onFocus)
    window.removeEventListener('storage', onStorage)
  }
}

/** For a component: the monitor runs while it is mounted. */
export function useNotificationMonitor(): void {
  let stop: (() => void) | null = null
  onMounted(() => (stop = startNotificationMonitor()))
  onBeforeUnmount(() => {
    stop?.()
    stop = null
    useNotificationStore().resetScope()
    useReminderStore().resetScope()
  })
}
