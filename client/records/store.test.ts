import { IDBFactory } from 'fake-indexeddb'
import { http, HttpResponse, type DefaultBodyType, type StrictRequest } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import type { User } from '@/core/auth/types'
import { createHomeCache } from './homeCache'
import { RECORD_SESSION_CHANGED, setTimeRecordStoreDeps, useTimeRecordStore } from './store'
import type { WireRecord } from './types'
import { replyGate } from '@/testing/replyGate'

const server = setupServer()
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => server.resetHandlers())
afterAll(() => server.close())

const LOCAL_BASE = 'http://127.0.0.1:3000/api'
const userA: User = { id: 1, email: 'a@example.com', settings: { timezone: 'Asia/Shanghai' } }
const userB: User = { id: 2, email: 'b@example.com', settings: { timezone: 'Asia/Shanghai' } }

function wire(id: number, startTime: string, userId = 1): WireRecord {
  const end = new Date(Date.parse(startTime) + 30 * 60000).toISOString()
  return { id, userId, startTime, endTime: end, content: `r${id}`, tags: ['工作'] }
}

function listReply(records: WireRecord[], pages = 1) {
  return HttpResponse.json({ success: true, data: { records, pagination: { total: records.length, pages } } })
}

const hold = replyGate

function signIn(user: User, token: string) {
  const auth = useAuthStore()
  auth.user = user
  auth.token = token
  localStorage.setItem('auth_token', token)
  return auth
}

beforeEach(() => {
  localStorage.clear()
  sessionStorage.clear()
  setTimeRecordStoreDeps({ homeCache: createHomeCache({ indexedDB: () => new IDBFactory() }) })
  setActivePinia(createPinia())
})

describe('home read cache in front of range loads', () => {
  it('serves a repeated range from the cache, and asks again after a save renews the revision', async () => {
    let listCalls = 0
    server.use(
      http.get('*/records', () => {
        listCalls += 1
        return listReply([wire(1, '2026-03-02T01:00:00.000Z')])
      }),
      http.post('*/records/batch', () =>
        HttpResponse.json({ success: true, data: { records: [wire(2, '2026-03-02T03:00:00.000Z')] } }),
      ),
    )
    signIn(userA, 'tok-a')
    const store = useTimeRecordStore()
    const range = ['2026-03-02T00:00:00.000Z', '2026-03-02T23:59:59.999Z'] as const
    await store.loadRecordsInRange(...range)
    await store.loadRecordsInRange(...range)
    expect(listCalls).toBe(1)

    const revision = store.dataRevision
    await store.saveRecords([
      { start_time: '2026-03-02T03:00:00.000Z', end_time: '2026-03-02T03:30:00.000Z', content: 'x' },
    ])
    expect(store.dataRevision).toBe(revision + 1)
    await store.loadRecordsInRange(...range)
    expect(listCalls).toBe(2)
  })

  it('bypassing the cache always asks the service', async () => {
    let listCalls = 0
    server.use(
      http.get('*/records', () => {
        listCalls += 1
        return listReply([])
      }),
    )
    signIn(userA, 'tok-a')
    const store = useTimeRecordStore()
    await store.loadRecordsInRange('2026-03-01', '2026-03-01', true)
    await store.loadRecordsInRange('2026-03-01', '2026-03-01', true)
    expect(listCalls).toBe(2)
  })
})

describe('late replies after an account switch', () => {
  it('a year load answered after switching account leaves the new account untouched', async () => {
    const gate = hold()
    server.use(
      http.get('*/records', async () => {
        await gate.pass()
        return listReply([wire(1, '2026-05-01T02:00:00.000Z')])
      }),
    )
    const auth = signIn(userA, 'tok-a')
    const store = useTimeRecordStore()
    const load = store.fetchRecordsByDateRange('2026-01-01', '2026-12-31', 2026)
    await gate.arrived()
    auth.user = userB
    auth.token = 'tok-b'
    gate.open()
    await expect(load).resolves.toBeNull()
    expect(store.records).toEqual([])
    expect(store.hasYearRecords(2026)).toBe(false)
    expect(store.error).toBeNull()
  })

  it('switching account clears the working copy at once', async () => {
    server.use(http.get('*/records', () => listReply([wire(1, '2026-05-01T02:00:00.000Z')])))
    const auth = signIn(userA, 'tok-a')
    const store = useTimeRecordStore()
    await store.fetchRecordsByDateRange('2026-01-01', '2026-12-31', 2026)
    expect(store.records).toHaveLength(1)
    auth.token = 'tok-a2'
    expect(store.records).toEqual([])
    expect(store.totalCount).toBe(0)
    expect(store.hasYearRecords(2026)).toBe(false)
  })

  it('a batch saved while the account switched is returned but never enters the new store', async () => {
    const gate = hold()
    server.use(
      http.post('*/records/batch', async () => {
        await gate.pass()
        return HttpResponse.json({ success: true, data: { records: [wire(9, '2026-05-01T02:00:00.000Z')] } })
      }),
    )
    const auth = signIn(userA, 'tok-a')
    const store = useTimeRecordStore()
    const save = store.saveRecords([
      { start_time: '2026-05-01T02:00:00.000Z', end_time: '2026-05-01T02:30:00.000Z', content: 'x' },
    ])
    await gate.arrived()
    auth.user = userB
    auth.token = 'tok-b'
    gate.open()
    const saved = await save
    expect(saved.map((r) => r.id)).toEqual([9])
    expect(store.records).toEqual([])
    expect(store.totalCount).toBe(0)
  })

  it('a focus record acknowledged for the old account is not shown after a switch', async () => {
    server.use(
      http.post('*/records', () =>
        HttpResponse.json({ success: true, data: { record: wire(5, '2026-05-01T02:00:00.000Z') } }),
      ),
    )
    const auth = signIn(userA, 'tok-a')
    const store = useTimeRecordStore()
    await store.saveFocusRecord({
      startTime: '2026-05-01T02:00:00.000Z',
      endTime: '2026-05-01T02:30:00.000Z',
      content: 'focus',
      tags: [],
      hierarchicalTags: [],
      images: [],
      rating: 0,
      importSource: 'focus_timer',
    })
    expect(store.currentAcknowledgedFocus?.id).toBe(5)
    expect(store.records[0].id).toBe(5)
    auth.token = 'tok-other'
    expect(store.currentAcknowledgedFocus).toBeNull()
  })
})

describe('batch save pins its account', () => {
  it('posts with the token and base address captured when the save began', async () => {
    const seen: { url: string; authorization: string | null }[] = []
    const capture = ({ request }: { request: StrictRequest<DefaultBodyType> }) => {
      seen.push({ url: request.url, authorization: request.headers.get('Authorization') })
      return HttpResponse.json({ success: true, data: [wire(3, '2026-05-01T02:00:00.000Z')] })
    }
    server.use(http.post('*/records/batch', capture))
    signIn(userA, 'tok-a')
    // The stored token belongs to someone else (another tab signed in); the store's own session wins.
    localStorage.setItem('auth_token', 'tok-from-another-tab')
    localStorage.setItem('api_environment', 'local')
    const store = useTimeRecordStore()
    const saved = await store.saveRecords([
      { start_time: '2026-05-01T02:00:00.000Z', end_time: '2026-05-01T02:30:00.000Z', content: 'x' },
    ])
    expect(saved[0].id).toBe(3)
    expect(seen).toEqual([{ url: `${LOCAL_BASE}/records/batch`, authorization: 'Bearer tok-a' }])
  })

  it('fails with RECORD_SESSION_CHANGED and sends nothing when the API environment switches during the save', async () => {
    let posts = 0
    server.use(
      http.post('*/records/batch', () => {
        posts += 1
        return HttpResponse.json({ success: true, data: [] })
      }),
      http.post('*/location/reverse-geocode', () =>
        HttpResponse.json({ success: true, data: { city: '上海' } }),
      ),
    )
    signIn({ ...userA, settings: { ...userA.settings, locationCapture: { enabled: true } } }, 'tok-a')
    // The position fix is the await during which the environment changes.
    Object.defineProperty(window, 'isSecureContext', { value: true, configurable: true })
    Object.defineProperty(navigator, 'geolocation', {
      configurable: true,
      value: {
        getCurrentPosition: (ok: PositionCallback) => {
          localStorage.setItem('api_environment', 'local')
          ok({
            coords: { latitude: 31.2, longitude: 121.5, accuracy: 20 },
            timestamp: Date.now(),
          } as GeolocationPosition)
        },
      },
    })
    const store = useTimeRecordStore()
    await expect(
      store.saveRecords([
        { start_time: '2026-05-01T02:00:00.000Z', end_time: '2026-05-01T02:30:00.000Z', content: 'x' },
      ]),
    ).rejects.toMatchObject({ message: '账号已切换，请重新打开记录后保存。', code: RECORD_SESSION_CHANGED })
    expect(posts).toBe(0)
  })

  it('adds the captured place to records that carry no location field, and keeps an explicit null', async () => {
    let bodies: WireRecord[] = []
    server.use(
      http.post('*/records/batch', async ({ request }) => {
        bodies = (await request.json()) as WireRecord[]
        return HttpResponse.json({ success: true, data: { records: [] } })
      }),
      http.post('*/location/reverse-geocode', () =>
        HttpResponse.json({ success: true, data: { city: '上海' } }),
      ),
    )
    signIn({ ...userA, settings: { ...userA.settings, locationCapture: { enabled: true } } }, 'tok-a')
    Object.defineProperty(window, 'isSecureContext', { value: true, configurable: true })
    Object.defineProperty(navigator, 'geolocation', {
      configurable: true,
      value: {
        getCurrentPosition: (ok: PositionCallback) =>
          ok({
            coords: { latitude: 31.23456789, longitude: 121.5, accuracy: 20.4 },
            timestamp: Date.parse('2026-05-01T02:00:00Z'),
          } as GeolocationPosition),
      },
    })
    const store = useTimeRecordStore()
    await store.saveRecords([
      { start_time: '2026-05-01T02:00:00.000Z', end_time: '2026-05-01T02:30:00.000Z', content: 'a' },
      {
        start_time: '2026-05-01T03:00:00.000Z',
        end_time: '2026-05-01T03:30:00.000Z',
        content: 'b',
        capture_location: null,
      },
    ])
    expect(bodies[0].captureLocation).toMatchObject({
      latitude: 31.234568,
      accuracy: 20,
      label: '上海',
      source: 'browser',
    })
    expect(bodies[1].captureLocation).toBeNull()
  })

  it('puts saved records first and re-sorts only the first hundred', async () => {
    const older = Array.from({ length: 120 }, (_, i) =>
      wire(100 + i, new Date(Date.parse('2026-01-01T00:00:00Z') - i * 3600000).toISOString()),
    )
    // An out-of-order record past the hundredth stays where it is.
    older[110] = wire(999, '2026-06-01T00:00:00.000Z')
    server.use(
      http.get('*/records', () => listReply(older)),
      http.post('*/records/batch', () =>
        HttpResponse.json({ success: true, data: { records: [wire(1, '2025-12-01T00:00:00.000Z')] } }),
      ),
    )
    signIn(userA, 'tok-a')
    const store = useTimeRecordStore()
    await store.fetchRecords()
    const movedBefore = store.records.findIndex((r) => r.id === 999)
    expect(movedBefore).toBe(0)
    // Now make an ordering the head sort would fix, and check the tail keeps its order.
    store.records = [...store.records.slice(1), store.records[0]]
    await store.saveRecords([
      { start_time: '2025-12-01T00:00:00.000Z', end_time: '2025-12-01T00:30:00.000Z', content: 'x' },
    ])
    expect(store.records).toHaveLength(121)
    expect(store.records[120].id).toBe(999)
    expect(store.totalCount).toBe(121)
  })

  it.each([
    { reply: { success: false, error: '时间段重叠' }, message: '时间段重叠' },
    { reply: { success: false }, message: '保存记录失败' },
  ])('a refused batch fails with "$message" and sets the error', async ({ reply, message }) => {
    server.use(http.post('*/records/batch', () => HttpResponse.json(reply)))
    signIn(userA, 'tok-a')
    const store = useTimeRecordStore()
    await expect(
      store.saveRecords([
        { start_time: '2026-05-01T02:00:00Z', end_time: '2026-05-01T03:00:00Z', content: 'x' },
      ]),
    ).rejects.toThrow(message)
    expect(store.error).toBe(message)
  })

  it('an overlap refused with 409 shows the service message', async () => {
    server.use(
      http.post('*/records/batch', () =>
        HttpResponse.json({ success: false, message: '与已有记录重叠' }, { status: 409 }),
      ),
    )
    signIn(userA, 'tok-a')
    const store = useTimeRecordStore()
    await expect(
      store.saveRecords([
        { start_time: '2026-05-01T02:00:00Z', end_time: '2026-05-01T03:00:00Z', content: 'x' },
      ]),
    ).rejects.toMatchObject({ response: { status: 409 } })
    expect(store.error).toBe('与已有记录重叠')
  })

  it('without a signed-in account the save fails with the session code and sends nothing', async () => {
    const store = useTimeRecordStore()
    await expect(
      store.saveRecords([
        { start_time: '2026-05-01T02:00:00Z', end_time: '2026-05-01T03:00:00Z', content: 'x' },
      ]),
    ).rejects.toMatchObject({ code: RECORD_SESSION_CHANGED })
  })
})

describe('range loads through the store', () => {
  it('a year of twelve pages never has more than four requests in flight', async () => {
    let inFlight = 0
    let peak = 0
    server.use(
      http.get('*/records', async ({ request }) => {
        inFlight += 1
        peak = Math.max(peak, inFlight)
        await new Promise((resolve) => setTimeout(resolve, 5))
        inFlight -= 1
        const page = Number(new URL(request.url).searchParams.get('page'))
        return listReply([wire(page, `2026-0${1 + (page % 9)}-02T00:00:00.000Z`)], 12)
      }),
    )
    signIn(userA, 'tok-a')
    const store = useTimeRecordStore()
    const loaded = await store.fetchRecordsByDateRange('2026-01-01', '2026-12-31', 2026)
    expect(loaded).toHaveLength(12)
    expect(peak).toBe(4)
  })

  it('a whole-year request asks for the year bounds in the account zone', async () => {
    const queries: Record<string, string | null>[] = []
    server.use(
      http.get('*/records', ({ request }) => {
        const p = new URL(request.url).searchParams
        queries.push({ startDate: p.get('startDate'), endDate: p.get('endDate'), limit: p.get('limit') })
        return listReply([])
      }),
    )
    signIn(userA, 'tok-a')
    const store = useTimeRecordStore()
    await store.fetchRecordsByDateRange('2026-01-01', '2026-12-31', 2026)
    expect(queries).toEqual([
      { startDate: '2025-12-31T16:00:00.000Z', endDate: '2026-12-31T15:59:59.999Z', limit: '500' },
    ])
    expect(store.hasYearRecords(2026)).toBe(true)
  })

  it('a day load refreshes that day inside the loaded year list and keeps the other days', async () => {
    let call = 0
    server.use(
      http.get('*/records', () => {
        call += 1
        return call === 1
          ? listReply([wire(1, '2026-03-01T02:00:00.000Z'), wire(2, '2026-03-02T02:00:00.000Z')])
          : listReply([wire(3, '2026-03-02T05:00:00.000Z')])
      }),
    )
    signIn(userA, 'tok-a')
    const store = useTimeRecordStore()
    await store.fetchRecordsByDateRange('2026-01-01', '2026-12-31', 2026)
    await store.fetchRecordsByDateRange('2026-03-02', '2026-03-02', 2026)
    expect(store.getYearRecords(2026).map((r) => r.id)).toEqual([3, 1])
    expect(store.records.map((r) => r.id)).toEqual([3, 1])
  })

  it('a failed load sets the error text while the context is unchanged', async () => {
    server.use(http.get('*/records', () => HttpResponse.json({ success: false, error: '暂时不可用' })))
    signIn(userA, 'tok-a')
    const store = useTimeRecordStore()
    await expect(store.fetchRecordsByDateRange('2026-03-02', '2026-03-02', 2026)).resolves.toBeNull()
    expect(store.error).toBe('暂时不可用')
  })
})

describe('single-record writes', () => {
  it('an update sends no empty content but does send an empty tag list', async () => {
    let body: Record<string, unknown> = {}
    server.use(
      http.put('*/records/7', async ({ request }) => {
        body = (await request.json()) as Record<string, unknown>
        return HttpResponse.json({ success: true, data: { record: wire(7, '2026-05-01T02:00:00.000Z') } })
      }),
    )
    signIn(userA, 'tok-a')
    const store = useTimeRecordStore()
    const revision = store.dataRevision
    await store.updateRecord(7, { content: '', tags: [], todo_id: null })
    expect(body).toEqual({ tags: [], todoId: null })
    expect(store.dataRevision).toBe(revision + 1)
  })

  it.each([
    { reply: { success: false, error: '专注时间与已有记录重叠' }, message: '专注时间与已有记录重叠' },
    { reply: { success: false }, message: '专注记录保存失败' },
  ])('a refused focus record fails with "$message" and sets the error', async ({ reply, message }) => {
    server.use(http.post('*/records', () => HttpResponse.json(reply)))
    signIn(userA, 'tok-a')
    const store = useTimeRecordStore()
    await expect(
      store.saveFocusRecord({
        startTime: '2026-05-01T02:00:00.000Z',
        endTime: '2026-05-01T02:30:00.000Z',
        content: 'focus',
        tags: [],
        hierarchicalTags: [],
        images: [],
        rating: 0,
        importSource: 'focus_timer',
      }),
    ).rejects.toThrow(message)
    expect(store.error).toBe(message)
  })

  it('a delete removes the record and invalidates loads', async () => {
    server.use(
      http.get('*/records', () =>
        listReply([wire(7, '2026-05-01T02:00:00.000Z'), wire(8, '2026-05-01T04:00:00.000Z')]),
      ),
      http.delete('*/records/7', () => HttpResponse.json({ success: true })),
    )
    signIn(userA, 'tok-a')
    const store = useTimeRecordStore()
    await store.fetchRecords()
    await store.deleteRecord(7)
    expect(store.records.map((r) => r.id)).toEqual([8])
    expect(store.dataRevision).toBe(1)
  })
})
