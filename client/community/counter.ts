/**
 * The community's part of the unread badge: how many notices the service still holds unread, and
 * the acknowledgement of "mark everything read". Installed by the frame at start, so the badge
 * counts while the community page is closed.
 */
import { ref } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { provideCommunityCounter, type CommunityCounter } from '@/core/notifications/communityCounter'
import { communityApi } from './api'
import {
  LEGACY_READ_KEY_PREFIX,
  MESSAGES_CURSOR_KEY_PREFIX,
  READ_ALL_KEY_PREFIX,
  writeKey,
} from './messageRules'

/** Moves when another tab moved the read cursors; an open messages tab then reads them again. */
export const cursorRevision = ref(0)

export const communityCounterImpl: CommunityCounter = {
  async unreadCount() {
    const auth = useAuthStore()
    if (!auth.token || !auth.user) return 0
    const body = await communityApi.activity()
    if (body?.success !== true) throw new Error(body?.message || 'activity refused')
    const count = Number(body.data?.unreadMessages)
    return Number.isFinite(count) && count > 0 ? count : 0
  },
  async acknowledgeAll() {
    const auth = useAuthStore()
    const userId = auth.user?.id
    if (!auth.token || userId === undefined) return false
    try {
      const body = await communityApi.markAllRead()
      if (body?.success !== true) return false
      // Feedback times come from the service's clock, so its instant of the read is the cursor.
      const readAt = Date.parse(body.data?.readAt ?? '')
      writeKey(`${READ_ALL_KEY_PREFIX}${userId}`, String(Number.isFinite(readAt) ? readAt : Date.now()))
      return true
    } catch {
      return false
    }
  },
  reloadCursors() {
    cursorRevision.value++
    // The notification store comes with the signed-in frame, not with the sign-in page.
    void import('@/core/notifications/notificationStore').then(({ useNotificationStore }) =>
      useNotificationStore().refreshCommunity(),
    )
  },
  cursorKeys(userId: number) {
    return [
      `${READ_ALL_KEY_PREFIX}${userId}`,
      `${LEGACY_READ_KEY_PREFIX}${userId}`,
      `${MESSAGES_CURSOR_KEY_PREFIX}${userId}`,
    ]
  },
}

export function installCommunityCounter(): void {
  provideCommunityCounter(communityCounterImpl)
}
