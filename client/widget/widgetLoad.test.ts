import { describe, expect, it, vi } from 'vitest'
import { loadWidgetDay, WidgetRequestError, widgetIdentity } from './widgetLoad'

type Reply = { status: number; body?: unknown } | Error

function fakeFetch(replies: { todos: Reply; records: Reply }) {
  const calls: Array<{ url: string; headers: Record<string, string>; signal: AbortSignal }> = []
  const impl = vi.fn(async (url: string, init: RequestInit) => {
    calls.push({ url, headers: init.headers as Record<string, string>, signal: init.signal! })
    const reply = url.includes('/todos?') ? replies.todos : replies.records
    if (reply instanceof Error) throw reply
    return new Response(JSON.stringify(reply.body ?? {}), { status: reply.status })
  })
  return { impl: impl as unknown as typeof fetch, calls }
}

const ok = (data: unknown): Reply => ({ status: 200, body: { success: true, data } })
const local = widgetIdentity('tok', 'local')

describe('widget day load', () => {
  it('asks for the day at the local service with the bearer token, both reads at once', async () => {
    const { impl, calls } = fakeFetch({
      todos: ok({ todos: [{ id: 1, title: 'a', status: 'pending' }] }),
      records: ok({
        records: [{ startTime: '2026-05-03T01:00:00.000Z', endTime: '2026-05-03T02:00:00.000Z' }],
      }),
    })
    const day = await loadWidgetDay(local, '2026-05-03', new AbortController().signal, impl)
    expect(calls.map((call) => call.url)).toEqual([
      'http://127.0.0.1:3000/api/todos?taskDate=2026-05-03',
      'http://127.0.0.1:3000/api/records?startDate=2026-05-03&endDate=2026-05-03&limit=100',
    ])
    expect(calls.every((call) => call.headers.Authorization === 'Bearer tok')).toBe(true)
    expect(day.todos).toHaveLength(1)
    expect(day.records).toHaveLength(1)
    expect(day.recordsFailed).toBe(false)
  })

  it('any other environment reads the hosted service', async () => {
    const { impl, calls } = fakeFetch({ todos: ok([]), records: ok([]) })
    await loadWidgetDay(widgetIdentity('tok', null), '2026-05-03', new AbortController().signal, impl)
    expect(calls[0].url).toMatch(/^https:\/\/[^/]+\/api\/todos\?/)
  })

  it.each([
    ['a refused token on the todos', { status: 401 }, ok([]), 401],
    ['a refused token on the records', ok([]), { status: 401 }, 401],
    ['a failed todo read', { status: 500 }, ok([]), 500],
  ])('%s fails the load with its status', async (_name, todos, records, status) => {
    const { impl } = fakeFetch({ todos: todos as Reply, records: records as Reply })
    const failure = await loadWidgetDay(local, '2026-05-03', new AbortController().signal, impl).catch(
      (e) => e,
    )
    expect(failure).toBeInstanceOf(WidgetRequestError)
    expect(failure.status).toBe(status)
  })

  it.each([
    ['a refusal', { status: 200, body: { success: false, message: 'no' } }, 'Todo response failed'],
    ['no list', ok({ count: 3 }), 'Invalid todo response'],
  ])('a todo reply with %s fails', async (_name, todos, message) => {
    const { impl } = fakeFetch({ todos: todos as Reply, records: ok([]) })
    await expect(loadWidgetDay(local, '2026-05-03', new AbortController().signal, impl)).rejects.toThrow(
      message,
    )
  })

  it.each([
    ['a 500', { status: 500 }],
    ['a network failure', new TypeError('Load failed')],
    ['no list', ok({ total: 0 })],
  ])('records failing with %s still give the todos', async (_name, records) => {
    const { impl } = fakeFetch({
      todos: ok([{ id: 1, title: 'a', status: 'pending' }]),
      records: records as Reply,
    })
    const day = await loadWidgetDay(local, '2026-05-03', new AbortController().signal, impl)
    expect(day).toMatchObject({ records: [], recordsFailed: true })
    expect(day.todos).toHaveLength(1)
  })

  it('gives up a read after ten seconds', async () => {
    vi.useFakeTimers()
    try {
      const impl = vi.fn(
        (_url: string, init: RequestInit) =>
          new Promise<Response>((_resolve, reject) =>
            init.signal!.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))),
          ),
      ) as unknown as typeof fetch
      const load = loadWidgetDay(local, '2026-05-03', new AbortController().signal, impl).catch((e) => e)
      await vi.advanceTimersByTimeAsync(9_999)
      expect(vi.getTimerCount()).toBe(2)
      await vi.advanceTimersByTimeAsync(1)
      const failure = await load
      expect(failure).toBeInstanceOf(WidgetRequestError)
      expect(failure.status).toBeUndefined()
    } finally {
      vi.useRealTimers()
    }
  })
})
