import { describe, expect, it } from 'vitest'
import type { CommunityMessage } from './api'
import { isListedNotice, isUnread, legacyReadId, noticeTitle, type ReadState } from './messageRules'

const none: ReadState = { markedEvents: new Set(), legacyRead: new Set(), readAllAt: null }
const feedbackItem: CommunityMessage = {
  id: 7,
  kind: 'private-feedback',
  feedbackId: 7,
  reply: '已处理',
  updatedAt: '2026-10-20T02:00:00.000Z',
}

describe('community notices', () => {
  it.each<[Partial<CommunityMessage>, boolean]>([
    [{ kind: 'interaction', eventKind: 'comment' }, true],
    [{ kind: 'interaction', eventKind: 'reply' }, true],
    [{ kind: 'interaction', eventKind: 'feedback-reply' }, true],
    [{ kind: 'interaction', eventKind: 'like' }, false],
    [{ kind: 'private-feedback', reply: '答复' }, true],
    [{ kind: 'private-feedback', reply: '  ' }, false],
    [{ kind: 'something' }, false],
  ])('%j is listed: %s', (fields, listed) => {
    expect(isListedNotice({ id: 1, updatedAt: '', ...fields } as CommunityMessage)).toBe(listed)
  })

  it('names the actor, or someone, in the title', () => {
    expect(
      noticeTitle({ id: 1, kind: 'interaction', eventKind: 'comment', actorName: '小北', updatedAt: '' }),
    ).toEqual({
      key: 'commented',
      actor: '小北',
    })
    expect(
      noticeTitle({ id: 1, kind: 'interaction', eventKind: 'reply', actorName: ' ', updatedAt: '' }),
    ).toEqual({
      key: 'replied',
      actor: null,
    })
    expect(noticeTitle(feedbackItem)).toEqual({ key: 'feedbackUpdated' })
  })

  it('an event notice is read once the service says so or it was marked here', () => {
    const event: CommunityMessage = {
      id: 3,
      eventId: 3,
      kind: 'interaction',
      eventKind: 'comment',
      updatedAt: '',
    }
    expect(isUnread(event, none)).toBe(true)
    expect(isUnread({ ...event, unread: false }, none)).toBe(false)
    expect(isUnread(event, { ...none, markedEvents: new Set([3]) })).toBe(false)
  })

  it('a feedback notice older than the last read-all counts as read even when never opened', () => {
    const at = Date.parse(feedbackItem.updatedAt)
    expect(isUnread(feedbackItem, none)).toBe(true)
    expect(isUnread(feedbackItem, { ...none, readAllAt: at + 1 })).toBe(false)
    expect(isUnread(feedbackItem, { ...none, readAllAt: at })).toBe(false)
    expect(isUnread(feedbackItem, { ...none, readAllAt: at - 1 })).toBe(true)
    expect(isUnread(feedbackItem, { ...none, legacyRead: new Set([legacyReadId(feedbackItem)]) })).toBe(false)
    expect(legacyReadId(feedbackItem)).toBe('feedback:7@2026-10-20T02:00:00.000Z')
  })
})
