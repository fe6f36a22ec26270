/**
 * The `notifications` store: the service's announcements for the signed-in account, how many are
 * unread, and the community's unread message count. One fetch runs at a time (a second caller
 * shares it); every reply is dropped unless the account scope it started under is still current.
 */
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { t } from '@/core/i18n'
import { notificationsApi, type Announcement } from './api'
import { communityCounter } from './communityCounter'
import { useReminderStore } from './reminderStore'

export const NOTICE_READ_KEY_PREFIX = 'qz-notice-read:'

export interface MarkAllOutcome {
  ok: boolean
  message: string
}

export const useNotificationStore = defineStore('notifications', () => {
  const auth = useAuthStore()
  const notifications = ref<Announcement[]>([])
  const loading = ref(false)
  const fetchError = ref(false)
  const communityUnread = ref(0)
  /** Announcements read on this page during this scope: a refetch keeps them read. */
  let readHere = new Set<number>()
  const marking = new Set<number>()
  let generation = 0
  let runningFetch: Promise<boolean> | null = null

  const unreadCount = computed(() => notifications.value.filter((item) => !item.isRead).length)

  function applyReadHere(list: Announcement[]): Announcement[] {
    return list.map((item) => (readHere.has(item.id) ? { ...item, isRead: true } : item))
  }

  function fetchAnnouncements(): Promise<boolean> {
    if (runningFetch) return runningFetch
    const token = auth.token
    if (!token || !auth.user) return Promise.resolve(false)
    const scope = auth.captureAccountScope()
    const started = generation
    if (notifications.value.length === 0) loading.value = true
    const run = (async () => {
      try {
        const body = await notificationsApi.list(token)
        if (started !== generation || !auth.isAccountScopeCurrent(scope)) return false
        if (body?.success !== true || !Array.isArray(body.data?.notifications)) {
          fetchError.value = true
          return false
        }
        notifications.value = applyReadHere(body.data.notifications.filter(isAnnouncement))
        fetchError.value = false
        return true
      } catch {
        if (started === generation && auth.isAccountScopeCurrent(scope)) fetchError.value = true
        return false
      } finally {
        if (started === generation) loading.value = false
      }
    })()
    runningFetch = run
    void run.finally(() => {
      if (runningFetch === run) runningFetch = null
    })
    return run
  }

  async function refreshCommunity(): Promise<void> {
    const counter = communityCounter()
    if (!counter) return
    const scope = auth.captureAccountScope()
    try {
      const count = await counter.unreadCount()
      if (auth.isAccountScopeCurrent(scope)) communityUnread.value = Math.max(0, Math.floor(count) || 0)
    } catch {
      // The badge keeps the last count.
    }
  }

  async function markRead(id: number): Promise<boolean> {
    const item = notifications.value.find((entry) => entry.id === id)
    const token = auth.token
    if (!item || item.isRead || marking.has(id) || !token) return false
    const scope = auth.captureAccountScope()
    marking.add(id)
    try {
      const body = await notificationsApi.markRead(id, token)
      if (!auth.isAccountScopeCurrent(scope) || body?.success !== true) return false
      readHere.add(id)
      notifications.value = applyReadHere(notifications.value)
      try {
        localStorage.setItem(`${NOTICE_READ_KEY_PREFIX}${auth.user?.id}`, String(Date.now()))
      } catch {
        // Other tabs then refresh at their next turn.
      }
      return true
    } catch {
      return false
    } finally {
      marking.delete(id)
    }
  }

  /** Every announcement, community message and current reminder set as read. */
  async function markAllRead(): Promise<MarkAllOutcome> {
    const reminders = useReminderStore()
    try {
      let ok = await fetchAnnouncements()
      const counter = communityCounter()
      if (counter) ok = (await counter.acknowledgeAll()) && ok
      for (const item of notifications.value.filter((entry) => !entry.isRead))
        ok = (await markRead(item.id)) && ok
      const current = [...reminders.reminderItems, ...reminders.todoReminderItems].map((item) => item.id)
      if (current.length > 0) ok = reminders.dismiss(current) && ok
      await refreshCommunity()
      return ok ? { ok: true, message: '' } : { ok: false, message: t('notify.list.markAllPartial') }
    } catch {
      return { ok: false, message: t('notify.list.markAllFailed') }
    }
  }

  function resetScope(): void {
    generation++
    runningFetch = null
    readHere = new Set()
    marking.clear()
    notifications.value = []
    communityUnread.value = 0
    loading.value = false
    fetchError.value = false
  }

  return {
    notifications,
    unreadCount,
    loading,
    fetchError,
    communityUnread,
    fetchAnnouncements,
    refreshCommunity,
    markRead,
    markAllRead,
    resetScope,
  }
})

function isAnnouncement(value: unknown): value is Announcement {
  if (!value || typeof value !== 'object') return false
  const item = value as Record<string, unknown>
  return typeof item.id === 'number' && typeof item.title === 'string'
}
