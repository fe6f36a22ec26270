/** Form checks of the sign-in screens; each answers the catalogue key of the first problem, or null. */
import { refusalText } from '@/core/api/failureText'

const EMAIL_SYNTAX = /^[^\s@]+@[^\s@]+\.[^\s@]+$/

export const CODE_LENGTH = 6
export const MIN_PASSWORD_LENGTH = 6

export function isValidEmail(email: string): boolean {
  return EMAIL_SYNTAX.test(email.trim())
}

export function emailProblem(email: string): string | null {
  if (!email.trim()) return 'auth.pleaseEnterEmailAddress'
  if (!isValidEmail(email)) return 'auth.invalidEmail'
  return null
}

export function codeSignInProblem(form: { email: string; emailCode: string }): string | null {
  const problem = emailProblem(form.email)
  if (problem) return problem
  if (!form.emailCode.trim()) return 'auth.pleaseEnterCode'
  if (form.emailCode.trim().length !== CODE_LENGTH) return 'auth.enter6DigitCode'
  return null
}

export function passwordSignInProblem(
  form: { email: string; password: string; captchaAnswer: string },
  captchaLoaded: boolean,
): string | null {
  const problem = emailProblem(form.email)
  if (problem) return problem
  if (!form.password.trim()) return 'auth.pleaseEnterPassword'
  if (form.password.length < MIN_PASSWORD_LENGTH) return 'auth.passwordTooShort'
  if (!form.captchaAnswer.trim()) return 'auth.pleaseEnterCaptcha'
  if (!captchaLoaded) return 'auth.captchaExpired'
  return null
}

export function canCompleteRegistration(
  form: { nickname: string; password: string; confirmPassword: string; captchaAnswer: string },
  captchaLoaded: boolean,
): boolean {
  return (
    form.nickname.trim() !== '' &&
    form.password.length >= MIN_PASSWORD_LENGTH &&
    form.password === form.confirmPassword &&
    form.captchaAnswer.trim() !== '' &&
    captchaLoaded
  )
}

export function resetPasswordProblem(form: {
  newPassword: string
  confirmPassword: string
  token: string
}): string | null {
  if (!form.newPassword.trim()) return 'signin.reset.enterNewPassword'
  if (form.newPassword.length < MIN_PASSWORD_LENGTH) return 'auth.passwordTooShort'
  if (!form.confirmPassword.trim()) return 'signin.reset.confirmNewPassword'
  if (form.newPassword !== form.confirmPassword) return 'signin.reset.mismatch'
  if (!form.token) return 'signin.reset.linkExpired'
  return null
}

/** A resolved body whose `success` is not true: its text, else the operation's own. */
export function refusal(body: { message?: string; error?: string } | undefined, fallback: string): Error {
  return new Error(refusalText(body) || fallback)
}
