import { computed, onBeforeUnmount, reactive, ref } from 'vue'
import { useRouter } from 'vue-router'
import { authApi } from '@/core/auth/api'
import { useAuthStore } from '@/core/auth/store'
import { t } from '@/core/i18n'
import { toast } from '@/core/toast'
import { serviceText, statusOf } from '../failures'
import {
  forgetRegistrationTicket,
  normalisedEmail,
  readRegistrationTicket,
  saveRegistrationTicket,
  ticketOfReply,
} from '../registrationTicket'
import { canCompleteRegistration, emailProblem, refusal } from '../rules'
import { useCaptcha } from './useCaptcha'
import { useVerificationPolling } from './useVerificationPolling'

export type WizardStep = 1 | 2 | 3

export const ENTER_APP_DELAY_MS = 100

/** The three steps of registration: e-mail and its verification link, account, done. */
export function useRegistrationWizard(initialEmail: string) {
  const auth = useAuthStore()
  const router = useRouter()
  const step = ref<WizardStep>(1)
  const form = reactive({
    email: initialEmail,
    nickname: '',
    password: '',
    confirmPassword: '',
    captchaAnswer: '',
  })
  const sent = ref(false)
  const sending = ref(false)
  const checking = ref(false)
  const resending = ref(false)
  const submitting = ref(false)
  const errors = reactive({ 1: '', 2: '', 3: '' } as Record<WizardStep, string>)
  const { captcha, imageUrl: captchaImage, loaded: captchaLoaded, load } = useCaptcha()
  const polling = useVerificationPolling(() => checkVerification(false))
  const canComplete = computed(() => canCompleteRegistration(form, captchaLoaded.value))
  // The ticket of the newest mail and the address it belongs to; storage is only the fallback
  // for a reloaded page.
  const ticket = { email: '', value: '' }

  function keepTicket(email: string, value: string): void {
    ticket.email = normalisedEmail(email)
    ticket.value = value
    saveRegistrationTicket(email, value)
  }

  function ticketFor(email: string): string {
    return normalisedEmail(email) === ticket.email ? ticket.value : readRegistrationTicket(email)
  }

  async function refreshCaptcha(): Promise<void> {
    form.captchaAnswer = ''
    await load()
  }

  function moveToAccountStep(): void {
    polling.stop()
    if (step.value === 2) return
    step.value = 2
    errors[1] = ''
    void refreshCaptcha()
    toast.success(t('interface202610.verifiedSetup'))
  }

  /** One verification check; a manual one reports its outcome, a polled one stays silent. */
  async function checkVerification(manual: boolean): Promise<void> {
    const email = form.email.trim()
    if (manual) checking.value = true
    try {
      const body = await authApi.checkEmailVerification(email, ticketFor(email))
      if (!body.success) throw refusal(body, t('interface202610.verifyFailed'))
      // The address may have been changed meanwhile; a reply for another one says nothing.
      if (email !== form.email.trim() || step.value !== 1) return
      if (body.data?.emailVerified) moveToAccountStep()
      else if (manual) toast.error(t('interface202610.notVerified'))
    } catch (failure) {
      if (manual) toast.error(t('interface202610.verifyFailed'))
      else throw failure
    } finally {
      if (manual) checking.value = false
    }
  }

  async function sendVerification(): Promise<void> {
    const problem = emailProblem(form.email)
    errors[1] = problem ? t(problem) : ''
    if (problem || sending.value) return
    sending.value = true
    const email = form.email.trim()
    try {
      const body = await authApi.preRegister(email)
      if (!body.success) throw refusal(body, t('auth.sendFailed'))
      keepTicket(email, ticketOfReply(body.data))
      sent.value = true
      toast.success(t('interface202610.emailSent'))
      polling.start()
    } catch (failure) {
      errors[1] =
        statusOf(failure) === 409
          ? t('interface202610.emailTaken')
          : serviceText(failure, t('auth.sendFailed'))
      toast.error(errors[1])
    } finally {
      sending.value = false
    }
  }

  async function resend(): Promise<void> {
    if (resending.value) return
    resending.value = true
    const email = form.email.trim()
    try {
      const body = await authApi.resendEmailVerification(email)
      if (!body.success) throw refusal(body, t('auth.sendFailed'))
      keepTicket(email, ticketOfReply(body.data))
      toast.success(t('auth.verificationEmailResent'))
      polling.start()
    } catch {
      toast.error(t('auth.sendFailed'))
    } finally {
      resending.value = false
    }
  }

  /** Back to the address; a running check must not carry the wizard forward again. */
  function editEmail(): void {
    polling.stop()
    sent.value = false
    errors[1] = ''
  }

  async function completeRegistration(): Promise<void> {
    errors[2] = ''
    if (!canComplete.value) {
      errors[2] = t('interface202610.fillAll')
      return
    }
    if (submitting.value) return
    submitting.value = true
    const email = form.email.trim()
    try {
      const body = await authApi.completeRegistration({
        email,
        nickname: form.nickname.trim(),
        password: form.password,
        captchaId: captcha.id,
        captchaAnswer: form.captchaAnswer.trim(),
        registrationTicket: ticketFor(email),
      })
      if (!body.success || !body.data) throw refusal(body, t('interface202610.registerFailed'))
      forgetRegistrationTicket(email)
      await auth.setToken(body.data.token)
      // Saves the session with its account-list entry even if the profile reload failed.
      auth.setUser(body.data.user)
      step.value = 3
      toast.success(t('interface202610.registered'))
    } catch (failure) {
      const reply = serviceText(failure, '')
      if (statusOf(failure) === 400 && reply.includes('验证码')) {
        errors[2] = t('interface202610.wrongCaptcha')
        void refreshCaptcha()
      } else {
        errors[2] = reply || t('interface202610.registerRetry')
      }
      toast.error(errors[2])
    } finally {
      submitting.value = false
    }
  }

  function previous(): void {
    step.value = 1
    errors[2] = ''
  }

  /**
   * Arriving from the verification link's return address skips straight to the account step;
   * the address may carry the ticket (the link's own token), else this tab's stored one is used.
   */
  function arriveVerified(email: string, linkTicket = ''): void {
    if (linkTicket) keepTicket(email, linkTicket)
    form.email = email
    sent.value = true
    moveToAccountStep()
  }

  function enterApp(): void {
    if (auth.isAuthenticated) {
      void router.push('/')
      return
    }
    auth.initAuth()
    setTimeout(() => void router.push('/'), ENTER_APP_DELAY_MS)
  }

  onBeforeUnmount(polling.stop)

  return {
    step,
    form,
    sent,
    sending,
    checking,
    resending,
    submitting,
    polling: polling.polling,
    errors,
    captcha,
    captchaImage,
    captchaLoaded,
    canComplete,
    refreshCaptcha,
    checkVerification,
    sendVerification,
    resend,
    editEmail,
    completeRegistration,
    previous,
    arriveVerified,
    enterApp,
  }
}
