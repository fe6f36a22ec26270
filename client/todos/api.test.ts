import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { batchUpdateSortOrder, createTodoApi, todoEndpoints, todoScheduleApi } from './api'
import {
  announceTodoChange,
  createReloadRunner,
  onTodoChange,
  subscribeTodosChanged,
} from '@/core/api/todoChanges'
import type { Todo } from './types'

const server = setupServer()
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => server.resetHandlers())
afterAll(() => server.close())

beforeEach(() => {
  localStorage.clear()
  localStorage.setItem('auth_token', 'tok')
})

function todo(id: number, extra: Partial<Todo> = {}): Todo {
  return { id, title: `t${id}`, status: 'pending', ...extra }
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0))

describe('list object', () => {
  it('sends only the given list parameters; null asks for the inbox', async () => {
    const seen: string[] = []
    server.use(
      http.get('*/todos', ({ request }) => {
        seen.push(JSON.stringify([...new URL(request.url).searchParams]))
        return HttpResponse.json({ success: true, data: [] })
      }),
    )
    const api = createTodoApi()
    await api.fetchTodos()
    await api.fetchTodos(null)
    await api.fetchTodos('2026-03-02', ['pending', 'in-progress'])
    expect(seen).toEqual([
      '[]',
      '[["taskDate","null"]]',
      '[["taskDate","2026-03-02"],["status","pending,in-progress"]]',
    ])
  })

  it('creates with the title hashtags moved into tags, puts the result first and signals once', async () => {
    let sent: unknown
    server.use(
      http.post('*/todos', async ({ request }) => {
        sent = await request.json()
        return HttpResponse.json({ success: true, data: todo(7, { title: '写方案' }) })
      }),
    )
    const api = createTodoApi()
    api.todos = [todo(1)]
    const listener = vi.fn()
    const unsubscribe = subscribeTodosChanged(listener)
    await api.createTodo({ title: '写方案 #工作 #学习 #工作' })
    unsubscribe()
    expect(sent).toEqual({ title: '写方案', tags: ['工作', '学习'], tag: '工作' })
    expect(api.todos.map((entry) => entry.id)).toEqual([7, 1])
    expect(listener).toHaveBeenCalledTimes(1)
  })

  it.each([
    ['a refusal with a message', HttpResponse.json({ success: false, message: '标题太长' }), '标题太长'],
    ['a refusal without text', HttpResponse.json({ success: false }), '创建待办失败'],
    [
      'a 500 with a message',
      HttpResponse.json({ success: false, message: '服务忙' }, { status: 500 }),
      '服务忙',
    ],
    ['a 500 without a body', new HttpResponse(null, { status: 500 }), '创建待办失败'],
  ])('%s fails the call, sets the error text and signals nothing', async (_case, reply, text) => {
    server.use(http.post('*/todos', () => reply))
    const api = createTodoApi()
    const listener = vi.fn()
    const unsubscribe = subscribeTodosChanged(listener)
    await expect(api.createTodo({ title: 'x' })).rejects.toBeTruthy()
    unsubscribe()
    expect(api.error).toBe(text)
    expect(api.loading).toBe(false)
    expect(listener).not.toHaveBeenCalled()
  })

  it('a silent read leaves loading untouched', async () => {
    let release!: () => void
    const held = new Promise<void>((resolve) => (release = resolve))
    server.use(
      http.get('*/todos', async () => {
        await held
        return HttpResponse.json({ success: true, data: [] })
      }),
    )
    const api = createTodoApi()
    const silent = api.fetchTodos('2026-03-02', undefined, { silent: true })
    const visible = api.fetchTodos('2026-03-02')
    await tick()
    expect(api.loading).toBe(true)
    release()
    await Promise.all([silent, visible])
    expect(api.loading).toBe(false)
  })

  it('a request pinned to an account carries that account token, not the stored one', async () => {
    let authorization: string | null = null
    server.use(
      http.get('*/todos/5', ({ request }) => {
        authorization = request.headers.get('Authorization')
        return HttpResponse.json({ success: true, data: todo(5) })
      }),
    )
    await todoEndpoints.get(5, { token: 'pinned' })
    expect(authorization).toBe('Bearer pinned')
  })
})

describe('manual order batches', () => {
  it('runs batches one after another, signals after a partial failure and passes the first failure on', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const events: string[] = []
    server.use(
      http.put('*/todos/:id', async ({ params, request }) => {
        const body = (await request.json()) as { sortOrder: number; isPinned: boolean }
        events.push(`start ${params.id}`)
        await new Promise((resolve) => setTimeout(resolve, params.id === '1' ? 30 : 1))
        events.push(`end ${params.id}`)
        if (params.id === '2')
          return HttpResponse.json({ success: false, message: '不存在' }, { status: 404 })
        return HttpResponse.json({ success: true, data: todo(Number(params.id), body) })
      }),
    )
    const listener = vi.fn(() => events.push('signal'))
    const unsubscribe = subscribeTodosChanged(listener)
    const first = batchUpdateSortOrder([{ id: 1, sortOrder: 0, isPinned: false }])
    const second = batchUpdateSortOrder([
      { id: 2, sortOrder: 0, isPinned: false },
      { id: 3, sortOrder: 1, isPinned: false },
    ])
    await first
    await expect(second).rejects.toMatchObject({ response: { status: 404 } })
    unsubscribe()
    expect(events.slice(0, 3)).toEqual(['start 1', 'end 1', 'signal'])
    expect(events.at(-1)).toBe('signal')
    expect(listener).toHaveBeenCalledTimes(2)
  })
})

describe('schedule blocks', () => {
  it.each([
    ['not a list', HttpResponse.json({ success: true, data: { blocks: [] } })],
    ['a refusal', HttpResponse.json({ success: false, message: 'x' })],
  ])('a list reply that is %s fails with the fixed text', async (_case, reply) => {
    server.use(http.get('*/todos/schedule-blocks', () => reply))
    await expect(todoScheduleApi.listBlocks()).rejects.toThrow('无法读取时间段')
  })

  it('removing the primary span addresses the block "primary"', async () => {
    let path = ''
    server.use(
      http.delete('*/todos/:id/schedule-blocks/:block', ({ request }) => {
        path = new URL(request.url).pathname
        return HttpResponse.json({ success: true })
      }),
    )
    await todoScheduleApi.removeBlock(4, 'primary')
    expect(path).toMatch(/\/todos\/4\/schedule-blocks\/primary$/)
  })
})

describe('page-local change signal', () => {
  it('reloads each view of that user once on the next turn, and once more for changes during a reload', async () => {
    let release!: () => void
    let runs = 0
    const reload = vi.fn(async () => {
      runs += 1
      if (runs === 1) await new Promise<void>((resolve) => (release = resolve))
    })
    const other = vi.fn()
    const stop = onTodoChange(1, reload)
    const stopOther = onTodoChange(2, other)

    announceTodoChange(1)
    announceTodoChange(1)
    expect(reload).not.toHaveBeenCalled()
    await tick()
    expect(reload).toHaveBeenCalledTimes(1)

    announceTodoChange(1)
    announceTodoChange(1)
    release()
    await tick()
    await tick()
    expect(reload).toHaveBeenCalledTimes(2)
    expect(other).not.toHaveBeenCalled()
    stop()
    stopOther()
    announceTodoChange(1)
    await tick()
    expect(reload).toHaveBeenCalledTimes(2)
  })

  it('a failing reload does not stop later ones', async () => {
    const reload = vi.fn().mockRejectedValueOnce(new Error('offline')).mockResolvedValue(undefined)
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const runner = createReloadRunner(reload)
    runner.request()
    await tick()
    await tick()
    runner.request()
    await tick()
    expect(reload).toHaveBeenCalledTimes(2)
  })
})

describe('turning repetition off', () => {
  it('stops the series on the viewed day, then sends the other fields without the repetition ones', async () => {
    const calls: [string, unknown][] = []
    server.use(
      http.put('*/todos/:id/end-recurrence', async ({ request }) => {
        calls.push(['end', await request.json()])
        return HttpResponse.json({ success: true, data: todo(3, { isRecurring: false }) })
      }),
      http.put('*/todos/:id', async ({ request }) => {
        calls.push(['update', await request.json()])
        return HttpResponse.json({ success: true, data: todo(3) })
      }),
    )
    const api = createTodoApi()
    await api.stopRepetitionAndUpdate(3, '2026-03-04', {
      isRecurring: false,
      repeatDays: [],
      repeatType: null,
      repeatEndDate: null,
      title: '新标题',
      status: 'completed',
    })
    expect(calls).toEqual([
      ['end', { endDate: '2026-03-04' }],
      ['update', { title: '新标题', status: 'completed', viewDate: '2026-03-04' }],
    ])
  })
})
