import { onBeforeUnmount, reactive, ref } from 'vue'
import { useRoute, useRouter } from 'vue-router'
import { accountSignInReturn } from '@/core/auth/accountSignIn'
import { authApi } from '@/core/auth/api'
import { useAuthStore } from '@/core/auth/store'
import { t } from '@/core/i18n'
import { toast } from '@/core/toast'
import { serviceText, statusOf } from '../failures'
import { saveRegistrationTicket, ticketOfReply } from '../registrationTicket'
import { codeSignInProblem, emailProblem, passwordSignInProblem, refusal } from '../rules'
import { useCaptcha } from './useCaptcha'
import { useCountdown } from './useCountdown'

export type SignInMethod = 'code' | 'password'

export const CODE_COUNTDOWN_SECONDS = 60
export const OPEN_APP_DELAY_MS = 1000
export const SET_PASSWORD_PROMPT_DELAY_MS = 1500

export interface SignInFields {
  email: string
  password: string
  captchaAnswer: string
  emailCode: string
}

/** Texts the store raises for an address that still waits for its verification. */
function asksForVerification(text: string | null): boolean {
  if (!text) return false
  return text.includes('请先验证您的邮箱地址') || text.includes(t('auth.store.emailNotVerified'))
}

/** State and actions of the sign-in half of `/login`: e-mail code and password with captcha. */
export function useSignInForm(initialEmail: string) {
  const auth = useAuthStore()
  const router = useRouter()
  // Signing in a further account goes back to where the person was, on a fresh page so that
  // nothing of the earlier account stays in memory.
  const returnTo = accountSignInReturn(useRoute().query)
  const openApp = () => (returnTo ? window.location.assign(returnTo) : void router.push('/app'))
  const method = ref<SignInMethod>('code')
  const form = reactive<SignInFields>({ email: initialEmail, password: '', captchaAnswer: '', emailCode: '' })
  const localError = ref('')
  const emailError = ref('')
  const sendingCode = ref(false)
  const submitting = ref(false)
  const resending = ref(false)
  const setPasswordPromptOpen = ref(false)
  const { captcha, imageUrl: captchaImage, loaded: captchaLoaded, load, clear: clearCaptcha } = useCaptcha()
  const countdown = useCountdown()
  let pendingTimer: ReturnType<typeof setTimeout> | undefined

  function later(ms: number, action: () => void): void {
    if (pendingTimer !== undefined) clearTimeout(pendingTimer)
    pendingTimer = setTimeout(action, ms)
  }

  async function refreshCaptcha(): Promise<void> {
    form.captchaAnswer = ''
    await load()
  }

  function chooseMethod(next: SignInMethod): void {
    if (method.value === next) return
    method.value = next
    localError.value = ''
    auth.clearError()
    if (next === 'password' && !captchaLoaded.value && !captcha.loading) void refreshCaptcha()
  }

  /** Switching between sign-in and registration starts both from nothing. */
  function reset(): void {
    auth.clearError()
    localError.value = ''
    emailError.value = ''
    countdown.stop()
    form.email = ''
    form.password = ''
    form.captchaAnswer = ''
    form.emailCode = ''
    method.value = 'code'
    clearCaptcha()
  }

  function onEmailInput(): void {
    emailError.value = ''
  }

  function onPasswordInput(): void {
    if (auth.error) auth.clearError()
  }

  async function sendCode(): Promise<void> {
    if (countdown.remaining.value > 0 || sendingCode.value) return
    emailError.value = ''
    localError.value = ''
    if (!form.email.trim()) {
      emailError.value = t('auth.pleaseEnterEmail')
      return
    }
    if (emailProblem(form.email)) {
      emailError.value = t('auth.invalidEmail')
      return
    }
    sendingCode.value = true
    try {
      const body = await authApi.sendLoginCode(form.email.trim())
      if (!body.success) throw refusal(body, t('auth.sendCodeFailed'))
      toast.success(t('auth.codeSent'))
      countdown.start(CODE_COUNTDOWN_SECONDS)
    } catch (failure) {
      const text =
        statusOf(failure) === 429
          ? serviceText(failure, t('auth.tooManyRequests'))
          : serviceText(failure, t('auth.sendCodeFailed'))
      localError.value = text
      toast.error(text)
    } finally {
      sendingCode.value = false
    }
  }

  async function signInWithCode(): Promise<void> {
    const problem = codeSignInProblem(form)
    localError.value = problem ? t(problem) : ''
    if (problem || submitting.value) return
    submitting.value = true
    try {
      const body = await authApi.loginWithCode(form.email.trim(), form.emailCode.trim())
      if (!body.success || !body.data) throw refusal(body, t('auth.loginFailed'))
      const { token, user, isNewUser, needSetPassword } = body.data
      await auth.setToken(token)
      auth.setUser(user)
      toast.success(t(isNewUser ? 'auth.welcomeNew' : 'auth.loginSuccess'))
      if (needSetPassword) later(SET_PASSWORD_PROMPT_DELAY_MS, () => (setPasswordPromptOpen.value = true))
      else later(OPEN_APP_DELAY_MS, openApp)
    } catch (failure) {
      localError.value = serviceText(failure, t('auth.loginFailed'))
      toast.error(localError.value)
    } finally {
      submitting.value = false
    }
  }

  async function signInWithPassword(): Promise<void> {
    const problem = passwordSignInProblem(form, captchaLoaded.value)
    localError.value = problem ? t(problem) : ''
    if (problem || submitting.value) return
    auth.clearError()
    submitting.value = true
    try {
      await auth.login({
        email: form.email.trim(),
        password: form.password,
        captchaId: captcha.id,
        captchaAnswer: form.captchaAnswer.trim(),
      })
      toast.success(t('auth.loginSuccess'))
      later(OPEN_APP_DELAY_MS, openApp)
    } catch (failure) {
      if (!auth.error) localError.value = serviceText(failure, t('auth.loginFailed'))
      // The service spends a captcha on every attempt it checks, so any answered failure
      // leaves the picture on screen unusable: a new one is loaded each time.
      if (statusOf(failure) !== undefined) await refreshCaptcha()
    } finally {
      submitting.value = false
    }
  }

  const needsVerification = () => asksForVerification(auth.error) || asksForVerification(localError.value)

  async function resendVerification(): Promise<void> {
    if (resending.value) return
    resending.value = true
    try {
      const email = form.email.trim()
      const body = await authApi.resendEmailVerification(email)
      if (!body.success) throw refusal(body, t('auth.sendFailed'))
      saveRegistrationTicket(email, ticketOfReply(body.data))
      toast.success(t('auth.verificationEmailResent'))
      auth.clearError()
      localError.value = ''
    } catch (failure) {
      const status = statusOf(failure)
      const reply = serviceText(failure, '')
      let text: string
      if (status === 404) text = t('auth.emailNotRegistered')
      else if (status === 400 && reply.includes('已经验证')) text = t('auth.emailAlreadyVerified')
      else if (status === 429) text = t('auth.tooManyRequests')
      else text = reply || t('auth.sendFailed')
      toast.error(text)
    } finally {
      resending.value = false
    }
  }

  function submit(): Promise<void> {
    return method.value === 'code' ? signInWithCode() : signInWithPassword()
  }

  onBeforeUnmount(() => {
    if (pendingTimer !== undefined) clearTimeout(pendingTimer)
  })

  return {
    method,
    form,
    localError,
    emailError,
    sendingCode,
    submitting,
    resending,
    setPasswordPromptOpen,
    captcha,
    captchaImage,
    captchaLoaded,
    countdown: countdown.remaining,
    chooseMethod,
    refreshCaptcha,
    reset,
    onEmailInput,
    onPasswordInput,
    sendCode,
    submit,
    needsVerification,
    resendVerification,
  }
}
