import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { notificationsApi, type Announcement } from './api'
import { provideCommunityCounter } from './communityCounter'
import { useNotificationStore } from './notificationStore'
import { useReminderStore } from './reminderStore'
import { MONITOR_INTERVAL_MS, startNotificationMonitor } from './useNotificationMonitor'
import { useUnreadTotal } from './useUnreadTotal'

const announcement = (id: number, isRead = false): Announcement => ({
  id,
  title: `公告 ${id}`,
  content: '内容',
  publisherName: '栗舟团队',
  publishedAt: '2026-10-20T02:00:00.000Z',
  isRead,
})

let served: Announcement[] = []
let stop: (() => void) | null = null

function signIn(id: number): void {
  localStorage.setItem('auth_token', `tok-${id}`)
  localStorage.setItem('user_info', JSON.stringify({ id, email: `u${id}@example.com` }))
  useAuthStore().initAuth()
}

beforeEach(() => {
  vi.useFakeTimers()
  // Noon on a local day: the noon reminder is open, the todo windows are not.
  vi.setSystemTime(new Date(2026, 9, 20, 12, 0))
  localStorage.clear()
  setActivePinia(createPinia())
  served = [announcement(1), announcement(2, true)]
  vi.spyOn(notificationsApi, 'list').mockImplementation(async () => ({
    success: true,
    data: { notifications: served.map((item) => ({ ...item })) },
  }))
  vi.spyOn(notificationsApi, 'markRead').mockImplementation(async (id) => {
    served = served.map((item) => (item.id === id ? { ...item, isRead: true } : item))
    return { success: true, data: null }
  })
  vi.spyOn(notificationsApi, 'todosOfDay').mockResolvedValue([])
  provideCommunityCounter(null)
})

afterEach(() => {
  stop?.()
  stop = null
  vi.useRealTimers()
})

describe('the notification monitor', () => {
  it('counts announcements and reminders at once and polls every 60 s', async () => {
    signIn(1)
    const scope = effectScope()
    const total = scope.run(() => useUnreadTotal())!
    stop = startNotificationMonitor()
    await vi.advanceTimersByTimeAsync(0)
    expect(total.value).toBe(2) // one unread announcement + the noon reminder
    expect(notificationsApi.list).toHaveBeenCalledTimes(1)

    served.push(announcement(3))
    await vi.advanceTimersByTimeAsync(MONITOR_INTERVAL_MS - 1)
    expect(notificationsApi.list).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(1)
    expect(notificationsApi.list).toHaveBeenCalledTimes(2)
    expect(total.value).toBe(3)

    // At 14:01 the noon reminder leaves with the next turn.
    vi.setSystemTime(new Date(2026, 9, 20, 14, 1))
    await vi.advanceTimersByTimeAsync(MONITOR_INTERVAL_MS)
    expect(total.value).toBe(2)

    stop()
    stop = null
    await vi.advanceTimersByTimeAsync(MONITOR_INTERVAL_MS * 3)
    expect(notificationsApi.list).toHaveBeenCalledTimes(3)
    scope.stop()
  })

  it('refetches on focus and when another tab marked an announcement read', async () => {
    signIn(1)
    stop = startNotificationMonitor()
    await vi.advanceTimersByTimeAsync(0)
    expect(notificationsApi.list).toHaveBeenCalledTimes(1)
    window.dispatchEvent(new Event('focus'))
    await vi.advanceTimersByTimeAsync(0)
    expect(notificationsApi.list).toHaveBeenCalledTimes(2)
    window.dispatchEvent(new StorageEvent('storage', { key: 'qz-notice-read:2' }))
    await vi.advanceTimersByTimeAsync(0)
    expect(notificationsApi.list).toHaveBeenCalledTimes(2)
    window.dispatchEvent(new StorageEvent('storage', { key: 'qz-notice-read:1' }))
    await vi.advanceTimersByTimeAsync(0)
    expect(notificationsApi.list).toHaveBeenCalledTimes(3)
  })

  it('drops what another tab dismissed', async () => {
    signIn(1)
    stop = startNotificationMonitor()
    const reminders = useReminderStore()
    expect(reminders.reminderItems).toHaveLength(1)
    localStorage.setItem('qz_reminder_dismissed:v2:1', '["noon_2026-10-20"]')
    window.dispatchEvent(new StorageEvent('storage', { key: 'qz_reminder_dismissed:v2:1' }))
    expect(reminders.reminderItems).toEqual([])
  })
})

describe('announcements', () => {
  it('marks one read once, tells other tabs, and keeps it read on a refetch', async () => {
    signIn(1)
    const notifications = useNotificationStore()
    await notifications.fetchAnnouncements()
    expect(notifications.unreadCount).toBe(1)
    const [first, second] = await Promise.all([notifications.markRead(1), notifications.markRead(1)])
    expect([first, second]).toEqual([true, false])
    expect(notificationsApi.markRead).toHaveBeenCalledTimes(1)
    expect(notifications.unreadCount).toBe(0)
    expect(localStorage.getItem('qz-notice-read:1')).toBe(String(Date.now()))
    // A list read before the mark arrived still shows it read.
    served = [announcement(1), announcement(2, true)]
    await notifications.fetchAnnouncements()
    expect(notifications.unreadCount).toBe(0)
    expect(await notifications.markRead(2)).toBe(false) // already read
  })

  it('keeps the old list on a failed fetch and drops a reply for another account', async () => {
    signIn(1)
    const notifications = useNotificationStore()
    await notifications.fetchAnnouncements()
    vi.mocked(notificationsApi.list).mockRejectedValueOnce(new Error('offline'))
    await notifications.fetchAnnouncements()
    expect(notifications.fetchError).toBe(true)
    expect(notifications.notifications).toHaveLength(2)

    let answer: (value: unknown) => void = () => undefined
    vi.mocked(notificationsApi.list).mockImplementationOnce(
      () => new Promise((resolve) => (answer = resolve as never)),
    )
    const late = notifications.fetchAnnouncements()
    signIn(2)
    notifications.resetScope()
    answer({ success: true, data: { notifications: [announcement(9)] } })
    await late
    expect(notifications.notifications).toEqual([])
  })

  it('marks everything read, and says so when a part fails', async () => {
    signIn(1)
    const reminders = useReminderStore()
    reminders.resetScope()
    let acknowledged = 0
    provideCommunityCounter({
      unreadCount: async () => 4 - acknowledged * 4,
      acknowledgeAll: async () => (acknowledged++, true),
    })
    const notifications = useNotificationStore()
    served = [announcement(1), announcement(5)]
    vi.mocked(notificationsApi.markRead).mockResolvedValueOnce({ success: false, message: 'no' })
    const partial = await notifications.markAllRead()
    expect(partial).toEqual({
      ok: false,
      message: '部分消息未能标记为已阅，已处理的状态已保存，请重试剩余消息。',
    })
    expect(reminders.reminderItems).toEqual([])
    expect(notifications.communityUnread).toBe(0)
    expect(notifications.unreadCount).toBe(1)
    expect(await notifications.markAllRead()).toEqual({ ok: true, message: '' })
    expect(notifications.unreadCount).toBe(0)
  })
})
