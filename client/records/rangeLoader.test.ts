// @vitest-environment node
import { describe, expect, it } from 'vitest'
import {
  ConcurrencyGate,
  createRangeLoader,
  RANGE_BAD_PAGING_MESSAGE,
  RANGE_INCOMPLETE_MESSAGE,
  RANGE_STALE_MESSAGE,
  type RangePageReply,
  type RangePageRequest,
} from './rangeLoader'

interface Deferred {
  request: RangePageRequest
  resolve: (reply: RangePageReply) => void
  reject: (error: unknown) => void
}

/** A page source whose replies the test releases by hand, recording how many were in flight. */
function manualPages() {
  const pending: Deferred[] = []
  const seen: RangePageRequest[] = []
  let inFlight = 0
  let maxInFlight = 0
  const fetchPage = (request: RangePageRequest) =>
    new Promise<RangePageReply>((resolve, reject) => {
      seen.push(request)
      inFlight += 1
      maxInFlight = Math.max(maxInFlight, inFlight)
      const done = () => (inFlight -= 1)
      pending.push({
        request,
        resolve: (r) => {
          done()
          resolve(r)
        },
        reject: (e) => {
          done()
          reject(e)
        },
      })
    })
  return { fetchPage, pending, seen, maxInFlight: () => maxInFlight }
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0))

function page(ids: number[], pages?: unknown): RangePageReply {
  return {
    success: true,
    data: {
      records: ids.map((id) => ({ id, startTime: '2026-01-01T00:00:00.000Z' })),
      pagination: pages === undefined ? undefined : { pages, total: 0 },
    },
  }
}

/** Answers every page from a table; `pages` total pages of one record each. */
function tablePages(pages: number) {
  const seen: RangePageRequest[] = []
  let inFlight = 0
  let maxInFlight = 0
  const fetchPage = async (request: RangePageRequest) => {
    seen.push(request)
    inFlight += 1
    maxInFlight = Math.max(maxInFlight, inFlight)
    await tick()
    inFlight -= 1
    return page([request.page], pages)
  }
  return { fetchPage, seen, maxInFlight: () => maxInFlight }
}

describe('range loader paging', () => {
  it.each([
    { pages: 0, expected: [1] },
    { pages: 1, expected: [1] },
    { pages: 5, expected: [1, 2, 3, 4, 5] },
    { pages: 11, expected: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11] },
  ])('with $pages pages the records come back in page order', async ({ pages, expected }) => {
    const source = tablePages(pages)
    const loader = createRangeLoader({ fetchPage: source.fetchPage, contextKey: () => 'k' })
    const result = await loader.load('a', 'b')
    expect(result.map((r) => r.id)).toEqual(expected)
    expect(source.maxInFlight()).toBeLessThanOrEqual(4)
  })

  it.each([
    { pages: 2.5, message: RANGE_BAD_PAGING_MESSAGE },
    { pages: -1, message: RANGE_BAD_PAGING_MESSAGE },
    { pages: '3', message: RANGE_BAD_PAGING_MESSAGE },
  ])('pagination pages $pages fails the load', async ({ pages, message }) => {
    const loader = createRangeLoader({
      fetchPage: async () => page([1], pages),
      contextKey: () => 'k',
    })
    await expect(loader.load('a', 'b')).rejects.toThrow(message)
  })

  it.each([
    { reply: { success: false, error: '服务忙' }, message: '服务忙' },
    { reply: { success: false, message: '暂停服务' }, message: '暂停服务' },
    { reply: { success: true, data: { records: null } }, message: RANGE_INCOMPLETE_MESSAGE },
    { reply: { success: true }, message: RANGE_INCOMPLETE_MESSAGE },
  ])('an incomplete page fails the load with "$message"', async ({ reply, message }) => {
    const loader = createRangeLoader({
      fetchPage: async () => reply as RangePageReply,
      contextKey: () => 'k',
    })
    await expect(loader.load('a', 'b')).rejects.toThrow(message)
  })

  it('a first page of 500 refused with 400 is asked again with 100, and later pages keep 100', async () => {
    const seen: RangePageRequest[] = []
    const loader = createRangeLoader({
      contextKey: () => 'k',
      fetchPage: async (request) => {
        seen.push(request)
        if (request.limit === 500) throw Object.assign(new Error('bad'), { response: { status: 400 } })
        return page([request.page], 3)
      },
    })
    await loader.load('a', 'b')
    expect(seen.map((r) => [r.page, r.limit])).toEqual([
      [1, 500],
      [1, 100],
      [2, 100],
      [3, 100],
    ])
  })

  it('a first page failing with another status is not retried', async () => {
    let calls = 0
    const loader = createRangeLoader({
      contextKey: () => 'k',
      fetchPage: async () => {
        calls += 1
        throw Object.assign(new Error('boom'), { response: { status: 500 } })
      },
    })
    await expect(loader.load('a', 'b')).rejects.toThrow('boom')
    expect(calls).toBe(1)
  })
})

describe('range loader concurrency', () => {
  it('runs at most four page requests at once across simultaneous loads', async () => {
    const source = manualPages()
    const loader = createRangeLoader({ fetchPage: source.fetchPage, contextKey: () => 'k' })
    const loads = ['r1', 'r2', 'r3', 'r4', 'r5', 'r6'].map((r) => loader.load(r, r))
    await tick()
    expect(source.pending).toHaveLength(4)
    // Releasing one lets exactly the next waiting request start, in arrival order.
    source.pending.shift()!.resolve(page([1], 1))
    await tick()
    expect(source.seen.map((r) => r.startDate)).toEqual(['r1', 'r2', 'r3', 'r4', 'r5'])
    while (source.pending.length) {
      source.pending.shift()!.resolve(page([1], 1))
      await tick()
    }
    await Promise.all(loads)
    expect(source.maxInFlight()).toBe(4)
  })

  it('asks for pages after the first in groups of four, one group after the other', async () => {
    const source = manualPages()
    const loader = createRangeLoader({ fetchPage: source.fetchPage, contextKey: () => 'k' })
    const load = loader.load('a', 'b')
    await tick()
    source.pending.shift()!.resolve(page([1], 7))
    await tick()
    expect(source.pending.map((d) => d.request.page)).toEqual([2, 3, 4, 5])
    for (const d of source.pending.splice(0)) d.resolve(page([d.request.page], 7))
    await tick()
    expect(source.pending.map((d) => d.request.page)).toEqual([6, 7])
    for (const d of source.pending.splice(0)) d.resolve(page([d.request.page], 7))
    expect((await load).map((r) => r.id)).toEqual([1, 2, 3, 4, 5, 6, 7])
  })

  it('two identical loads in one context share one run; a new context starts its own', async () => {
    const source = tablePages(1)
    let key = 'k1'
    const loader = createRangeLoader({ fetchPage: source.fetchPage, contextKey: () => key })
    const [a, b] = await Promise.all([loader.load('s', 'e'), loader.load('s', 'e')])
    expect(a).toBe(b)
    expect(source.seen).toHaveLength(1)
    key = 'k2'
    await loader.load('s', 'e')
    expect(source.seen).toHaveLength(2)
  })

  it('a context change during a load fails it as stale instead of returning old records', async () => {
    const source = manualPages()
    let key = 'account-a'
    const loader = createRangeLoader({ fetchPage: source.fetchPage, contextKey: () => key })
    const load = loader.load('a', 'b')
    await tick()
    key = 'account-b'
    source.pending.shift()!.resolve(page([1], 1))
    await expect(load).rejects.toMatchObject({ message: RANGE_STALE_MESSAGE, reason: 'stale' })
  })

  it('a page request queued before a context change is never sent', async () => {
    const source = manualPages()
    let key = 'account-a'
    const loader = createRangeLoader({ fetchPage: source.fetchPage, contextKey: () => key })
    const loads = ['1', '2', '3', '4', '5'].map((r) => loader.load(r, r).catch((e: Error) => e.message))
    await tick()
    key = 'account-b'
    for (const d of source.pending.splice(0)) d.resolve(page([1], 1))
    const results = await Promise.all(loads)
    expect(source.seen).toHaveLength(4)
    expect(results).toEqual(new Array(5).fill(RANGE_STALE_MESSAGE))
  })
})

describe('concurrency gate', () => {
  it('frees its slot when a task fails', async () => {
    const gate = new ConcurrencyGate(1)
    await expect(gate.run(() => Promise.reject(new Error('x')))).rejects.toThrow('x')
    await expect(gate.run(async () => 7)).resolves.toBe(7)
    expect(gate.active).toBe(0)
  })
})
