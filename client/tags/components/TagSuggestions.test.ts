import { flushPromises, mount } from '@vue/test-utils'
import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import { i18n } from '@/core/i18n'
import { tagMemoryCache } from '../suggestions'
import TagSuggestions from './TagSuggestions.vue'

const server = setupServer()
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => server.resetHandlers())
afterAll(() => server.close())

let pinia: ReturnType<typeof createPinia>

beforeEach(() => {
  tagMemoryCache.clear()
  pinia = createPinia()
  setActivePinia(pinia)
  const auth = useAuthStore()
  auth.user = {
    id: 1,
    email: 'a@example.com',
    settings: { customTags: ['工作', '工作/周报', '学习', '旧'], archivedTags: ['旧'] },
  }
  auth.token = 'tok'
  server.use(
    http.get('*/records/tag-memory', () =>
      HttpResponse.json({
        success: true,
        data: { samples: [{ text: '写周报', tags: ['工作/周报', '旧'], at: 1 }] },
      }),
    ),
  )
})

function mountStrip(props: {
  text: string
  selectedTags?: string[]
  disabled?: boolean
  showSelection?: boolean
  fallbackTags?: string[]
}) {
  return mount(TagSuggestions, { props, global: { plugins: [pinia, i18n] } })
}

describe('tag suggestion strip', () => {
  it('offers what the memory suggests and emits a choice of a library tag', async () => {
    const strip = mountStrip({ text: '写周报' })
    await flushPromises()
    expect(strip.text()).toContain('推荐标签')
    const chips = strip.findAll('button')
    expect(chips.map((chip) => chip.text())).toEqual(['#工作/周报'])
    expect(chips[0].attributes('title')).toBe('你之前给相似内容用过这个标签')
    await chips[0].trigger('click')
    expect(strip.emitted('select')).toEqual([['工作/周报']])
  })

  it('falls back to frequent library tags when nothing fits, without archived or chosen ones', async () => {
    const strip = mountStrip({ text: '散步', selectedTags: ['学习'], fallbackTags: ['旧', '学习', '工作'] })
    await flushPromises()
    expect(strip.text()).toContain('常用标签')
    expect(strip.findAll('button').map((chip) => chip.text())).toEqual(['#工作'])
  })

  it('a disabled strip emits nothing; chosen chips can be removed', async () => {
    const strip = mountStrip({ text: '写周报', disabled: true, showSelection: true, selectedTags: ['学习'] })
    await flushPromises()
    await strip.find('button[title]').trigger('click')
    expect(strip.emitted('select')).toBeUndefined()
    await strip.setProps({ disabled: false })
    await strip.get('button[aria-label="移除标签 学习"]').trigger('click')
    expect(strip.emitted('remove')).toEqual([['学习']])
  })
})
