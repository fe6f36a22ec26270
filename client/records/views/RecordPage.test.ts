import { IDBFactory } from 'fake-indexeddb'
import { flushPromises, mount } from '@vue/test-utils'
import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { useAuthStore } from '@/core/auth/store'
import type { User } from '@/core/auth/types'
import { i18n } from '@/core/i18n'
import type { RecordTodo as Todo } from '../links'
import { createHomeCache } from '../homeCache'
import { setTimeRecordStoreDeps } from '../store'
import { addDaysToDate, todayInZone } from '@/core/time/timeZone'
import type { WireRecord } from '../types'
// Loaded before the page mounts, as the page's route loads them.
import '@/recordLinks'
import RecordPage from './RecordPage.vue'
import { until } from '@/testing/until'

const ZONE = 'Asia/Shanghai'
const owner: User = { id: 1, email: 'a@example.com', settings: { timezone: ZONE, customTags: ['学习'] } }

const server = setupServer()
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => {
  server.resetHandlers()
  document.body.innerHTML = ''
})
afterAll(() => server.close())

function wire(id: number, day: string, time: string): WireRecord {
  const start = new Date(`${day}T${time}:00+08:00`)
  return {
    id,
    userId: 1,
    startTime: start.toISOString(),
    endTime: new Date(start.getTime() + 30 * 60000).toISOString(),
    content: `r${id}`,
    tags: ['学习'],
  }
}

interface PageService {
  dayRecords: WireRecord[]
  dayCounts: () => Response
  todos: Todo[]
}

function serve(service: PageService) {
  server.use(
    http.get('*/records/day-counts', () => service.dayCounts()),
    http.get('*/records', () =>
      HttpResponse.json({
        success: true,
        data: { records: service.dayRecords, pagination: { total: service.dayRecords.length, pages: 1 } },
      }),
    ),
    http.get('*/todos', () => HttpResponse.json({ success: true, data: service.todos })),
    // Whatever else the page's parts read (tag memory, recent tags) answers empty.
    http.get('*', () => HttpResponse.json({ success: false }, { status: 404 })),
  )
}

async function mountPage() {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/:any(.*)*', component: RecordPage }],
  })
  await router.push('/app')
  const wrapper = mount(RecordPage, { attachTo: document.body, global: { plugins: [router, i18n] } })
  await until(() => expect(wrapper.find('[data-testid="canvas-block"]').exists()).toBe(true))
  await flushPromises()
  return wrapper
}

beforeEach(() => {
  localStorage.clear()
  setTimeRecordStoreDeps({ homeCache: createHomeCache({ indexedDB: () => new IDBFactory() }) })
  setActivePinia(createPinia())
  const auth = useAuthStore()
  auth.user = structuredClone(owner)
  auth.token = 'tok-a'
  localStorage.setItem('auth_token', 'tok-a')
})

// Mounting the whole page with its parts takes a while on a busy machine.
describe('record page', { timeout: 30_000 }, () => {
  const today = todayInZone(ZONE)

  it.each([
    ['a failed day-counts read', 1, () => HttpResponse.json({ success: false }, { status: 500 })],
    ['a reply without a streak', 1, () => HttpResponse.json({ success: true, data: { days: {} } })],
    ['the service streak', 6, () => HttpResponse.json({ success: true, data: { streak: 6 } })],
  ])('with %s shows a streak of %i days', async (_name, days, dayCounts) => {
    let asked = false
    const answer = () => {
      asked = true
      return dayCounts()
    }
    serve({ dayRecords: [wire(1, today, '00:10')], dayCounts: answer, todos: [] })
    const wrapper = await mountPage()
    await until(() => expect(asked).toBe(true))
    await until(() => {
      expect(wrapper.get('[data-testid="record-activity"]').text()).toBe(`当天 1 条记录 · 连续 ${days} 天`)
      expect(wrapper.get('[data-testid="summary-streak"]').text()).toBe(`你已经连续记录了 ${days} 天`)
    })
  })

  it('offers a todo created in another window for linking', async () => {
    const service: PageService = {
      dayRecords: [wire(1, today, '00:10')],
      dayCounts: () => HttpResponse.json({ success: true, data: { streak: 1 } }),
      todos: [{ id: 1, title: '读论文', status: 'pending', taskDate: today }],
    }
    serve(service)
    const wrapper = await mountPage()
    const linkable = () =>
      (wrapper.findComponent({ name: 'CaptureBox' }).props('todos') as Todo[]).map((todo) => todo.title)
    expect(linkable()).toEqual(['读论文'])

    service.todos = [
      ...service.todos,
      { id: 2, title: '写周报', status: 'pending', taskDate: addDaysToDate(today, 1) },
    ]
    // Another window of the application announces its write.
    const other = new BroadcastChannel('corvalesse-todos-changed')
    other.postMessage('changed')
    other.close()
    await until(() => expect(linkable()).toEqual(['读论文', '写周报']))
  })
})
