/* eslint-disable vue/one-component-per-file -- a page and the router view around it */
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { createMemoryHistory, createRouter, RouterView } from 'vue-router'
import { toast } from '@/core/toast'
import type * as ApiModule from '../api'
import type { WeeklyJournal } from '../types'

const api = vi.hoisted(() => ({
  get: vi.fn(),
  list: vi.fn(),
  facts: vi.fn(),
  aiDraft: vi.fn(),
  save: vi.fn(),
  publish: vi.fn(),
  unlock: vi.fn(),
  remove: vi.fn(),
}))
vi.mock('../api', async (original) => ({ ...(await original<typeof ApiModule>()), weeklyJournalsApi: api }))

const { ReviewRequestError } = await import('../api')
const { useWeeklyJournal } = await import('./useWeeklyJournal')

function journal(weekStart: string, extra: Partial<WeeklyJournal> = {}): WeeklyJournal {
  return {
    weekStart,
    theme: '',
    content: '',
    vows: [],
    score: null,
    aiDraft: '',
    status: 'draft',
    createdAt: null,
    updatedAt: null,
    publishedAt: null,
    factSnapshot: null,
    ...extra,
  }
}

async function mountPanel() {
  let state!: ReturnType<typeof useWeeklyJournal>
  const Panel = defineComponent({
    setup() {
      state = useWeeklyJournal({ confirm: () => true, today: () => '2026-05-10' })
      return () => h('div')
    },
  })
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/diary', component: Panel },
      { path: '/app', component: { render: () => h('p') } },
    ],
  })
  await router.push('/diary')
  const wrapper = mount(defineComponent({ render: () => h(RouterView) }), {
    global: { plugins: [router, createPinia()] },
  })
  await flushPromises()
  return { state: () => state, router, wrapper }
}

describe('the weekly journal panel', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
    vi.setSystemTime(new Date(2026, 4, 10, 20, 30))
    api.get.mockImplementation(async (week: string) => journal(week))
    api.facts.mockResolvedValue(null)
    api.list.mockResolvedValue([])
    api.save.mockImplementation(async (week: string, body: Partial<WeeklyJournal>) =>
      journal(week, { ...body, createdAt: '2026-05-10T12:30:00.000Z' }),
    )
  })
  afterEach(() => {
    vi.useRealTimers()
    vi.clearAllMocks()
    vi.restoreAllMocks()
  })

  it('opens on the week that began on the Monday before a Sunday', async () => {
    const { state } = await mountPanel()
    expect(state().weekStart.value).toBe('2026-05-04')
    expect(api.get).toHaveBeenCalledWith('2026-05-04')
  })

  it('saves typed text quietly after the pause and notes the time', async () => {
    const { state } = await mountPanel()
    state().content.value = '这一周'
    await flushPromises()
    await vi.advanceTimersByTimeAsync(2500)
    expect(api.save).toHaveBeenCalledTimes(1)
    expect(api.save.mock.calls[0][1]).toMatchObject({ content: '这一周', vows: [] })
    expect(state().note.value).toBe('已自动保存 20:30')
  })

  it('a quiet save of a locked week says so and keeps the text', async () => {
    api.save.mockRejectedValue(new ReviewRequestError(409, { code: 'LOCKED', message: 'locked' }))
    const { state } = await mountPanel()
    state().content.value = '改写'
    await flushPromises()
    await vi.advanceTimersByTimeAsync(2500)
    expect(state().note.value).toBe('本周周记已发布并锁定，请先解锁再编辑')
    expect(state().content.value).toBe('改写')
  })

  it('typed text is saved before another week is shown and before the route changes', async () => {
    const { state, router } = await mountPanel()
    state().content.value = '周日晚上写的'
    await flushPromises()
    await state().previousWeek()
    expect(api.save.mock.calls[0][0]).toBe('2026-05-04')
    expect(api.get).toHaveBeenLastCalledWith('2026-04-27')
    state().theme.value = '上一周'
    await flushPromises()
    await router.push('/app')
    await flushPromises()
    expect(api.save.mock.calls[1]).toEqual([
      '2026-04-27',
      expect.objectContaining({ theme: '上一周' }),
      false,
    ])
  })

  it('a week never saved has nothing to delete; the next week is not offered from the current one', async () => {
    const info = vi.spyOn(toast, 'info')
    const { state } = await mountPanel()
    await state().remove('5 月 4 日 — 5 月 10 日')
    expect(info).toHaveBeenCalledWith('这一周还没有内容可删除')
    expect(api.remove).not.toHaveBeenCalled()
    await state().nextWeek()
    expect(state().weekStart.value).toBe('2026-05-04')
  })

  it('the AI draft goes after the reflection with a blank line; no diary shows the service message', async () => {
    const { state } = await mountPanel()
    state().content.value = '我的话  \n'
    api.aiDraft.mockResolvedValueOnce({ draft: '【本周做了什么】' })
    await state().generateAi()
    expect(state().content.value).toBe('我的话\n\n【本周做了什么】')
    const warning = vi.spyOn(toast, 'warning')
    api.aiDraft.mockRejectedValueOnce(
      new ReviewRequestError(400, {
        code: 'INSUFFICIENT_DATA',
        message: '本周还没有日记复盘，无法生成周记总结',
      }),
    )
    await state().generateAi()
    expect(warning).toHaveBeenCalledWith('本周还没有日记复盘，无法生成周记总结')
  })

  it('offers at most ten commitments and always keeps one row', async () => {
    const { state } = await mountPanel()
    for (let i = 0; i < 12; i++) state().addVow()
    expect(state().vows.value).toHaveLength(10)
    for (let i = 0; i < 12; i++) state().removeVow(0)
    expect(state().vows.value).toEqual([''])
  })
})
