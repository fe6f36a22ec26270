/** The merged notification list: reminder rows first, then the announcements, and their dates. */
import type { Announcement } from './api'
import type { Reminder, ReminderIcon } from './reminderRules'

export type RowIcon = ReminderIcon | 'megaphone'

export interface NotificationRow {
  id: string
  title: string
  content: string
  icon: RowIcon
  publisher: string
  date: string
  unread: boolean
  actionable: boolean
  dismissible: boolean
  /** The reminder's id or the announcement's, for the row's actions. */
  reminderId?: string
  announcementId?: number
  target?: string
}

export function reminderRow(reminder: Reminder, kind: 'reminder' | 'todo'): NotificationRow {
  return {
    id: `${kind}:${reminder.id}`,
    title: reminder.title,
    content: reminder.content,
    icon: reminder.icon,
    publisher: '',
    date: '',
    unread: true,
    actionable: true,
    dismissible: true,
    reminderId: reminder.id,
    target: reminder.target,
  }
}

export function announcementRow(item: Announcement, formatDate: (iso: string) => string): NotificationRow {
  return {
    id: `server:${item.id}`,
    title: item.title,
    content: typeof item.content === 'string' ? item.content : '',
    icon: 'megaphone',
    publisher: typeof item.publisherName === 'string' ? item.publisherName : '',
    date: formatDate(item.publishedAt),
    unread: !item.isRead,
    actionable: false,
    dismissible: false,
    announcementId: item.id,
  }
}

export function notificationRows(
  reminders: readonly Reminder[],
  todoReminders: readonly Reminder[],
  announcements: readonly Announcement[],
  formatDate: (iso: string) => string,
): NotificationRow[] {
  return [
    ...reminders.map((item) => reminderRow(item, 'reminder')),
    ...todoReminders.map((item) => reminderRow(item, 'todo')),
    ...announcements.map((item) => announcementRow(item, formatDate)),
  ]
}

/** Unread announcements, community messages and current reminders together. */
export function unreadTotal(parts: {
  announcements: number
  community: number
  reminders: number
  todoReminders: number
}): number {
  return parts.announcements + parts.community + parts.reminders + parts.todoReminders
}

function parsed(iso: unknown): Date | null {
  if (typeof iso !== 'string' || !iso) return null
  const date = new Date(iso)
  return Number.isNaN(date.getTime()) ? null : date
}

/** Date of the inline list: year, month, day, hour and minute in two-digit Chinese formatting. */
export function inlineDate(iso: unknown, unreadable: string): string {
  const date = parsed(iso)
  if (!date) return unreadable
  return new Intl.DateTimeFormat('zh-CN', {
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    hour12: false,
  }).format(date)
}

const DAY_MS = 86_400_000

/**
 * Date of the pop-over list: the time of day for today, whole days ago below 30 days, else the
 * short month and day.
 */
export function popoverDate(
  iso: unknown,
  now: Date,
  locale: string,
  daysAgo: (days: number) => string,
  unreadable: string,
): string {
  const date = parsed(iso)
  if (!date) return unreadable
  const sameDay =
    date.getFullYear() === now.getFullYear() &&
    date.getMonth() === now.getMonth() &&
    date.getDate() === now.getDate()
  if (sameDay)
    return new Intl.DateTimeFormat(locale, { hour: '2-digit', minute: '2-digit', hour12: false }).format(date)
  const elapsed = now.getTime() - date.getTime()
  const days = Math.floor(elapsed / DAY_MS)
  // A moment of yesterday less than 24 hours ago still counts as a day; a date ahead of this
  // device's clock shows as a date.
  if (elapsed > 0 && days < 30) return daysAgo(Math.max(1, days))
  return new Intl.DateTimeFormat(locale, { month: 'short', day: 'numeric' }).format(date)
}
