import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent } from 'vue'
import { createMemoryHistory, createRouter } from 'vue-router'
import { ApiError } from '@/core/api/errorSanitizer'
import { authApi } from '@/core/auth/api'
import { toastQueue } from '@/core/toast'
import { readRegistrationTicket } from '../registrationTicket'
import { useRegistrationWizard } from './useRegistrationWizard'
import { POLL_INTERVAL_MS } from './useVerificationPolling'

vi.mock('@/core/auth/api', () => ({
  authApi: {
    generateCaptcha: vi.fn(),
    getMe: vi.fn(),
    preRegister: vi.fn(),
    checkEmailVerification: vi.fn(),
    resendEmailVerification: vi.fn(),
    completeRegistration: vi.fn(),
  },
}))

const api = vi.mocked(authApi)
const user = { id: 9, email: 'new@b.co', nickname: '舟' }

function refused(status: number, message: string) {
  return new ApiError(`Request failed with status code ${status}`, {
    response: { status, data: { success: false, message, error: message } },
  })
}

async function mountWizard(email = 'new@b.co') {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: ['/', '/login'].map((path) => ({ path, component: { render: () => null } })),
  })
  await router.push('/login')
  let wizard!: ReturnType<typeof useRegistrationWizard>
  mount(
    defineComponent({
      setup() {
        wizard = useRegistrationWizard(email)
        return () => null
      },
    }),
    { global: { plugins: [router] } },
  )
  return wizard
}

describe('registration wizard', () => {
  let verified = false

  beforeEach(() => {
    vi.clearAllMocks()
    setActivePinia(createPinia())
    localStorage.clear()
    sessionStorage.clear()
    toastQueue.splice(0)
    vi.useFakeTimers()
    verified = false
    let picture = 0
    api.generateCaptcha.mockImplementation(async () => {
      picture += 1
      return { success: true, data: { captchaId: `c${picture}`, captchaSvg: '<svg/>' } }
    })
    api.preRegister.mockResolvedValue({ success: true })
    api.checkEmailVerification.mockImplementation(async () => ({
      success: true,
      data: { emailVerified: verified },
    }))
    api.getMe.mockResolvedValue({ success: true, data: { user } })
  })
  afterEach(() => vi.useRealTimers())

  it('after polling gave up, the manual check still moves on to the account step', async () => {
    const wizard = await mountWizard()
    await wizard.sendVerification()
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 120)
    expect(api.checkEmailVerification).toHaveBeenCalledTimes(100)
    expect(wizard.polling.value).toBe(false)

    await wizard.checkVerification(true)
    expect(toastQueue.at(-1)?.message).toBe('邮箱尚未验证，请查收邮件并点击验证链接')
    verified = true
    await wizard.checkVerification(true)
    expect(wizard.step.value).toBe(2)
    await vi.runOnlyPendingTimersAsync()
    expect(wizard.captcha.id).toBe('c1')
  })

  it('polling moves on by itself once the link was opened', async () => {
    const wizard = await mountWizard()
    await wizard.sendVerification()
    verified = true
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS)
    expect(wizard.step.value).toBe(2)
    expect(toastQueue.map((entry) => entry.message)).toContain('邮箱验证成功，请完成账户设置')
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 5)
    expect(api.checkEmailVerification).toHaveBeenCalledTimes(2)
  })

  it('a taken address is refused with its own text', async () => {
    api.preRegister.mockRejectedValue(refused(409, 'EMAIL_TAKEN'))
    const wizard = await mountWizard()
    await wizard.sendVerification()
    expect(wizard.errors[1]).toBe('该邮箱已被注册，请使用其他邮箱或直接登录')
    expect(wizard.polling.value).toBe(false)
  })

  it('an incomplete account form is refused without a request', async () => {
    const wizard = await mountWizard()
    wizard.arriveVerified('new@b.co')
    await vi.runOnlyPendingTimersAsync()
    Object.assign(wizard.form, {
      nickname: '舟',
      password: 'secret1',
      confirmPassword: 'secret2',
      captchaAnswer: '4',
    })
    await wizard.completeRegistration()
    expect(wizard.errors[2]).toBe('请完整填写所有信息')
    expect(api.completeRegistration).not.toHaveBeenCalled()
  })

  it('a wrong captcha answer shows its text and a new, empty captcha; then the account is made', async () => {
    const wizard = await mountWizard()
    wizard.arriveVerified('new@b.co', 'link-token')
    await vi.runOnlyPendingTimersAsync()
    Object.assign(wizard.form, {
      nickname: '舟',
      password: 'secret1',
      confirmPassword: 'secret1',
      captchaAnswer: '4',
    })
    api.completeRegistration.mockRejectedValueOnce(refused(400, '验证码错误，请重新输入'))
    await wizard.completeRegistration()
    await vi.runOnlyPendingTimersAsync()
    expect(wizard.errors[2]).toBe('验证码错误，请重新输入')
    expect(wizard.captcha.id).toBe('c2')
    expect(wizard.form.captchaAnswer).toBe('')

    wizard.form.captchaAnswer = '5'
    api.completeRegistration.mockResolvedValue({ success: true, data: { token: 'tok', user } })
    await wizard.completeRegistration()
    expect(api.completeRegistration).toHaveBeenLastCalledWith({
      email: 'new@b.co',
      nickname: '舟',
      password: 'secret1',
      captchaId: 'c2',
      captchaAnswer: '5',
      registrationTicket: 'link-token',
    })
    expect(wizard.step.value).toBe(3)
    const saved = JSON.parse(localStorage.getItem('saved_accounts') ?? '[]')
    expect(saved.map((entry: { token: string }) => entry.token)).toEqual(['tok'])
  })

  describe('the ticket of the verification mail', () => {
    let mailed = 0

    beforeEach(() => {
      mailed = 0
      const mail = async () => ({ success: true, data: { registrationTicket: `ticket-${++mailed}` } })
      api.preRegister.mockImplementation(mail)
      api.resendEmailVerification.mockImplementation(mail)
      api.completeRegistration.mockResolvedValue({ success: true, data: { token: 'tok', user } })
    })

    async function fillAccount(wizard: ReturnType<typeof useRegistrationWizard>) {
      await vi.runOnlyPendingTimersAsync()
      Object.assign(wizard.form, {
        nickname: '舟',
        password: 'secret1',
        confirmPassword: 'secret1',
        captchaAnswer: '4',
      })
      await wizard.completeRegistration()
    }

    const ticketsOfChecks = () => api.checkEmailVerification.mock.calls.map(([, ticket]) => ticket)
    const ticketOfAccount = () => api.completeRegistration.mock.lastCall?.[0].registrationTicket

    it('goes with every poll, the manual check and the account, and is forgotten once the account exists', async () => {
      const wizard = await mountWizard()
      await wizard.sendVerification()
      await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS)
      await wizard.checkVerification(true)
      expect(api.checkEmailVerification.mock.calls.map(([email]) => email)).toEqual(Array(3).fill('new@b.co'))
      expect(ticketsOfChecks()).toEqual(['ticket-1', 'ticket-1', 'ticket-1'])

      verified = true
      await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS)
      expect(wizard.step.value).toBe(2)
      await fillAccount(wizard)
      expect(ticketOfAccount()).toBe('ticket-1')
      expect(wizard.step.value).toBe(3)
      expect(readRegistrationTicket('new@b.co')).toBe('')
    })

    it('a new mail replaces it: the older ticket is no longer sent', async () => {
      const wizard = await mountWizard()
      await wizard.sendVerification()
      await wizard.resend()
      await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS)
      expect(ticketsOfChecks()).toEqual(['ticket-1', 'ticket-2', 'ticket-2'])
      verified = true
      await wizard.checkVerification(true)
      await fillAccount(wizard)
      expect(ticketOfAccount()).toBe('ticket-2')
    })

    it.each([
      [
        'the ticket of the link in the address wins over the stored one',
        'new@b.co',
        'link-token',
        'link-token',
      ],
      ["without one, this tab's ticket of that address is used", ' NEW@b.co ', '', 'ticket-1'],
      ['another address has no ticket to send', 'other@b.co', '', ''],
    ])('after a reload, %s', async (_name, address, linkTicket, sent) => {
      const before = await mountWizard()
      await before.sendVerification()
      before.editEmail()

      const wizard = await mountWizard(address)
      wizard.arriveVerified(address, linkTicket)
      await fillAccount(wizard)
      expect(ticketOfAccount()).toBe(sent)
    })
  })
})
