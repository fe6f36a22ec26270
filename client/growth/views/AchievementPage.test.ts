import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import { i18n } from '@/core/i18n'
import { sampleOverview } from '../overview.fixture'
import { useGrowthStore } from '../store'
import AchievementPage from './AchievementPage.vue'

const overview = vi.fn()
const toggle = vi.fn()
vi.mock('../api', () => ({
  growthApi: {
    overview: () => overview(),
    claim: () => Promise.resolve({ success: true }),
    toggle: (on: boolean) => toggle(on),
  },
}))

beforeEach(() => {
  setActivePinia(createPinia())
  overview.mockReset()
  toggle.mockReset()
  toggle.mockResolvedValue({ success: true, data: { enabled: true } })
  const auth = useAuthStore()
  auth.token = 'token-a'
  auth.user = { id: 1, email: 'a@example.com', nickname: 'A' } as never
})
afterEach(() => {
  document.body.innerHTML = ''
})

async function page() {
  const wrapper = mount(AchievementPage, { attachTo: document.body, global: { plugins: [i18n] } })
  await flushPromises()
  return wrapper
}

describe('the achievements page', () => {
  it.each([
    ['a request still running', () => overview.mockReturnValue(new Promise(() => {})), '加载中...'],
    ['a failed request', () => overview.mockRejectedValue(new Error('offline')), '成就数据加载失败'],
    [
      'an overview without its pool',
      () => overview.mockResolvedValue({ success: true, data: sampleOverview({ todayPool: undefined }) }),
      '暂无成就数据',
    ],
    [
      'growth switched off',
      () => overview.mockResolvedValue({ success: true, data: sampleOverview({ enabled: false }) }),
      '成就体系已关闭',
    ],
  ])('after %s shows its own state and no figures', async (_name, arrange, text) => {
    arrange()
    const wrapper = await page()
    expect(wrapper.text()).toContain(text)
    expect(wrapper.find('[data-testid="growth-hero"]').exists()).toBe(false)
  })

  it('after a failed first load shows a locked first seal and a retry that asks again', async () => {
    overview.mockRejectedValueOnce(new Error('offline'))
    const wrapper = await page()
    const failed = wrapper.find('[data-testid="growth-failed"]')
    expect(failed.text()).toContain('请稍后重试')
    expect(failed.find('svg[role="img"]').attributes()).toMatchObject({
      'aria-label': 'Lv1 等级印章',
      'data-locked': 'true',
    })
    overview.mockResolvedValueOnce({ success: true, data: sampleOverview({ onboarded: true }) })
    await failed.find('button').trigger('click')
    await flushPromises()
    expect(overview).toHaveBeenCalledTimes(2)
    expect(wrapper.find('[data-testid="growth-hero"]').exists()).toBe(true)
  })

  it('keeps the last figures with a notice when a refresh fails, and the retry asks again', async () => {
    overview.mockResolvedValueOnce({ success: true, data: sampleOverview() })
    const wrapper = await page()
    expect(wrapper.find('[data-testid="growth-hero"]').text()).toContain('Lv2 · 守时人')
    overview.mockRejectedValueOnce(new Error('offline'))
    await useGrowthStore().fetchOverview(true)
    await flushPromises()
    expect(wrapper.text()).toContain('暂时无法更新成就，以下保留上次加载的结果。请点击重试。')
    expect(wrapper.find('[data-testid="growth-hero"]').exists()).toBe(true)
    overview.mockResolvedValueOnce({ success: true, data: sampleOverview({ totalExp: 160 }) })
    await wrapper.find('.achievement-stale button').trigger('click')
    await flushPromises()
    expect(wrapper.text()).not.toContain('暂时无法更新成就')
    expect(wrapper.find('[data-testid="growth-hero"]').text()).toContain('160 / 120')
  })

  it('shows the gates, the streak, the tier and the seals the overview holds', async () => {
    overview.mockResolvedValue({
      success: true,
      data: sampleOverview({ totalExp: 12345, importedDays: 2, beatPercent: 40, onboarded: true }),
    })
    const wrapper = await page()
    const text = wrapper.text()
    expect(text).toContain('12,345 / 120')
    expect(text).toContain('距 节律师 还差 1 天')
    expect(text).toContain('🔥 3')
    expect(text).toContain('你超过了 40% 的活跃用户')
    expect(text).toContain('距「进阶」还差 4 分')
    expect(text).toContain('累计打卡中有 2 天来自历史补录')
    expect(text).toContain('已解锁 2 / 8')
    const unlocked = wrapper.findAll('.seal-wall-item').map((item) => item.attributes('data-unlocked'))
    expect(unlocked).toEqual(['true', 'true', 'false', 'false', 'false', 'false', 'false', 'false'])
    // Already onboarded: opening the page switches nothing.
    expect(toggle).not.toHaveBeenCalled()
  })

  it('draws its parts in reading order: score and tier, road, pool, seal wall', async () => {
    overview.mockResolvedValue({ success: true, data: sampleOverview({ onboarded: true }) })
    const wrapper = await page()
    expect(wrapper.findAll('h2').map((heading) => heading.text())).toEqual([
      '总分与段位',
      '等级之路',
      '今日经验池',
      '印章墙',
    ])
  })

  it('names the stars beyond the top level for a screen reader', async () => {
    overview.mockResolvedValue({
      success: true,
      data: sampleOverview({
        level: 8,
        stars: 2,
        onboarded: true,
        next: { daysLeft: 100, days: 1400, isMax: true, nextStarDays: 1400 },
      }),
    })
    const wrapper = await page()
    const stars = wrapper.find('.growth-hero-stars')
    expect(stars.text()).toBe('★★')
    expect(stars.attributes('role')).toBe('img')
    expect(stars.attributes('aria-label')).toBe('2 颗星')
  })

  it('switches growth back on from the off state', async () => {
    overview.mockResolvedValueOnce({ success: true, data: sampleOverview({ enabled: false }) })
    const wrapper = await page()
    overview.mockResolvedValueOnce({ success: true, data: sampleOverview() })
    await wrapper.find('[data-testid="growth-off"] button').trigger('click')
    await flushPromises()
    expect(toggle).toHaveBeenCalledWith(true)
    expect(wrapper.find('[data-testid="growth-hero"]').exists()).toBe(true)
  })
})
