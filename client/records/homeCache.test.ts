import { IDBFactory } from 'fake-indexeddb'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  createHomeCache,
  HOME_CACHE_DB,
  HOME_CACHE_MAX_AGE_MS,
  HOME_CACHE_MAX_ENTRIES,
  HOME_CACHE_STORE,
  HOME_REVISION_KEY_PREFIX,
  type HomeCache,
} from './homeCache'
import { until } from '@/testing/until'

let factory: IDBFactory
let clock: number
let cache: HomeCache

function makeCache(overrides: Parameters<typeof createHomeCache>[0] = {}) {
  return createHomeCache({ indexedDB: () => factory, now: () => clock, ...overrides })
}

beforeEach(() => {
  factory = new IDBFactory()
  clock = Date.parse('2026-03-01T08:00:00.000Z')
  localStorage.clear()
  cache = makeCache()
})

afterEach(async () => {
  await cache.close()
})

const scope = { userId: 7, timeZone: 'Asia/Shanghai' }

function counter(value: unknown = 'v') {
  const load = vi.fn(async () => value)
  return load
}

async function storedKeys(): Promise<string[]> {
  return new Promise((resolve, reject) => {
    const open = factory.open(HOME_CACHE_DB, 1)
    open.onsuccess = () => {
      const request = open.result.transaction(HOME_CACHE_STORE).objectStore(HOME_CACHE_STORE).getAllKeys()
      request.onsuccess = () => {
        open.result.close()
        resolve(request.result as string[])
      }
      request.onerror = () => reject(request.error)
    }
  })
}

describe('home read cache hits and misses', () => {
  it.each([
    { label: 'a fresh entry is served without a load', advance: 60_000, loads: 1 },
    {
      label: 'an entry just under five minutes old is still a hit',
      advance: HOME_CACHE_MAX_AGE_MS - 1,
      loads: 1,
    },
    { label: 'an entry five minutes old is a miss', advance: HOME_CACHE_MAX_AGE_MS, loads: 2 },
    { label: 'an entry stamped in the future is a miss', advance: -1, loads: 2 },
  ])('$label', async ({ advance, loads }) => {
    const load = counter(['r1'])
    await expect(cache.read(scope, 'records:a:b', load)).resolves.toEqual(['r1'])
    clock += advance
    await expect(cache.read(scope, 'records:a:b', load)).resolves.toEqual(['r1'])
    expect(load).toHaveBeenCalledTimes(loads)
  })

  it.each([
    { label: 'another label', other: { scope, label: 'statistics:all' } },
    { label: 'another user', other: { scope: { ...scope, userId: 8 }, label: 'records:a:b' } },
    {
      label: 'another time zone',
      other: { scope: { ...scope, timeZone: 'Europe/Berlin' }, label: 'records:a:b' },
    },
  ])('$label misses an entry stored for the first', async ({ other }) => {
    await cache.read(scope, 'records:a:b', counter('first'))
    const load = counter('second')
    await expect(cache.read(other.scope, other.label, load)).resolves.toBe('second')
    expect(load).toHaveBeenCalledTimes(1)
  })

  it('survives a reload of the page: a new cache object reads what the old one wrote', async () => {
    await cache.read(scope, 'records:a:b', counter('kept'))
    await cache.close()
    cache = makeCache()
    const load = counter('fresh')
    await expect(cache.read(scope, 'records:a:b', load)).resolves.toBe('kept')
    expect(load).not.toHaveBeenCalled()
  })

  it('without a user id every read goes to the load and nothing is stored', async () => {
    const load = counter('x')
    await cache.read({ userId: null, timeZone: 'UTC' }, 'records:a:b', load)
    await cache.read({ userId: null, timeZone: 'UTC' }, 'records:a:b', load)
    expect(load).toHaveBeenCalledTimes(2)
  })

  it('calls with the same key share one running lookup', async () => {
    let release!: (v: string) => void
    const load = vi.fn(() => new Promise<string>((resolve) => (release = resolve)))
    const a = cache.read(scope, 'records:a:b', load)
    const b = cache.read(scope, 'records:a:b', load)
    await until(() => expect(load).toHaveBeenCalled())
    release('shared')
    await expect(Promise.all([a, b])).resolves.toEqual(['shared', 'shared'])
    expect(load).toHaveBeenCalledTimes(1)
  })

  it('keeps only the 24 newest entries', async () => {
    for (let i = 0; i < HOME_CACHE_MAX_ENTRIES + 3; i += 1) {
      clock += 1000
      await cache.read(scope, `records:${i}`, counter(i))
    }
    await cache.close()
    const keys = await storedKeys()
    expect(keys).toHaveLength(HOME_CACHE_MAX_ENTRIES)
    const labels = keys.map((k) => JSON.parse(k)[2])
    expect(labels).not.toContain('records:0')
    expect(labels).toContain(`records:${HOME_CACHE_MAX_ENTRIES + 2}`)
  })
})

describe('home read cache revision invalidation', () => {
  it('a renewed revision makes every older entry of that user unreachable', async () => {
    await cache.read(scope, 'records:a:b', counter('old'))
    await cache.read(scope, 'statistics:all', counter('old-stats'))
    cache.renewRevision(7)
    const records = counter('new')
    const stats = counter('new-stats')
    await expect(cache.read(scope, 'records:a:b', records)).resolves.toBe('new')
    await expect(cache.read(scope, 'statistics:all', stats)).resolves.toBe('new-stats')
    expect(records).toHaveBeenCalledTimes(1)
    expect(stats).toHaveBeenCalledTimes(1)
  })

  it("renewing one user's revision leaves another user's entries reachable", async () => {
    const other = { ...scope, userId: 9 }
    await cache.read(other, 'records:a:b', counter('nine'))
    cache.renewRevision(7)
    const load = counter('again')
    await expect(cache.read(other, 'records:a:b', load)).resolves.toBe('nine')
    expect(load).not.toHaveBeenCalled()
  })

  it('a load during which the revision changed is returned but not stored', async () => {
    const load = vi.fn(async () => {
      cache.renewRevision(7)
      return 'raced'
    })
    await expect(cache.read(scope, 'records:a:b', load)).resolves.toBe('raced')
    const next = counter('after')
    await expect(cache.read(scope, 'records:a:b', next)).resolves.toBe('after')
    expect(next).toHaveBeenCalledTimes(1)
  })

  it('the revision lives in local storage under the per-user key, "0" when unset', () => {
    expect(cache.revision(7)).toBe('0')
    const written = cache.renewRevision(7)
    expect(localStorage.getItem(HOME_REVISION_KEY_PREFIX + '7')).toBe(written)
    expect(written).toMatch(/^\d+-0\.\d+/)
  })

  it('another tab renewing the revision in local storage invalidates this tab too', async () => {
    await cache.read(scope, 'records:a:b', counter('old'))
    localStorage.setItem(HOME_REVISION_KEY_PREFIX + '7', 'from-other-tab')
    const load = counter('new')
    await expect(cache.read(scope, 'records:a:b', load)).resolves.toBe('new')
  })

  it('without local storage the revision kept in memory still invalidates', async () => {
    cache = makeCache({ storage: () => undefined })
    await cache.read(scope, 'records:a:b', counter('old'))
    cache.renewRevision(7)
    const load = counter('new')
    await expect(cache.read(scope, 'records:a:b', load)).resolves.toBe('new')
  })
})

describe('home read cache failures fall back to the load', () => {
  it('with no object database at all', async () => {
    cache = createHomeCache({ indexedDB: () => undefined, now: () => clock })
    const load = counter('direct')
    await cache.read(scope, 'records:a:b', load)
    await cache.read(scope, 'records:a:b', load)
    expect(load).toHaveBeenCalledTimes(2)
  })

  it('when opening the database takes longer than 300 ms', async () => {
    vi.useFakeTimers()
    try {
      const hanging = { open: () => ({}) as IDBOpenDBRequest } as unknown as IDBFactory
      cache = createHomeCache({ indexedDB: () => hanging, now: () => clock })
      const load = counter('direct')
      const result = cache.read(scope, 'records:a:b', load)
      await vi.advanceTimersByTimeAsync(301)
      await vi.advanceTimersByTimeAsync(301)
      await expect(result).resolves.toBe('direct')
    } finally {
      vi.useRealTimers()
    }
  })

  it('when the database refuses to open', async () => {
    const broken = {
      open: () => {
        throw new Error('denied')
      },
    } as unknown as IDBFactory
    cache = createHomeCache({ indexedDB: () => broken, now: () => clock })
    await expect(cache.read(scope, 'records:a:b', counter('direct'))).resolves.toBe('direct')
  })

  it('a failing load is passed on and leaves nothing behind', async () => {
    await expect(
      cache.read(scope, 'records:a:b', () => Promise.reject(new Error('offline'))),
    ).rejects.toThrow('offline')
    const load = counter('ok')
    await expect(cache.read(scope, 'records:a:b', load)).resolves.toBe('ok')
  })
})
