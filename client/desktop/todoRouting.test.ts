// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter, type Router } from 'vue-router'
import { createTodoLinkReceiver, isValidTodoLink } from './todoRouting'

describe('todo links from the shell', () => {
  it.each([
    [{ requestId: 1, path: '/todo' }, true],
    [{ requestId: 7, path: '/todo?date=2026-05-03&highlight=42' }, true],
    [{ requestId: 7, path: '/todo?highlight=42' }, true],
    [{ requestId: 0, path: '/todo' }, false],
    [{ requestId: 2 ** 53, path: '/todo' }, false],
    [{ requestId: '3', path: '/todo' }, false],
    [{ requestId: 3, path: '/app' }, false],
    [{ requestId: 3, path: '/todos' }, false],
    [{ requestId: 3, path: '/todo?view=week' }, false],
    [{ requestId: 3, path: '/todo?highlight=42&highlight=43' }, false],
    [{ requestId: 3, path: '/todo?highlight=javascript:1' }, false],
    [{ requestId: 3, path: '/todo?date=tomorrow' }, false],
    [null, false],
  ])('%o is valid: %s', (link, valid) => {
    expect(isValidTodoLink(link)).toBe(valid)
  })
})

function makeRouter(): Router {
  const page = { template: '<div />' }
  return createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/login', component: page },
      { path: '/app', component: page },
      { path: '/todo', component: page },
    ],
  })
}

describe('todo link receiver', () => {
  afterEach(() => vi.useRealTimers())

  async function setup(signedIn: boolean) {
    vi.useFakeTimers()
    const router = makeRouter()
    await router.push('/app')
    const auth = { signedIn }
    const acknowledge = vi.fn(async () => null)
    const receiver = createTodoLinkReceiver({ router, isSignedIn: () => auth.signedIn, acknowledge })
    return { router, auth, acknowledge, receiver }
  }

  it('opens the handed-over todo and acknowledges its number once', async () => {
    const { router, acknowledge, receiver } = await setup(true)
    receiver.receive({ requestId: 7, path: '/todo?date=2026-05-03&highlight=42' })
    await vi.runAllTimersAsync()
    expect(router.currentRoute.value.fullPath).toBe('/todo?date=2026-05-03&highlight=42')
    expect(acknowledge).toHaveBeenCalledExactlyOnceWith(7)

    receiver.receive({ requestId: 7, path: '/todo?highlight=1' })
    receiver.receive({ requestId: 5, path: '/todo?highlight=2' })
    await vi.runAllTimersAsync()
    expect(router.currentRoute.value.query.highlight).toBe('42')
    expect(acknowledge).toHaveBeenCalledTimes(1)
  })

  it('a link received while signed out waits at sign-in and opens after signing in', async () => {
    const { router, auth, acknowledge, receiver } = await setup(false)
    receiver.receive({ requestId: 3, path: '/todo?highlight=9' })
    await vi.runAllTimersAsync()
    expect(router.currentRoute.value.path).toBe('/login')
    expect(acknowledge).not.toHaveBeenCalled()

    auth.signedIn = true
    await router.push('/app')
    await vi.runAllTimersAsync()
    expect(router.currentRoute.value.fullPath).toBe('/todo?highlight=9')
    expect(acknowledge).toHaveBeenCalledExactlyOnceWith(3)
  })

  it('a failed acknowledgement is retried at most three times', async () => {
    const { acknowledge, receiver } = await setup(true)
    acknowledge.mockRejectedValue(new Error('bridge gone'))
    vi.spyOn(console, 'error').mockImplementation(() => undefined)
    receiver.receive({ requestId: 4, path: '/todo' })
    await vi.runAllTimersAsync()
    expect(acknowledge).toHaveBeenCalledTimes(4)
  })
})
