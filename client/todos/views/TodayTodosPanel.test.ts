import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import { i18n } from '@/core/i18n'
import { toastQueue } from '@/core/toast'
import { useTodoStore } from '../store'
import type { Todo } from '../types'
import TodayTodosPanel from './TodayTodosPanel.vue'
import { until } from '@/testing/until'

const server = setupServer()
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterAll(() => server.close())

const mounted: VueWrapper[] = []
afterEach(() => {
  for (const wrapper of mounted.splice(0)) wrapper.unmount()
  useTodoStore().$dispose()
  server.resetHandlers()
})

let writes: { id: number; body: Record<string, unknown> }[]

function serve(todos: Todo[]) {
  server.use(
    http.get('*/todos', () => HttpResponse.json({ success: true, data: todos })),
    http.put('*/todos/:id', async ({ params, request }) => {
      const body = (await request.json()) as Record<string, unknown>
      writes.push({ id: Number(params.id), body })
      return HttpResponse.json({ success: true, data: { id: Number(params.id), ...body } })
    }),
    // The "#" completion and tag strip of the panel may ask for tag memory; none is needed here.
    http.get('*/records/tag-memory', () => HttpResponse.json({ success: true, data: { samples: [] } })),
  )
}

async function mountPanel() {
  const wrapper = mount(TodayTodosPanel, { attachTo: document.body, global: { plugins: [i18n] } })
  mounted.push(wrapper)
  await until(() => expect(wrapper.findAll('[data-testid="today-todos-row"]').length).toBeGreaterThan(0))
  return wrapper
}

function pinButton(wrapper: VueWrapper, title: string) {
  const row = wrapper.findAll('[data-testid="today-todos-row"]').find((r) => r.text().includes(title))
  return row?.find('button[aria-label="移到顶部"]')
}

const todo = (id: number, title: string, status: Todo['status'], sortOrder: number): Todo => ({
  id,
  title,
  status,
  sortOrder,
  taskDate: '2026-03-10',
})

beforeEach(() => {
  localStorage.clear()
  toastQueue.splice(0)
  writes = []
  setActivePinia(createPinia())
  const auth = useAuthStore()
  auth.user = { id: 1, email: 'a@example.com', settings: { timezone: 'Asia/Shanghai' } }
  auth.token = 'tok'
})

describe('moving a todo to the top of today', () => {
  it('reorders only its status group, then keeps the manual sort mode', async () => {
    serve([
      todo(1, '写周报', 'pending', 0),
      todo(2, '改方案', 'in-progress', 1),
      todo(3, '读论文', 'pending', 2),
      todo(4, '跑步', 'completed', 3),
    ])
    const wrapper = await mountPanel()
    await pinButton(wrapper, '读论文')!.trigger('click')
    await flushPromises()
    expect(writes.sort((a, b) => Number(a.body.sortOrder) - Number(b.body.sortOrder))).toEqual([
      { id: 3, body: { sortOrder: 0, isPinned: false } },
      { id: 1, body: { sortOrder: 1, isPinned: false } },
    ])
    expect(localStorage.getItem('todo_sort_mode')).toBe('manual')
    expect(toastQueue.map((entry) => entry.message)).toEqual(['已移到当前分组顶部'])
  })

  it('offers the move on the only open todo of the day, but not on a completed one', async () => {
    serve([todo(1, '写周报', 'pending', 0), todo(4, '跑步', 'completed', 1)])
    const wrapper = await mountPanel()
    expect(pinButton(wrapper, '写周报')?.exists()).toBe(true)
    expect(pinButton(wrapper, '跑步')?.exists()).toBe(false)
  })
})
