import { flushPromises, mount } from '@vue/test-utils'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { ApiError } from '@/core/api/errorSanitizer'
import { authApi } from '@/core/auth/api'
import { i18n } from '@/core/i18n'
import { toastQueue } from '@/core/toast'
import VerifyEmailPage from './VerifyEmailPage.vue'

vi.mock('@/core/auth/api', () => ({
  authApi: { verifyEmail: vi.fn(), resendEmailVerification: vi.fn() },
}))

const api = vi.mocked(authApi)

async function openLink(token: string) {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/verify-email', component: VerifyEmailPage },
      { path: '/login', component: { render: () => null } },
    ],
  })
  await router.push(`/verify-email?token=${token}`)
  const page = mount({ template: '<RouterView />' }, { global: { plugins: [router, i18n] } })
  await flushPromises()
  return page
}

describe('the page of the mailed verification link', () => {
  beforeEach(() => {
    vi.clearAllMocks()
    toastQueue.splice(0)
  })

  it('once verified, offers to continue registering here with the address and the link as ticket', async () => {
    api.verifyEmail.mockResolvedValue({ success: true, data: { email: 'new+1@b.co', emailVerified: true } })
    const page = await openLink('tok-123')
    expect(api.verifyEmail).toHaveBeenCalledWith('tok-123')
    expect(page.get('[data-testid="verify-close"]').text()).toBe('我知道了，关闭此页面')
    const link = page.get('[data-testid="verify-continue-here"]')
    expect(link.text()).toBe('在此浏览器继续注册')
    const target = new URL(link.attributes('href')!, 'http://app.invalid')
    expect(target.pathname).toBe('/login')
    expect(Object.fromEntries(target.searchParams)).toEqual({
      mode: 'register',
      emailVerified: 'true',
      email: 'new+1@b.co',
      ticket: 'tok-123',
    })
  })

  it.each([
    [
      'a verification whose reply names no address',
      () => api.verifyEmail.mockResolvedValue({ success: true }),
    ],
    [
      'an expired link',
      () =>
        api.verifyEmail.mockRejectedValue(
          new ApiError('Request failed with status code 400', { response: { status: 400, data: {} } }),
        ),
    ],
  ])('%s offers no way on to registration', async (_name, arrange) => {
    arrange()
    const page = await openLink('tok-123')
    expect(page.find('[data-testid="verify-continue-here"]').exists()).toBe(false)
  })
})
