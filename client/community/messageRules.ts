/**
 * Which notices the messages tab lists, their titles, and whether each is unread: the service's
 * flag, a mark made here, or — for a feedback item without event id — the last mark-all-read time.
 */
import type { CommunityMessage } from './api'

export const LEGACY_READ_KEY_PREFIX = 'qz-community-read-legacy-v1:'
export const MESSAGES_CURSOR_KEY_PREFIX = 'qz-community-cursor:messages:'
export const READ_ALL_KEY_PREFIX = 'qz-community-read-all:'
export const KIND_CURSOR_KEY_PREFIX = 'qz-community-cursor:'

const INTERACTIONS = new Set(['comment', 'reply', 'feedback-reply'])

export function isListedNotice(message: CommunityMessage): boolean {
  if (message.kind === 'interaction') return INTERACTIONS.has(String(message.eventKind))
  if (message.kind === 'private-feedback')
    return typeof message.reply === 'string' && message.reply.trim() !== ''
  return false
}

export type NoticeTitle =
  { key: 'commented' | 'replied'; actor: string | null } | { key: 'feedbackUpdated' } | { key: 'other' }

export function noticeTitle(message: CommunityMessage): NoticeTitle {
  const actor = typeof message.actorName === 'string' && message.actorName.trim() ? message.actorName : null
  if (message.eventKind === 'comment') return { key: 'commented', actor }
  if (message.eventKind === 'reply') return { key: 'replied', actor }
  if (message.eventKind === 'feedback-reply' || message.kind === 'private-feedback')
    return { key: 'feedbackUpdated' }
  return { key: 'other' }
}

export function legacyReadId(message: CommunityMessage): string {
  return `feedback:${message.feedbackId ?? message.id}@${message.updatedAt}`
}

export interface ReadState {
  /** Event ids marked read on this page. */
  markedEvents: ReadonlySet<number>
  /** Entries of the legacy key ("feedback:" + id + "@" + updatedAt). */
  legacyRead: ReadonlySet<string>
  /** Instant (ms) of the last mark-all-read, or null. */
  readAllAt: number | null
}

export function isUnread(message: CommunityMessage, state: ReadState): boolean {
  if (message.unread === false) return false
  if (typeof message.eventId === 'number') return !state.markedEvents.has(message.eventId)
  if (state.legacyRead.has(legacyReadId(message))) return false
  const updated = Date.parse(message.updatedAt)
  if (state.readAllAt !== null && Number.isFinite(updated) && updated <= state.readAllAt) return false
  return true
}

export function readLegacyList(userId: number): string[] {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(`${LEGACY_READ_KEY_PREFIX}${userId}`) ?? '[]')
    return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : []
  } catch {
    return []
  }
}

export function addLegacyRead(userId: number, entry: string): boolean {
  const list = readLegacyList(userId)
  if (!list.includes(entry)) list.push(entry)
  try {
    // Keep the newest entries; old feedback notices fall away by themselves.
    localStorage.setItem(`${LEGACY_READ_KEY_PREFIX}${userId}`, JSON.stringify(list.slice(-200)))
    return true
  } catch {
    return false
  }
}

export function readNumberKey(key: string): number | null {
  try {
    const value = Number(localStorage.getItem(key))
    return Number.isFinite(value) && value > 0 ? value : null
  } catch {
    return null
  }
}

export function writeKey(key: string, value: string): void {
  try {
    localStorage.setItem(key, value)
  } catch {
    // The cursor then moves again at the next load.
  }
}
