import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import { sampleOverview } from './overview.fixture'
import { OVERVIEW_CACHE_MS, useGrowthStore } from './store'

const overview = vi.fn()
const claim = vi.fn()
const toggle = vi.fn()
vi.mock('./api', () => ({
  growthApi: {
    overview: () => overview(),
    claim: (id: unknown) => claim(id),
    toggle: (on: boolean) => toggle(on),
  },
}))

const pending = {
  pendingLevelUp: {
    id: 7,
    toLevel: 3,
    fromLevel: 2,
    snapshot: { checkinDays: 7, totalExp: 165, importedDays: 0, crossedLevels: [3] },
  },
}
const reply = (change: Record<string, unknown> = {}) => ({ success: true, data: sampleOverview(change) })

beforeEach(() => {
  vi.useFakeTimers()
  vi.setSystemTime(new Date('2026-03-09T04:00:00Z'))
  setActivePinia(createPinia())
  localStorage.clear()
  overview.mockReset()
  claim.mockReset()
  toggle.mockReset()
  const auth = useAuthStore()
  auth.token = 'token-a'
  auth.user = { id: 1, email: 'a@example.com', nickname: 'A' } as never
})
afterEach(() => vi.useRealTimers())

describe('the growth store', () => {
  it('answers from its cache for 60 seconds unless forced', async () => {
    overview.mockResolvedValue(reply())
    const growth = useGrowthStore()
    await growth.fetchOverview()
    await growth.fetchOverview()
    expect(overview).toHaveBeenCalledTimes(1)
    await growth.fetchOverview(true)
    expect(overview).toHaveBeenCalledTimes(2)
    vi.advanceTimersByTime(OVERVIEW_CACHE_MS + 1)
    await growth.fetchOverview()
    expect(overview).toHaveBeenCalledTimes(3)
  })

  it('keeps the last overview when a refresh fails, and shows nothing of an invalid one', async () => {
    overview.mockResolvedValueOnce(reply({ totalExp: 150 }))
    const growth = useGrowthStore()
    await growth.fetchOverview()
    overview.mockRejectedValueOnce(new Error('offline'))
    await growth.fetchOverview(true)
    expect(growth.failed).toBe(true)
    expect(growth.overview?.totalExp).toBe(150)
    overview.mockResolvedValueOnce({ success: false, message: 'no' })
    await growth.fetchOverview(true)
    expect(growth.overview?.totalExp).toBe(150)
    overview.mockResolvedValueOnce(reply({ todayPool: undefined }))
    await growth.fetchOverview(true)
    expect(growth.failed).toBe(false)
    expect(growth.overview).toBeNull()
  })

  it('a level-up put off with "later" stays closed for the rest of the page load', async () => {
    overview.mockResolvedValue(reply(pending))
    const growth = useGrowthStore()
    await growth.fetchOverview()
    expect(growth.showLevelUp).toBe(true)
    growth.dismiss()
    await growth.fetchOverview(true)
    expect(growth.showLevelUp).toBe(false)
    // A new page load has a new store.
    setActivePinia(createPinia())
    const reloaded = useGrowthStore()
    await reloaded.fetchOverview()
    expect(reloaded.showLevelUp).toBe(true)
  })

  it('a claim that fails still closes the dialog and reloads; still pending, it opens again', async () => {
    overview.mockResolvedValue(reply(pending))
    claim.mockRejectedValue(new Error('offline'))
    const growth = useGrowthStore()
    await growth.fetchOverview()
    const claiming = growth.claim()
    expect(claim).toHaveBeenCalledWith(7)
    await claiming
    expect(overview).toHaveBeenCalledTimes(2)
    expect(growth.showLevelUp).toBe(true)

    claim.mockResolvedValue({ success: true })
    overview.mockResolvedValue(reply())
    await growth.claim()
    expect(growth.showLevelUp).toBe(false)
    expect(growth.pendingLevelUp).toBeNull()
  })

  it('a switch changes the held overview only when the service agrees', async () => {
    overview.mockResolvedValue(reply())
    const growth = useGrowthStore()
    await growth.fetchOverview()
    toggle.mockResolvedValueOnce({ success: false })
    expect(await growth.setEnabled(false)).toBe(false)
    expect(growth.enabled).toBe(true)
    toggle.mockRejectedValueOnce(new Error('offline'))
    expect(await growth.setEnabled(false)).toBe(false)
    toggle.mockResolvedValueOnce({ success: true, data: { enabled: false } })
    expect(await growth.setEnabled(false)).toBe(true)
    expect(growth.enabled).toBe(false)
    expect(growth.overview?.onboarded).toBe(true)
  })

  it('meeting the achievements page marks the user onboarded once', async () => {
    overview.mockResolvedValue(reply({ onboarded: false }))
    toggle.mockResolvedValue({ success: true, data: { enabled: true } })
    const growth = useGrowthStore()
    await growth.fetchOverview()
    await growth.markOnboarded()
    await growth.markOnboarded()
    expect(toggle).toHaveBeenCalledTimes(1)
    expect(toggle).toHaveBeenCalledWith(true)
  })

  it("drops a reply that arrives after the account changed, and the old account's overview", async () => {
    let answer: (value: unknown) => void = () => {}
    overview.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)))
    const growth = useGrowthStore()
    const loading = growth.fetchOverview()
    const auth = useAuthStore()
    auth.token = 'token-b'
    auth.user = { id: 2, email: 'b@example.com', nickname: 'B' } as never
    answer(reply({ totalExp: 999 }))
    await loading
    expect(growth.overview).toBeNull()

    overview.mockResolvedValueOnce(reply({ totalExp: 5 }))
    await growth.fetchOverview()
    auth.token = 'token-c'
    auth.user = { id: 3, email: 'c@example.com', nickname: 'C' } as never
    overview.mockResolvedValueOnce(reply({ totalExp: 7 }))
    expect((await growth.fetchOverview())?.totalExp).toBe(7)
  })
})
