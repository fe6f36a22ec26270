import { computed } from 'vue'
import { unreadTotal } from './notificationRows'
import { useNotificationStore } from './notificationStore'
import { useReminderStore } from './reminderStore'

/** The number the badges show: unread announcements, community messages and current reminders. */
export function useUnreadTotal() {
  const notifications = useNotificationStore()
  const reminders = useReminderStore()
  return computed(() =>
    unreadTotal({
      announcements: notifications.unreadCount,
      community: notifications.communityUnread,
      reminders: reminders.reminderItems.length,
      todoReminders: reminders.todoReminderItems.length,
    }),
  )
}
