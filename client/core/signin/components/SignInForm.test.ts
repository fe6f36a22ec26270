import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { authApi } from '@/core/auth/api'
import { i18n } from '@/core/i18n'
import SignInForm from './SignInForm.vue'

vi.mock('@/core/auth/api', () => ({
  authApi: { generateCaptcha: vi.fn() },
}))

async function mountForm() {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: ['/', '/login', '/app'].map((path) => ({ path, component: { render: () => null } })),
  })
  await router.push('/login')
  return mount(SignInForm, {
    props: { initialEmail: '', wechatBusy: false },
    global: { plugins: [router, i18n] },
  })
}

describe('the sign-in form', () => {
  beforeEach(() => {
    setActivePinia(createPinia())
    vi.mocked(authApi.generateCaptcha).mockResolvedValue({
      success: true,
      data: { captchaId: 'c1', captchaSvg: '<svg></svg>' },
    })
  })

  it.each(['code', 'password'] as const)(
    'under the %s method offers the forgotten-password link with the typed address',
    async (method) => {
      const form = await mountForm()
      await form.get(`[data-testid="method-${method}"]`).trigger('click')
      await flushPromises()
      await form.get('[data-testid="sign-in-email"]').setValue('lin@example.com')
      const link = form.get('[data-testid="forgot-password"]')
      expect(link.text()).toBe('忘记密码？')
      await link.trigger('click')
      expect(form.emitted('forgot')).toEqual([['lin@example.com']])
    },
  )
})
