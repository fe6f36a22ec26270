import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import type { User } from '@/core/auth/types'
import { useDailyReviewsStore } from './store'
import type { DailyReview } from './types'

const server = setupServer()
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => server.resetHandlers())
afterAll(() => server.close())

const userA: User = { id: 1, email: 'a@example.com' }
const userB: User = { id: 2, email: 'b@example.com' }

function signIn(user: User, token: string) {
  const auth = useAuthStore()
  auth.user = user
  auth.token = token
  localStorage.setItem('auth_token', token)
}

function review(date: string): DailyReview {
  return { date, content: `<p>${date}</p>`, wordCount: 1, revision: 1 }
}

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})

describe('dailyReviews', () => {
  it('a day without a review answers none, stores nothing and sets no error', async () => {
    server.use(
      http.get('*/daily-reviews/2026-05-03', () =>
        HttpResponse.json({ success: false, message: '该日期还没有复盘' }, { status: 404 }),
      ),
    )
    signIn(userA, 'token-a')
    const store = useDailyReviewsStore()
    expect(await store.loadReview('2026-05-03')).toBeNull()
    expect(store.reviewCount).toBe(0)
    expect(store.error).toBeNull()
    expect(store.loading).toBe(false)
  })

  it('a range load that ends after another user signed in answers empty and stores nothing', async () => {
    let release!: () => void
    const held = new Promise<void>((resolve) => (release = resolve))
    server.use(
      http.get('*/daily-reviews/range/:start/:end', async () => {
        await held
        return HttpResponse.json({ success: true, data: [review('2026-05-01')] })
      }),
    )
    signIn(userA, 'token-a')
    const store = useDailyReviewsStore()
    const pending = store.loadReviewsInRange('2026-05-01', '2026-05-31')
    expect(store.loading).toBe(true)
    signIn(userB, 'token-b')
    expect(store.loading).toBe(false)
    release()
    expect(await pending).toEqual([])
    expect(store.reviewCount).toBe(0)
    expect(store.loading).toBe(false)
  })

  it.each([
    { rangeWorks: true, expected: ['range 2026-05-03..2026-05-09'] },
    {
      rangeWorks: false,
      expected: ['range 2026-05-03..2026-05-09', 'one 2026-05-03', 'one 2026-05-04', 'one 2026-05-09'],
    },
  ])(
    'preloading 3, 4 and 9 May reads one range (range works: $rangeWorks)',
    async ({ rangeWorks, expected }) => {
      const calls: string[] = []
      server.use(
        http.get('*/daily-reviews/range/:start/:end', ({ params }) => {
          calls.push(`range ${String(params.start)}..${String(params.end)}`)
          return rangeWorks
            ? HttpResponse.json({ success: true, data: [review('2026-05-03'), review('2026-05-09')] })
            : HttpResponse.json({ success: false, message: 'down' }, { status: 500 })
        }),
        http.get('*/daily-reviews/:date', ({ params }) => {
          calls.push(`one ${String(params.date)}`)
          return HttpResponse.json({ success: true, data: review(String(params.date)) })
        }),
      )
      signIn(userA, 'token-a')
      const store = useDailyReviewsStore()
      await store.preloadReviews(['2026-05-09', '2026-05-03', '2026-05-04'])
      expect(calls).toEqual(expected)
      expect(store.hasReview('2026-05-03')).toBe(true)
      expect(store.hasReview('2026-05-09')).toBe(true)
    },
  )

  it('a refused save fails with the service message and keeps the cached review', async () => {
    server.use(
      http.put('*/daily-reviews/2026-05-04', () =>
        HttpResponse.json(
          { success: false, message: '这篇复盘已在其他地方更新', code: 'REVIEW_CONFLICT' },
          { status: 409 },
        ),
      ),
    )
    signIn(userA, 'token-a')
    const store = useDailyReviewsStore()
    await expect(store.saveReview('2026-05-04', '<p>x</p>', { baseRevision: 1 })).rejects.toMatchObject({
      status: 409,
      code: 'REVIEW_CONFLICT',
    })
    expect(store.error).toBe('这篇复盘已在其他地方更新')
    expect(store.saving).toBe(false)
  })
})
