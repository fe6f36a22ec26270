import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { until } from '@/testing/until'
import { followSessionOfOtherWindows } from './sessionSync'
import { useAuthStore } from './store'
import type { User } from './types'

const alice: User = { id: 1, email: 'alice@example.com', nickname: 'Alice' }
const bob: User = { id: 2, email: 'bob@example.com', nickname: 'Bob' }

/** What another window does to local storage, and the event this window then receives. */
function elsewhere(key: string, value: string | null) {
  if (value === null) localStorage.removeItem(key)
  else localStorage.setItem(key, value)
  window.dispatchEvent(new StorageEvent('storage', { key, newValue: value, storageArea: localStorage }))
}

async function signedInWindow() {
  localStorage.setItem('auth_token', 'tok-alice')
  localStorage.setItem('user_info', JSON.stringify(alice))
  const auth = useAuthStore()
  auth.initAuth()
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/', component: { render: () => null } },
      { path: '/app', component: { render: () => null }, meta: { access: 'private' } },
    ],
  })
  await router.push('/app')
  const reload = vi.fn()
  const stop = followSessionOfOtherWindows(auth, router, reload)
  return { auth, router, reload, stop }
}

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})

describe('the session of other windows', () => {
  it('a sign-out in another window signs this one out and leaves the private page', async () => {
    const { auth, router, reload, stop } = await signedInWindow()
    elsewhere('auth_token', null)
    elsewhere('user_info', null)
    await until(() => expect(router.currentRoute.value.path).toBe('/'))
    expect([auth.isAuthenticated, auth.token, reload.mock.calls.length]).toEqual([false, null, 0])
    stop()
  })

  it('another account signed in elsewhere reloads this page', async () => {
    const { auth, reload, stop } = await signedInWindow()
    elsewhere('auth_token', 'tok-bob')
    elsewhere('user_info', JSON.stringify(bob))
    expect(reload).toHaveBeenCalled()
    // Until the reload this window keeps its own session rather than half of the other one.
    expect(auth.user?.id).toBe(1)
    stop()
  })

  it('a changed user record of the same session is taken over without a reload', async () => {
    const { auth, reload, stop } = await signedInWindow()
    elsewhere('user_info', JSON.stringify({ ...alice, nickname: 'Alice 2' }))
    expect([auth.user?.nickname, reload.mock.calls.length]).toEqual(['Alice 2', 0])
    stop()
  })

  it('other keys change nothing', async () => {
    const { auth, reload, stop } = await signedInWindow()
    elsewhere('saved_accounts', '[]')
    expect([auth.isAuthenticated, reload.mock.calls.length]).toEqual([true, 0])
    stop()
  })
})
