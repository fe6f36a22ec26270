import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import type { User } from '@/core/auth/types'
import { ALL_TODOS_MAX_AGE_MS, setTodoStoreDeps, useTodoStore } from './store'
import type { Todo } from './types'
import { replyGate } from '@/testing/replyGate'
import { UNTIL_TIMEOUT_MS } from '@/testing/until'

const server = setupServer()
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => server.resetHandlers())
afterAll(() => server.close())

const userA: User = { id: 1, email: 'a@example.com', settings: { timezone: 'Asia/Shanghai' } }
const userB: User = { id: 2, email: 'b@example.com', settings: { timezone: 'Asia/Shanghai' } }
const DAY = '2026-03-02'

function todo(id: number, title: string, extra: Partial<Todo> = {}): Todo {
  return { id, title, status: 'pending', taskDate: DAY, ...extra }
}

function signIn(user: User, token: string) {
  const auth = useAuthStore()
  auth.user = user
  auth.token = token
  localStorage.setItem('auth_token', token)
  return auth
}

const hold = replyGate

async function until(check: () => boolean, timeoutMs = UNTIL_TIMEOUT_MS): Promise<void> {
  const start = Date.now()
  while (!check()) {
    if (Date.now() - start > timeoutMs) throw new Error('condition not reached')
    await new Promise((resolve) => setTimeout(resolve, 5))
  }
}

// Stores of earlier tests must not go on reloading (and moving the active store set) in later ones.
const opened: { $dispose: () => void }[] = []
function openStore() {
  const store = useTodoStore()
  opened.push(store)
  return store
}

beforeEach(() => {
  localStorage.clear()
  setTodoStoreDeps({})
  setActivePinia(createPinia())
})
afterEach(() => {
  for (const store of opened.splice(0)) store.$dispose()
})

describe('the viewed day', () => {
  it('lists pinned todos first and the rest by manual order, as the service sent ties', async () => {
    server.use(
      http.get('*/todos', () =>
        HttpResponse.json({
          success: true,
          data: [
            todo(1, 'b', { sortOrder: 2 }),
            todo(2, 'a', { sortOrder: 1 }),
            todo(3, 'pinned', { sortOrder: 5, isPinned: true }),
            todo(4, 'done but marked', { sortOrder: 0, isPinned: true, status: 'completed' }),
            todo(5, 'tie', { sortOrder: 1 }),
          ],
        }),
      ),
    )
    signIn(userA, 'tok-a')
    const store = openStore()
    await store.loadDay(DAY)
    expect(store.dayTodos.map((entry) => entry.id)).toEqual([3, 4, 2, 5, 1])
  })

  it('drops a day reply that arrives after the account switched', async () => {
    const gate = hold()
    server.use(
      http.get('*/todos', async ({ request }) => {
        if (request.headers.get('Authorization') === 'Bearer tok-a') {
          await gate.pass()
          return HttpResponse.json({ success: true, data: [todo(1, 'A private')] })
        }
        return HttpResponse.json({ success: true, data: [todo(9, 'B own')] })
      }),
    )
    signIn(userA, 'tok-a')
    const store = openStore()
    const late = store.loadDay(DAY)
    await gate.arrived()

    signIn(userB, 'tok-b')
    expect(store.dayTodos).toEqual([])
    await store.loadDay(DAY)
    gate.open()
    await expect(late).resolves.toBeNull()
    expect(store.dayTodos.map((entry) => entry.title)).toEqual(['B own'])
  })

  it('drops an all-todos reply of the previous account', async () => {
    const gate = hold()
    server.use(
      http.get('*/todos', async () => {
        await gate.pass()
        return HttpResponse.json({ success: true, data: [todo(1, 'A private')] })
      }),
    )
    signIn(userA, 'tok-a')
    const store = openStore()
    const late = store.getAllTodos()
    await gate.arrived()
    signIn(userB, 'tok-b')
    gate.open()
    await expect(late).resolves.toBeNull()
  })
})

describe('the all-todos list kept for 30 seconds', () => {
  let clock = 1_000_000
  let reads = 0

  beforeEach(() => {
    clock = 1_000_000
    reads = 0
    setTodoStoreDeps({ now: () => clock })
    setActivePinia(createPinia())
    server.use(
      http.get('*/todos', ({ request }) => {
        const url = new URL(request.url)
        if (!url.searchParams.has('taskDate')) reads += 1
        return HttpResponse.json({ success: true, data: [todo(reads, `read ${reads}`)] })
      }),
      http.post('*/todos', () => HttpResponse.json({ success: true, data: todo(50, 'new') })),
    )
    signIn(userA, 'tok-a')
  })

  it.each([
    {
      read: 'a second read 29.999 s later is served from memory',
      later: ALL_TODOS_MAX_AGE_MS - 1,
      expected: 1,
    },
    { read: 'a second read 30 s later asks the service again', later: ALL_TODOS_MAX_AGE_MS, expected: 2 },
  ])('$read', async ({ later, expected }) => {
    const store = openStore()
    await store.getAllTodos()
    clock += later
    await store.getAllTodos()
    expect(reads).toBe(expected)
  })

  it('a forced read always asks the service', async () => {
    const store = openStore()
    await store.getAllTodos()
    await store.getAllTodos({ force: true })
    expect(reads).toBe(2)
  })

  it('a write empties it, so the next read asks again', async () => {
    const store = openStore()
    await store.getAllTodos()
    await store.addTodo('x', DAY)
    const list = await store.getAllTodos()
    expect(reads).toBe(2)
    expect(list?.[0].title).toBe('read 2')
  })

  it('a read overtaken by a write is not kept; a forced one fails', async () => {
    const gate = hold()
    server.use(
      http.get('*/todos', async () => {
        reads += 1
        await gate.pass()
        return HttpResponse.json({ success: true, data: [todo(1, 'stale')] })
      }),
    )
    const store = openStore()
    const plain = store.getAllTodos()
    const forced = store.getAllTodos({ force: true })
    await gate.arrived(2)
    store.invalidateAllTodos()
    gate.open()
    await expect(plain).resolves.toBeNull()
    await expect(forced).rejects.toThrow('待办已变化，请重新读取')
    server.use(http.get('*/todos', () => HttpResponse.json({ success: true, data: [todo(2, 'fresh')] })))
    await expect(store.getAllTodos()).resolves.toEqual([todo(2, 'fresh')])
  })
})

describe('changes seen by other windows', () => {
  it('a todo created in one window reaches the store of a second window through the broadcast', async () => {
    const created: Todo[] = []
    server.use(
      http.get('*/todos', () => HttpResponse.json({ success: true, data: [...created] })),
      http.post('*/todos', async ({ request }) => {
        const body = (await request.json()) as Todo
        const entry = todo(created.length + 1, body.title, { tags: body.tags, tag: body.tag })
        created.push(entry)
        return HttpResponse.json({ success: true, data: entry })
      }),
    )

    // Each window has its own module instances and its own stores, as two pages would.
    async function openWindow() {
      vi.resetModules()
      const { createPinia: newPinia } = await import('pinia')
      const authModule = await import('@/core/auth/store')
      const storeModule = await import('./store')
      const pinia = newPinia()
      const auth = authModule.useAuthStore(pinia)
      auth.user = userA
      auth.token = 'tok-a'
      return storeModule.useTodoStore(pinia)
    }
    localStorage.setItem('auth_token', 'tok-a')
    const first = await openWindow()
    const second = await openWindow()
    await first.loadDay(DAY)
    await second.loadDay(DAY)
    expect(second.dayTodos).toEqual([])

    await first.addTodo('写方案 #工作', DAY)
    await until(() => second.dayTodos.length === 1)
    expect(second.dayTodos[0]).toMatchObject({ title: '写方案', tags: ['工作'] })
    first.$dispose()
    second.$dispose()
  })
})
