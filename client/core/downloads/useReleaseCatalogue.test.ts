import { afterEach, describe, expect, it, vi } from 'vitest'
import { READ_TIMEOUT_MS, useReleaseCatalogue } from './useReleaseCatalogue'

const WEB = 'https://velmoria.example'
const good = {
  schemaVersion: 1,
  platforms: {
    android: { published: true, version: '2', packages: [{ label: 'APK', url: 'https://x/a.apk' }] },
  },
}

afterEach(() => vi.useRealTimers())

function replying(...replies: (() => Promise<Response>)[]) {
  const calls: RequestInit[] = []
  const fetcher = vi.fn((_url: string | URL | Request, init?: RequestInit) => {
    calls.push(init ?? {})
    return (replies.shift() as () => Promise<Response>)()
  }) as unknown as typeof fetch
  return { calls, make: () => fetcher }
}

describe('reading the release catalogue', () => {
  it('stores a valid catalogue, read without caching or credentials', async () => {
    const { calls, make } = replying(async () => Response.json(good))
    const reader = useReleaseCatalogue(() => WEB, make)
    await reader.load()
    expect(reader.catalogue.value?.android?.version).toBe('2')
    expect(reader.problem.value).toBeNull()
    expect(calls[0]).toMatchObject({ cache: 'no-store', credentials: 'omit' })
  })

  it.each([
    ['a reply that is not OK', async () => new Response('gone', { status: 503 }), 'unavailable'],
    ['a network failure', async () => Promise.reject(new TypeError('offline')), 'unavailable'],
    ['a body that is not JSON', async () => new Response('<html>'), 'format'],
  ])('fails on %s with %s and keeps no catalogue', async (_what, reply, problem) => {
    const reader = useReleaseCatalogue(() => WEB, replying(reply).make)
    await reader.load()
    expect(reader.problem.value).toBe(problem)
    expect(reader.catalogue.value).toBeNull()
    expect(reader.loading.value).toBe(false)
  })

  it('lets only the latest read store its result, and gives up after 10 s', async () => {
    vi.useFakeTimers()
    let firstSignal: AbortSignal | undefined
    const hanging = (init?: RequestInit) =>
      new Promise<Response>((_resolve, reject) => {
        init?.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')))
      })
    const fetcher = vi.fn((_url: unknown, init?: RequestInit) => {
      if (!firstSignal) {
        firstSignal = init?.signal ?? undefined
        return hanging(init)
      }
      return hanging(init)
    }) as unknown as typeof fetch
    const reader = useReleaseCatalogue(
      () => WEB,
      () => fetcher,
    )
    const first = reader.load()
    const second = reader.load()
    expect(firstSignal?.aborted).toBe(true)
    await first
    expect(reader.loading.value).toBe(true)
    await vi.advanceTimersByTimeAsync(READ_TIMEOUT_MS)
    await second
    expect(reader.problem.value).toBe('unavailable')
    expect(reader.loading.value).toBe(false)
  })
})
