import { beforeEach, describe, expect, it } from 'vitest'
import { popoverDate, inlineDate } from './notificationRows'
import {
  VERSION_NOTICE,
  isMajorVersion,
  majorLabel,
  markNoticeSeen,
  shouldOfferNotice,
  versionAnchor,
} from './versionNotice'

beforeEach(() => localStorage.clear())

describe('the version notice', () => {
  const offer = (createdAt: string | undefined, path = '/app', signedIn = true) =>
    shouldOfferNotice({ signedIn, createdAt, path })

  it.each([
    ['an account older than the release', '2026-10-18T15:59:59.999Z', '/app', true, true],
    // Midnight of 2026-10-19 at UTC+8 is 2026-10-18T16:00Z.
    ['an account created at the release midnight', '2026-10-18T16:00:00.000Z', '/app', true, false],
    ['an account created on the release day', '2026-10-19T03:00:00.000Z', '/app', true, false],
    ['an account without a creation date', undefined, '/app', true, false],
    ['an administration page', '2025-01-01T00:00:00Z', '/admin/dashboard', true, false],
    ['a signed-out visitor', '2025-01-01T00:00:00Z', '/app', false, false],
  ])('is offered to %s: %s', (_who, createdAt, path, signedIn, expected) => {
    expect(offer(createdAt as string | undefined, path as string, signedIn as boolean)).toBe(expected)
  })

  it('shows once per version: seen means both the version and its release date', () => {
    markNoticeSeen(VERSION_NOTICE, new Date('2026-10-20T01:02:03.000Z'))
    expect(localStorage.getItem('last_viewed_date')).toBe('2026-10-20T01:02:03.000Z')
    expect(offer('2025-01-01T00:00:00Z')).toBe(false)
    localStorage.setItem('last_viewed_release_date', '2026-09-01')
    expect(offer('2025-01-01T00:00:00Z')).toBe(true)
  })

  it.each([
    ['3.0.6', false, '3.0.6', 'web-version-3-0-6'],
    ['4.0', true, '4.0', 'web-version-4-0'],
    ['4.0.0', true, '4.0', 'web-version-4-0-0'],
    ['v4.1.0-beta', false, 'v4.1', 'web-version-4-1-0-beta'],
  ])('version %s: major %s, shown %s, anchor %s', (version, major, label, anchor) => {
    expect(isMajorVersion(version)).toBe(major)
    if (major) expect(majorLabel(version)).toBe(label)
    expect(versionAnchor(version)).toBe(anchor)
  })
})

describe('announcement dates', () => {
  const now = new Date(2026, 9, 20, 15, 0)
  const daysAgo = (n: number) => `${n} 天前`

  it.each([
    ['today', new Date(2026, 9, 20, 9, 5), '09:05'],
    ['yesterday evening, less than a day ago', new Date(2026, 9, 19, 22, 0), '1 天前'],
    ['three days ago', new Date(2026, 9, 17, 15, 0), '3 天前'],
    ['29 days ago', new Date(2026, 8, 21, 15, 0), '29 天前'],
  ])('in the pop-over, %s reads %s', (_when, date, expected) => {
    expect(popoverDate(date.toISOString(), now, 'zh-CN', daysAgo, '?')).toBe(expected)
  })

  it('shows the short month and day from 30 days on, and the fallback for an unreadable date', () => {
    const old = new Date(2026, 8, 1, 12, 0).toISOString()
    expect(popoverDate(old, now, 'en', daysAgo, '?')).toBe('Sep 1')
    // Published after this device's clock: a date, not a negative count.
    expect(popoverDate(new Date(2026, 11, 24, 8, 0).toISOString(), now, 'en', daysAgo, '?')).toBe('Dec 24')
    expect(popoverDate('not a date', now, 'zh-CN', daysAgo, '日期待确认')).toBe('日期待确认')
    expect(inlineDate('', '日期待确认')).toBe('日期待确认')
    expect(inlineDate(new Date(2026, 0, 5, 8, 7).toISOString(), '?')).toBe('2026/01/05 08:07')
  })
})
