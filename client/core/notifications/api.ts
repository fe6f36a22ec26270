/**
 * Requests of the notification list: announcements with the session token given explicitly, and
 * the unfinished todos of a day for the todo reminders (a direct request, outside `apiClient`, so
 * that a background check never raises a session expiry on its own).
 */
import { apiClient } from '@/core/api/apiClient'
import { apiEnvironment } from '@/core/api/apiEnvironment'
import type { ApiEnvelope } from '@/core/api/types'
import { refusalText } from '@/core/api/failureText'

export interface Announcement {
  id: number
  title: string
  content: string
  publisherName: string
  publishedAt: string
  isRead: boolean
}

function bearer(token: string) {
  return { headers: { Authorization: `Bearer ${token}` } }
}

export const notificationsApi = {
  list(token: string): Promise<ApiEnvelope<{ notifications: Announcement[] }>> {
    return apiClient.get('/notifications', bearer(token))
  },
  markRead(id: number, token: string): Promise<ApiEnvelope<unknown>> {
    return apiClient.post(`/notifications/${encodeURIComponent(String(id))}/read`, undefined, bearer(token))
  },
  /** Rejects when the reply is not a successful envelope. */
  async todosOfDay(date: string, token: string, signal?: AbortSignal): Promise<unknown> {
    const reply = await fetch(
      `${apiEnvironment.getCurrentApiUrl()}/todos?taskDate=${encodeURIComponent(date)}`,
      {
        headers: { Authorization: `Bearer ${token}` },
        signal,
      },
    )
    if (!reply.ok) throw new Error(`todos ${reply.status}`)
    const body = (await reply.json()) as ApiEnvelope<unknown>
    if (body?.success !== true) throw new Error(refusalText(body) || 'todos refused')
    return body.data
  },
}
