import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import type { Router } from 'vue-router'
import { useAuthStore } from '@/core/auth/store'
import { collectAreaViews } from './areaViews'
import { installGuards } from './guards'
import { buildRoutes } from './routes'

const server = setupServer(
  http.get('https://velmoria.example/api/auth/me', ({ request }) =>
    request.headers.get('authorization') === 'Bearer ios-token'
      ? HttpResponse.json({ success: true, data: { user: { id: 5, email: 'ios@example.com' } } })
      : HttpResponse.json({ success: false }, { status: 401 }),
  ),
  http.post('https://velmoria.example/api/auth/logout', () => HttpResponse.json({ success: true })),
)

let clock = 0

async function routerAt(path: string, inDesktopShell = false): Promise<Router> {
  const router = createRouter({ history: createMemoryHistory(), routes: buildRoutes(new Map()) })
  installGuards(
    router,
    () => clock,
    () => inDesktopShell,
  )
  await router.push(path)
  return router
}

function signIn() {
  localStorage.setItem('auth_token', 'tok')
  localStorage.setItem('user_info', JSON.stringify({ id: 1, email: 'a@example.com' }))
}

beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterAll(() => server.close())
beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
  clock = 10_000
})

describe('route guard', () => {
  it.each([
    ['a signed-out visitor opening /settings', false, '/settings', '/'],
    ['a signed-out visitor opening /app', false, '/app', '/'],
    ['a signed-out visitor opening /help', false, '/help', '/help'],
    ['a signed-in visitor opening /login', true, '/login', '/app'],
    ['a signed-in visitor signing in a further account', true, '/login?switch=1&from=/todo', '/login'],
    ['a signed-in visitor opening /', true, '/', '/app'],
    ['a signed-in visitor opening /settings', true, '/settings', '/settings'],
    ['anyone opening the console without its token', true, '/admin/dashboard', '/admin/login'],
    [
      'a stale session opening the shared review page',
      true,
      '/business-review/shared',
      '/business-review/shared',
    ],
    ['an unknown address', false, '/no-such-page', '/no-such-page'],
  ])('%s (signed in: %s, path %s) lands on %s', async (_name, signedIn, path, expected) => {
    if (signedIn) signIn()
    const router = await routerAt(path)
    expect(router.currentRoute.value.path).toBe(expected)
  })

  it('the console sign-in page moves on to the dashboard when its token is stored', async () => {
    localStorage.setItem('admin_token', 'admin')
    expect((await routerAt('/admin/login')).currentRoute.value.path).toBe('/admin/dashboard')
  })

  it('a hand-over token from the iOS app signs in before the private check', async () => {
    const router = await routerAt('/app?token=ios-token&source=ios')
    expect(router.currentRoute.value.path).toBe('/app')
    expect(localStorage.getItem('auth_token')).toBe('ios-token')
  })

  it('an invalid hand-over token leaves the visitor signed out on the start page', async () => {
    const router = await routerAt('/app?token=bad&source=ios')
    expect(router.currentRoute.value.path).toBe('/')
  })
})

describe('the start page in the desktop app', () => {
  it.each([
    ['a signed-out visitor opening /', false, '/', '/login'],
    ['a signed-out visitor opening a private page', false, '/settings', '/login'],
    ['a signed-in visitor opening /', true, '/', '/app'],
  ])('%s (signed in: %s, path %s) lands on %s', async (_name, signedIn, path, expected) => {
    if (signedIn) signIn()
    expect((await routerAt(path, true)).currentRoute.value.path).toBe(expected)
  })

  it('signing out, and the way home from sign-in, end on sign-in', async () => {
    signIn()
    const router = await routerAt('/app', true)
    clock += 1000
    useAuthStore().logout()
    await router.push('/')
    expect(router.currentRoute.value.path).toBe('/login')
    clock += 1000
    await router.push('/')
    expect(router.currentRoute.value.path).toBe('/login')
  })
})

describe('redirects', () => {
  it.each([
    ['/timeline?date=2026-03-01#late', '/app', { date: '2026-03-01', view: 'list' }, '#late'],
    ['/timeline?view=week', '/app', { view: 'week' }, ''],
    ['/insights', '/analytics', { tab: 'ov' }, ''],
    ['/gap-analysis', '/analytics', { tab: 'rh' }, ''],
    ['/pattern-analysis', '/analytics', { tab: 'rh' }, ''],
    ['/tags-lab', '/tags', {}, ''],
  ])('%s goes to %s', async (from, path, query, hash) => {
    signIn()
    const route = (await routerAt(from)).currentRoute.value
    expect([route.path, route.query, route.hash]).toEqual([path, query, hash])
  })
})

describe('navigation throttle', () => {
  it('a second navigation within 300 ms is cancelled and the address stays', async () => {
    signIn()
    const router = await routerAt('/app')
    clock += 1000
    await router.push('/todo')
    clock += 100
    await router.push('/diary')
    expect(router.currentRoute.value.path).toBe('/todo')
    clock += 300
    await router.push('/diary')
    expect(router.currentRoute.value.path).toBe('/diary')
  })

  it('navigations that start from / are never throttled', async () => {
    const router = await routerAt('/')
    await router.push('/help')
    expect(router.currentRoute.value.path).toBe('/help')
  })
})

describe('area views', () => {
  const view = () => Promise.resolve({ render: () => null })

  it('a route claimed by two areas is refused', () => {
    expect(() =>
      collectAreaViews({
        '../../a/routes.ts': { default: { todo: view } },
        '../../b/routes.ts': { default: { todo: view } },
      }),
    ).toThrow(/provided by both/)
  })

  it('an unknown route name is refused', () => {
    expect(() => collectAreaViews({ '../../a/routes.ts': { default: { nope: view } as never } })).toThrow(
      /unknown route/,
    )
  })

  it('an area view replaces the placeholder of its route', async () => {
    signIn()
    const router = createRouter({
      history: createMemoryHistory(),
      routes: buildRoutes(collectAreaViews({ '../../todos/routes.ts': { default: { todo: view } } })),
    })
    const record = router.getRoutes().find((route) => route.name === 'todo')
    expect(record?.components?.default).toBe(view)
  })
})
