import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import type * as ApiModule from '../api'
import type { DailyReview, ReviewSummary } from '../types'

const api = vi.hoisted(() => ({
  getRange: vi.fn<(start: string, end: string) => Promise<DailyReview[]>>(),
  getSummaries: vi.fn<(start: string, end: string) => Promise<ReviewSummary[]>>(),
  themeRange: vi.fn(),
}))

vi.mock('../api', async (original) => {
  const real = await original<typeof ApiModule>()
  return {
    ...real,
    dailyReviewsApi: { ...real.dailyReviewsApi, getRange: api.getRange, getSummaries: api.getSummaries },
    dayThemeApi: { ...real.dayThemeApi, getRange: api.themeRange },
  }
})

const { monthBefore, useDiaryArchiveStore } = await import('./archiveStore')

function review(date: string, text: string): DailyReview {
  return { date, content: `<p>${text}</p>`, plainContent: text, wordCount: text.length }
}

function deferred<T>() {
  let resolve!: (value: T) => void
  const promise = new Promise<T>((r) => (resolve = r))
  return { promise, resolve }
}

describe('the diary archive store', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date(2026, 4, 10, 12, 0)) // device-local noon, 10 May
    setActivePinia(createPinia())
    const auth = useAuthStore()
    auth.$patch({ token: 'token-a', user: { id: 1, email: 'a@example.com', nickname: 'a' } as never })
    api.themeRange.mockResolvedValue({ success: true, data: {} })
    api.getSummaries.mockResolvedValue([])
  })
  afterEach(() => {
    vi.useRealTimers()
    vi.clearAllMocks()
  })

  it.each([
    ['2026-05-10', '2026-04-10'],
    ['2026-03-31', '2026-02-28'],
    ['2024-03-30', '2024-02-29'],
    ['2026-01-15', '2025-12-15'],
  ])('a month before %s is %s', (day, before) => {
    expect(monthBefore(day)).toBe(before)
  })

  it('reads the last month in full, then every written day as summaries, and shares a running load', async () => {
    api.getRange.mockResolvedValue([review('2026-05-09', '昨天')])
    api.getSummaries.mockResolvedValue([
      { date: '2026-05-09', excerpt: '昨', wordCount: 2 },
      { date: '2025-12-31', excerpt: '跨年', wordCount: 2 },
    ])
    const archive = useDiaryArchiveStore()
    let background: Promise<void> | undefined
    const first = archive.load(false, (w) => (background = w))
    const second = archive.load()
    await Promise.all([first, second])
    expect(api.getRange).toHaveBeenCalledTimes(1)
    await background
    expect(api.getRange).toHaveBeenCalledWith('2026-04-10', '2026-05-10')
    expect(api.getSummaries).toHaveBeenCalledWith('1900-01-01', '2026-05-10')
    expect(archive.entries.map((e) => [e.date, e.plainContent])).toEqual([
      ['2026-05-09', '昨天'],
      ['2025-12-31', '跨年'],
    ])
    await archive.load()
    expect(api.getRange).toHaveBeenCalledTimes(1)
  })

  it('a load that began before a save of the same day keeps the saved text', async () => {
    const slow = deferred<DailyReview[]>()
    api.getRange.mockReturnValue(slow.promise)
    const archive = useDiaryArchiveStore()
    const load = archive.load()
    archive.merge(review('2026-05-10', '刚写好的'))
    slow.resolve([review('2026-05-10', '旧的'), review('2026-05-08', '前天')])
    await load
    expect(archive.entries.map((e) => e.plainContent)).toEqual(['刚写好的', '前天'])
  })

  it('signing in as another user while a load runs keeps nothing of the first user', async () => {
    const slow = deferred<DailyReview[]>()
    api.getRange.mockReturnValue(slow.promise)
    const archive = useDiaryArchiveStore()
    const load = archive.load()
    useAuthStore().$patch({
      token: 'token-b',
      user: { id: 2, email: 'b@example.com', nickname: 'b' } as never,
    })
    slow.resolve([review('2026-05-10', '第一个人的')])
    await load
    expect(archive.entries).toEqual([])
    expect(archive.loaded).toBe(false)
  })
})
