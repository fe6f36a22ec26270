import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import { communityCounterImpl } from './counter'
import { READ_ALL_KEY_PREFIX } from './messageRules'

const markAllRead = vi.fn()
vi.mock('./api', () => ({ communityApi: { markAllRead: () => markAllRead() } }))

beforeEach(() => {
  setActivePinia(createPinia())
  const auth = useAuthStore()
  auth.user = { id: 5, email: 'a@example.com' }
  auth.token = 'tok'
  localStorage.clear()
  markAllRead.mockReset()
  vi.useFakeTimers()
  // The page's clock runs behind the service's.
  vi.setSystemTime(new Date('2026-10-20T08:00:00Z'))
})

describe('mark everything read', () => {
  it.each([
    [
      'the instant the service read everything',
      { readAt: '2027-01-04T01:00:00.000Z' },
      '2027-01-04T01:00:00.000Z',
    ],
    ['the page clock when the service names no instant', {}, '2026-10-20T08:00:00.000Z'],
  ])('keeps %s as the read-all cursor', async (_label, data, expected) => {
    markAllRead.mockResolvedValue({ success: true, data })
    expect(await communityCounterImpl.acknowledgeAll()).toBe(true)
    expect(Number(localStorage.getItem(`${READ_ALL_KEY_PREFIX}5`))).toBe(Date.parse(expected))
  })

  it('moves no cursor when the service refuses', async () => {
    markAllRead.mockResolvedValue({ success: false, message: 'no' })
    expect(await communityCounterImpl.acknowledgeAll()).toBe(false)
    expect(localStorage.getItem(`${READ_ALL_KEY_PREFIX}5`)).toBeNull()
  })
})
