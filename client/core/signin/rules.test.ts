// @vitest-environment node
import { describe, expect, it } from 'vitest'
import {
  canCompleteRegistration,
  codeSignInProblem,
  isValidEmail,
  passwordSignInProblem,
  resetPasswordProblem,
} from './rules'

describe('e-mail syntax', () => {
  it.each([
    ['a@b.co', true],
    ['  a@b.co  ', true],
    ['a@b', false],
    ['a b@c.de', false],
    ['@b.co', false],
    ['a@@b.co', false],
  ])('%j is valid: %s', (email, valid) => {
    expect(isValidEmail(email)).toBe(valid)
  })
})

describe('code sign-in checks stop at the first problem', () => {
  it.each([
    [{ email: '', emailCode: '' }, 'auth.pleaseEnterEmailAddress'],
    [{ email: 'nope', emailCode: '' }, 'auth.invalidEmail'],
    [{ email: 'a@b.co', emailCode: '  ' }, 'auth.pleaseEnterCode'],
    [{ email: 'a@b.co', emailCode: '12345' }, 'auth.enter6DigitCode'],
    [{ email: 'a@b.co', emailCode: '123456' }, null],
  ])('%j → %s', (form, problem) => {
    expect(codeSignInProblem(form)).toBe(problem)
  })
})

describe('password sign-in checks stop at the first problem', () => {
  const ok = { email: 'a@b.co', password: 'secret1', captchaAnswer: '7' }
  it.each([
    [{ ...ok, email: ' ' }, true, 'auth.pleaseEnterEmailAddress'],
    [{ ...ok, email: 'a@b' }, true, 'auth.invalidEmail'],
    [{ ...ok, password: '   ' }, true, 'auth.pleaseEnterPassword'],
    [{ ...ok, password: '12345' }, true, 'auth.passwordTooShort'],
    [{ ...ok, captchaAnswer: '' }, true, 'auth.pleaseEnterCaptcha'],
    // An answer typed while no picture is loaded cannot be checked by the service.
    [ok, false, 'auth.captchaExpired'],
    [ok, true, null],
  ])('%j with captcha %s → %s', (form, loaded, problem) => {
    expect(passwordSignInProblem(form, loaded)).toBe(problem)
  })
})

describe('password reset checks stop at the first problem', () => {
  const ok = { newPassword: 'secret1', confirmPassword: 'secret1', token: 'abc' }
  it.each([
    [{ ...ok, newPassword: '', confirmPassword: '' }, 'signin.reset.enterNewPassword'],
    [{ ...ok, newPassword: '12345' }, 'auth.passwordTooShort'],
    [{ ...ok, confirmPassword: '' }, 'signin.reset.confirmNewPassword'],
    [{ ...ok, confirmPassword: 'secret2' }, 'signin.reset.mismatch'],
    // Without a token the form can never reach the service.
    [{ ...ok, token: '' }, 'signin.reset.linkExpired'],
    [ok, null],
  ])('%j → %s', (form, problem) => {
    expect(resetPasswordProblem(form)).toBe(problem)
  })
})

describe('the complete-registration button', () => {
  const ok = { nickname: '舟', password: 'secret1', confirmPassword: 'secret1', captchaAnswer: '3' }
  it.each([
    [ok, true, true],
    [{ ...ok, nickname: '  ' }, true, false],
    [{ ...ok, password: '12345', confirmPassword: '12345' }, true, false],
    [{ ...ok, confirmPassword: 'secret2' }, true, false],
    [{ ...ok, captchaAnswer: ' ' }, true, false],
    [ok, false, false],
  ])('%j with captcha %s is enabled: %s', (form, loaded, enabled) => {
    expect(canCompleteRegistration(form, loaded)).toBe(enabled)
  })
})
