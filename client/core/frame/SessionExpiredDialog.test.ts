import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import App from '@/App.vue'
import { TOKEN_EXPIRED_EVENT } from '@/core/api/windowEvents'
import { useAuthStore } from '@/core/auth/store'
import { i18n } from '@/core/i18n'
import { buildRoutes } from '@/core/router/routes'
import { until } from '@/testing/until'
import { frameDialogs } from './frameDialogs'

beforeEach(() => {
  localStorage.clear()
  document.body.innerHTML = ''
  frameDialogs.sessionExpired = false
  localStorage.setItem('auth_token', 'tok')
  localStorage.setItem('user_info', JSON.stringify({ id: 1, email: 'a@example.com' }))
})

async function mountApp() {
  const pinia = createPinia()
  setActivePinia(pinia)
  useAuthStore().initAuth()
  const router = createRouter({ history: createMemoryHistory(), routes: buildRoutes(new Map()) })
  await router.push('/settings')
  const wrapper = mount(App, { attachTo: document.body, global: { plugins: [pinia, router, i18n] } })
  await flushPromises()
  return { wrapper, router }
}

describe('session-expiry dialog', () => {
  it('opens on the expiry event, ignores Escape and further events, and signs out to /login', async () => {
    const { router, wrapper } = await mountApp()
    expect(document.querySelector('[data-testid="session-expired"]')).toBeNull()

    window.dispatchEvent(new Event(TOKEN_EXPIRED_EVENT))
    window.dispatchEvent(new Event(TOKEN_EXPIRED_EVENT))
    // The frame fetches the dialog when it first opens.
    await until(() => expect(document.querySelectorAll('[data-testid="session-expired"]')).toHaveLength(1))
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await flushPromises()
    const dialog = document.querySelector('[data-testid="session-expired"]')
    expect(dialog?.textContent).toContain('登录已过期')
    expect(dialog?.textContent).toContain('为了保护您的数据安全，我们会在一段时间后自动登出。')

    document.querySelector<HTMLButtonElement>('[data-testid="session-expired"] button')!.click()
    await flushPromises()
    expect(router.currentRoute.value.path).toBe('/login')
    expect(localStorage.getItem('auth_token')).toBeNull()
    expect(document.querySelector('[data-testid="session-expired"]')).toBeNull()
    wrapper.unmount()
  })

  it('stops listening when the frame is gone', async () => {
    const { wrapper } = await mountApp()
    wrapper.unmount()
    window.dispatchEvent(new Event(TOKEN_EXPIRED_EVENT))
    expect(frameDialogs.sessionExpired).toBe(false)
  })
})
