import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import { i18n, setLanguage } from '@/core/i18n'
import { sampleOverview } from '../overview.fixture'
import { validateOverview, type GrowthOverview } from '../overview'
import { useGrowthStore } from '../store'
import LevelCardModal from './LevelCardModal.vue'
import LevelUpModal from './LevelUpModal.vue'

const overview = vi.fn()
vi.mock('../api', () => ({
  growthApi: {
    overview: () => overview(),
    claim: () => Promise.resolve({ success: true }),
    toggle: () => Promise.resolve({ success: true }),
  },
}))

function levelUp(snapshot: Record<string, unknown>, fromLevel = 2, toLevel = 4) {
  return {
    pendingLevelUp: { id: 9, toLevel, fromLevel, toStars: 0, snapshot: { totalExp: 700, ...snapshot } },
  }
}

beforeEach(async () => {
  setActivePinia(createPinia())
  overview.mockReset()
  const auth = useAuthStore()
  auth.token = 'token-a'
  auth.user = { id: 1, email: 'a@example.com', nickname: 'A' } as never
  await setLanguage('zh-CN')
})
afterEach(async () => {
  document.body.innerHTML = ''
  await setLanguage('zh-CN')
})

async function openLevelUp(change: Record<string, unknown>) {
  overview.mockResolvedValue({ success: true, data: sampleOverview(change) })
  const wrapper = mount(LevelUpModal, { attachTo: document.body, global: { plugins: [i18n] } })
  await useGrowthStore().fetchOverview()
  await flushPromises()
  return { wrapper, dialog: () => document.querySelector('[data-testid="growth-level-up"]') }
}

describe('the level-up dialog', () => {
  it('names the new level, the way there, the figures and every level crossed at once', async () => {
    const { dialog } = await openLevelUp(levelUp({ checkinDays: 31, importedDays: 1, crossedLevels: [3, 4] }))
    const text = (dialog()?.textContent ?? '').replace(/\s+/g, ' ')
    for (const part of ['LEVEL UP', 'LV4', '守时人 → 深耕者', '一次跨过 Lv3 · Lv4', '解锁奖励届时公布'])
      expect(text).toContain(part)
    const rows = [...(dialog()?.querySelectorAll('dl div') ?? [])].map((row) =>
      [...row.children].map((cell) => cell.textContent?.replace(/\s+/g, ' ').trim()),
    )
    expect(rows).toEqual([
      ['累计打卡', '31 天 ✓'],
      ['累计经验', '700 ✓'],
      ['其中历史补录', '1 天'],
    ])
    const buttons = [...(dialog()?.querySelectorAll('button') ?? [])].map((b) => b.textContent?.trim())
    expect(buttons).toEqual(['收下这枚印章', '稍后再看'])
    expect(document.activeElement?.textContent?.trim()).toBe('收下这枚印章')
  })

  it('names the stars of a level beyond the top for a screen reader', async () => {
    const { dialog } = await openLevelUp({
      pendingLevelUp: { id: 9, toLevel: 8, fromLevel: 8, toStars: 3, snapshot: { checkinDays: 1400 } },
    })
    const stars = dialog()?.querySelector('.level-up-stars')
    expect(stars?.textContent?.trim()).toBe('★★★')
    expect(stars?.getAttribute('role')).toBe('img')
    expect(stars?.getAttribute('aria-label')).toBe('3 颗星')
  })

  it('greets the first seal as such and leaves out a single crossing and imported days', async () => {
    const { dialog } = await openLevelUp(levelUp({ checkinDays: 0, crossedLevels: [1] }, 0, 1))
    const text = dialog()?.textContent ?? ''
    expect(text).toContain('你的第一枚印章')
    expect(text).not.toContain('→')
    expect(text).not.toContain('一次跨过')
    expect(text).not.toContain('其中历史补录')
  })

  it.each([
    ['en', 1, '1 day', '1 days'],
    ['en', 31, '31 days', '31 day '],
    ['es', 1, '1 día', '1 días'],
    ['es', 31, '31 días', '31 día '],
  ])('in %s writes %i check-in days as "%s"', async (language, days, shown, wrong) => {
    await setLanguage(language, { allAreas: true })
    const { dialog } = await openLevelUp(
      levelUp({ checkinDays: days, importedDays: days, crossedLevels: [3, 4] }),
    )
    const text = `${(dialog()?.textContent ?? '').replace(/\s+/g, ' ')} `
    expect(text).toContain(shown)
    expect(text).not.toContain(wrong)
  })

  it('writes its level caption and crossed levels as the language does', async () => {
    await setLanguage('es', { allAreas: true })
    const { dialog } = await openLevelUp(levelUp({ checkinDays: 31, crossedLevels: [3, 4] }))
    const text = dialog()?.textContent ?? ''
    expect(text).toContain('NV4')
    expect(text).toContain('Nv3 · Nv4')
  })

  it('Escape puts it off like "later"', async () => {
    const { dialog } = await openLevelUp(levelUp({ checkinDays: 31, crossedLevels: [4] }))
    dialog()?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    await flushPromises()
    expect(dialog()).toBeNull()
    await useGrowthStore().fetchOverview(true)
    await flushPromises()
    expect(dialog()).toBeNull()
  })
})

describe('the level card', () => {
  const held = validateOverview(sampleOverview({ checkinDays: 6, totalExp: 119 })) as GrowthOverview

  it.each([
    ['zh-CN', '还差 1'],
    ['en', '1 to go'],
    ['es', 'Falta 1'],
  ])('in %s tells what is still missing with the right count form', async (language, missing) => {
    await setLanguage(language, { allAreas: true })
    mount(LevelCardModal, {
      attachTo: document.body,
      props: { level: 3, overview: held },
      global: { plugins: [i18n] },
    })
    await flushPromises()
    const card = document.querySelector('[data-testid="growth-level-card"]')
    const needs = [...(card?.querySelectorAll('.level-card-needs li .missing') ?? [])].map((e) =>
      e.textContent?.trim(),
    )
    expect(needs).toEqual([missing, missing])
  })
})
