import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent } from 'vue'
import { createMemoryHistory, createRouter } from 'vue-router'
import { ApiError } from '@/core/api/errorSanitizer'
import { authApi } from '@/core/auth/api'
import { toastQueue } from '@/core/toast'
import { useSignInForm } from './useSignInForm'

vi.mock('@/core/auth/api', () => ({
  authApi: {
    generateCaptcha: vi.fn(),
    login: vi.fn(),
    getMe: vi.fn(),
    sendLoginCode: vi.fn(),
    loginWithCode: vi.fn(),
    resendEmailVerification: vi.fn(),
  },
}))

const api = vi.mocked(authApi)
const user = { id: 7, email: 'a@b.co', nickname: 'A' }

function refused(status: number, message?: string) {
  return new ApiError(`Request failed with status code ${status}`, {
    response: { status, data: { success: false, message, error: message } },
  })
}

async function mountForm() {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: ['/', '/login', '/app'].map((path) => ({ path, component: { render: () => null } })),
  })
  await router.push('/login')
  let form!: ReturnType<typeof useSignInForm>
  mount(
    defineComponent({
      setup() {
        form = useSignInForm('a@b.co')
        return () => null
      },
    }),
    { global: { plugins: [router] } },
  )
  return { form, router }
}

describe('sign-in form', () => {
  beforeEach(() => {
    vi.clearAllMocks()
    setActivePinia(createPinia())
    localStorage.clear()
    toastQueue.splice(0)
    vi.useFakeTimers()
    let picture = 0
    api.generateCaptcha.mockImplementation(async () => {
      picture += 1
      return { success: true, data: { captchaId: `c${picture}`, captchaSvg: `<svg>${picture}</svg>` } }
    })
    api.getMe.mockResolvedValue({ success: true, data: { user } })
  })
  afterEach(() => vi.useRealTimers())

  it.each([
    [true, false, 'set-password prompt'],
    [false, true, '/app'],
  ])('a code sign-in with needSetPassword %s opens the app: %s', async (needSetPassword, opensApp) => {
    api.loginWithCode.mockResolvedValue({
      success: true,
      data: { token: 'tok', user, isNewUser: false, needSetPassword },
    })
    const { form, router } = await mountForm()
    form.form.emailCode = '123456'
    await form.submit()
    await vi.advanceTimersByTimeAsync(1200)
    expect(form.setPasswordPromptOpen.value).toBe(false)
    await vi.advanceTimersByTimeAsync(400)
    expect(router.currentRoute.value.path).toBe(opensApp ? '/app' : '/login')
    expect(form.setPasswordPromptOpen.value).toBe(needSetPassword)
    expect(localStorage.getItem('auth_token')).toBe('tok')
  })

  it('a five-digit code is refused before any request', async () => {
    const { form } = await mountForm()
    form.form.emailCode = '12345'
    await form.submit()
    expect(form.localError.value).toBe('请输入6位验证码')
    expect(api.loginWithCode).not.toHaveBeenCalled()
  })

  it('a refused password sign-in shows the store text and loads a new, empty captcha', async () => {
    api.login.mockRejectedValue(refused(401))
    const { form } = await mountForm()
    form.chooseMethod('password')
    await vi.runOnlyPendingTimersAsync()
    expect(form.captcha.id).toBe('c1')
    Object.assign(form.form, { password: 'secret1', captchaAnswer: '9' })
    await form.submit()
    expect(api.login).toHaveBeenCalledWith({
      email: 'a@b.co',
      password: 'secret1',
      captchaId: 'c1',
      captchaAnswer: '9',
    })
    expect(form.captcha.id).toBe('c2')
    expect(form.form.captchaAnswer).toBe('')
    expect(form.localError.value).toBe('')
  })

  it.each([
    [refused(429, '请求过于频繁，请42秒后再试'), '请求过于频繁，请42秒后再试'],
    [refused(429), '请求过于频繁，请稍后再试'],
    [refused(500), '发送验证码失败，请重试'],
    [new ApiError('Network Error', { code: 'ERR_NETWORK' }), '发送验证码失败，请重试'],
  ])('a failed code request shows its text inline and as a toast (%#)', async (failure, text) => {
    api.sendLoginCode.mockRejectedValue(failure)
    const { form } = await mountForm()
    await form.sendCode()
    expect(form.localError.value).toBe(text)
    expect(toastQueue.map((entry) => entry.message)).toContain(text)
    expect(form.countdown.value).toBe(0)
  })

  it('a sent code starts a 60-second countdown that blocks a second request', async () => {
    api.sendLoginCode.mockResolvedValue({ success: true })
    const { form } = await mountForm()
    await form.sendCode()
    await form.sendCode()
    expect(api.sendLoginCode).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(59_000)
    expect(form.countdown.value).toBe(1)
    await vi.advanceTimersByTimeAsync(1000)
    expect(form.countdown.value).toBe(0)
  })

  it.each([
    [refused(404, '该邮箱地址未注册'), '该邮箱地址未注册'],
    [refused(400, '该邮箱已经验证过了'), '邮箱已经验证过了'],
    [refused(429, '请求过于频繁，请9秒后再试'), '请求过于频繁，请稍后再试'],
    [refused(500, '磁盘已满'), '磁盘已满'],
  ])('resending the verification mail reports refusal %#', async (failure, text) => {
    api.resendEmailVerification.mockRejectedValue(failure)
    const { form } = await mountForm()
    await form.resendVerification()
    expect(toastQueue.at(-1)?.message).toBe(text)
  })
})
