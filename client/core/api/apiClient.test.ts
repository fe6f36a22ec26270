import { http, HttpResponse, delay } from 'msw'
import { setupServer } from 'msw/node'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiError, apiClient, isRecordWrite, relativeRequestPath } from './apiClient'
import { TAG_HISTORY_CHANGED_EVENT, TOKEN_EXPIRED_EVENT } from './windowEvents'

const BASE = 'https://velmoria.example/api'
const seenAuthorization: (string | null)[] = []

const server = setupServer(
  http.all(`${BASE}/echo/*`, ({ request }) => {
    seenAuthorization.push(request.headers.get('authorization'))
    return HttpResponse.json({ success: true, data: { contentType: request.headers.get('content-type') } })
  }),
  http.all(`${BASE}/records*`, async ({ request }) => {
    const body =
      request.method === 'GET' ? null : ((await request.json().catch(() => null)) as { ok?: boolean } | null)
    return HttpResponse.json({ success: body?.ok !== false })
  }),
  http.get(`${BASE}/private`, ({ request }) => {
    seenAuthorization.push(request.headers.get('authorization'))
    return HttpResponse.json({ success: false, message: 'no session' }, { status: 401 })
  }),
  http.post(`${BASE}/auth/login`, () =>
    HttpResponse.json({ success: false, message: 'bad password hunter22' }, { status: 400 }),
  ),
  http.get(`${BASE}/slow`, async () => {
    await delay(400)
    return HttpResponse.json({ success: true })
  }),
  http.get(`${BASE}/broken`, () => HttpResponse.json({ success: false }, { status: 503 })),
  http.get(`${BASE}/offline`, () => HttpResponse.error()),
)

function countEvents(name: string) {
  const counter = { count: 0 }
  const listener = () => counter.count++
  beforeEach(() => {
    counter.count = 0
    window.addEventListener(name, listener)
  })
  afterEach(() => window.removeEventListener(name, listener))
  return counter
}

beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterAll(() => server.close())
beforeEach(() => {
  localStorage.clear()
  seenAuthorization.length = 0
})

describe('request step', () => {
  it('reads the stored token at send time', async () => {
    await apiClient.get('/echo/a')
    localStorage.setItem('auth_token', 'tok-A')
    await apiClient.get('/echo/b')
    localStorage.setItem('auth_token', 'tok-B')
    await apiClient.get('/echo/c')
    expect(seenAuthorization).toEqual([null, 'Bearer tok-A', 'Bearer tok-B'])
  })

  it("keeps a call's own Authorization over the stored token", async () => {
    localStorage.setItem('auth_token', 'tok-A')
    await apiClient.post('/echo/pinned', {}, { headers: { Authorization: 'Bearer pinned' } })
    expect(seenAuthorization).toEqual(['Bearer pinned'])
  })

  it('sends JSON by default and resolves with the reply body', async () => {
    await expect(apiClient.put('/echo/json', { a: 1 })).resolves.toEqual({
      success: true,
      data: { contentType: 'application/json' },
    })
  })
})

describe('tags:history-changed', () => {
  const events = countEvents(TAG_HISTORY_CHANGED_EVENT)

  it.each([
    ['patch', '/records/12/', true, 1],
    ['post', '/records', true, 1],
    ['post', 'records/batch', true, 1],
    ['post', '/records/import/', true, 1],
    ['delete', '/records/7', true, 1],
    ['post', '/records/search', true, 0],
    ['get', '/records', true, 0],
    ['post', '/records/batch', false, 0],
    ['put', '/records/12/extra', true, 0],
  ] as const)('%s %s answered success=%s raises it %i time(s)', async (method, url, ok, expected) => {
    await apiClient.request({ method, url, data: method === 'get' ? undefined : { ok } })
    expect(events.count).toBe(expected)
  })

  it.each([
    ['POST', 'records', true],
    ['put', '/records/42', true],
    ['PATCH', '/records/4a', false],
    ['DELETE', '//records', false],
    ['POST', '/records/batch/x', false],
    ['GET', '/records/1', false],
  ])('%s %s counts as a record write: %s', (method, path, expected) => {
    expect(isRecordWrite(method, path)).toBe(expected)
  })

  it('tests the path relative to the base address, without its query', () => {
    expect(relativeRequestPath('/records/12?x=1', BASE)).toBe('/records/12')
    expect(relativeRequestPath(`${BASE}/records/batch`, BASE)).toBe('/records/batch')
  })
})

describe('auth:token-expired', () => {
  const events = countEvents(TOKEN_EXPIRED_EVENT)

  it.each([
    ['a 401 on a request carrying the stored token', 'tok-A', undefined, 1],
    ["a 401 for another account's pinned token", 'tok-A', 'Bearer tok-B', 0],
    ['a 401 for an API token under test', 'tok-A', `Bearer qz_${'0'.repeat(64)}`, 0],
    ['a 401 with no token stored', null, undefined, 0],
    ['a 401 with an empty stored token', '', undefined, 0],
  ])('%s raises %#', async (_name, stored, explicit, expected) => {
    if (stored !== null) localStorage.setItem('auth_token', stored)
    const headers = explicit ? { Authorization: explicit } : undefined
    const failure = await apiClient.get('/private', { headers }).catch((error: unknown) => error)
    expect(failure).toBeInstanceOf(ApiError)
    expect((failure as ApiError).response?.status).toBe(401)
    expect(events.count).toBe(expected)
  })

  it('sends no Authorization header at all when no token is stored', async () => {
    await apiClient.get('/private').catch(() => undefined)
    expect(seenAuthorization).toEqual([null])
  })

  it('is raised synchronously, before the caller sees the rejection', async () => {
    localStorage.setItem('auth_token', 'tok-A')
    const countAtRejection = await apiClient.get('/private').catch(() => events.count)
    expect(countAtRejection).toBe(1)
  })
})

describe('failures', () => {
  it('a failed login never shows the password it sent', async () => {
    const failure = (await apiClient
      .post('/auth/login', { email: 'a@b.c', password: 'hunter22', captchaAnswer: '7' })
      .catch((error: unknown) => error)) as ApiError
    expect(failure).toBeInstanceOf(ApiError)
    expect(failure.code).toBe('ERR_BAD_REQUEST')
    expect(failure.message).toBe('Request failed with status code 400')
    expect(failure.response).toEqual({
      status: 400,
      data: { success: false, message: 'bad password [REDACTED]' },
    })
    expect(Object.keys(failure)).not.toContain('config')
  })

  it.each([
    [
      'a 5xx reply',
      '/broken',
      {},
      { code: 'ERR_BAD_RESPONSE', message: 'Request failed with status code 503' },
    ],
    [
      'a network failure',
      '/offline',
      {},
      { code: 'ERR_NETWORK', message: 'Network Error', response: undefined },
    ],
  ])('%s rejects with the transport code and message', async (_name, url, options, expected) => {
    const failure = await apiClient.get(url, options).catch((error: unknown) => error)
    expect(failure).toBeInstanceOf(ApiError)
    expect(failure).toMatchObject({ name: 'ApiError', ...expected })
  })

  it('a cancelled call rejects with a CanceledError', async () => {
    const controller = new AbortController()
    const pending = apiClient.get('/slow', { signal: controller.signal })
    controller.abort()
    await expect(pending).rejects.toMatchObject({
      name: 'CanceledError',
      code: 'ERR_CANCELED',
      canceled: true,
    })
  })
})

describe('base address', () => {
  it('with api_environment "local" before load, calls go to the local service', async () => {
    localStorage.setItem('api_environment', 'local')
    vi.resetModules()
    const local = await import('./apiClient')
    const seen: string[] = []
    server.use(
      http.get('http://127.0.0.1:3000/api/health', ({ request }) => {
        seen.push(request.url)
        return HttpResponse.json({ success: true })
      }),
    )
    await local.apiClient.get('/health')
    expect(seen).toEqual(['http://127.0.0.1:3000/api/health'])
  })

  it('changing api_environment after load leaves the loaded client where it was', async () => {
    localStorage.setItem('api_environment', 'local')
    await expect(apiClient.get('/echo/still-remote')).resolves.toMatchObject({ success: true })
  })
})
