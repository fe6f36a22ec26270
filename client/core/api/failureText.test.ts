import { beforeEach, describe, expect, it } from 'vitest'
import { setLanguage } from '@/core/i18n'
import { ApiError } from './errorSanitizer'
import { failureText } from './failureText'

const refused = (status: number, message: string, code?: string) =>
  new ApiError(`Request failed with status code ${status}`, {
    code: 'ERR_BAD_REQUEST',
    response: { status, data: { success: false, message, error: message, code } },
  })

describe('what a failed call tells the person', () => {
  beforeEach(() => localStorage.clear())

  it.each([
    ['en', refused(400, '验证码错误，请重新输入', 'CAPTCHA_WRONG'), 'Wrong captcha, please try again'],
    [
      'ja',
      refused(501, '本地服务不支持微信登录', 'PROVIDER_UNAVAILABLE'),
      'ローカルサービスは WeChat ログインに対応していません。メールのコードかパスワードでログインしてください',
    ],
    ['zh', refused(400, '验证码错误，请重新输入', 'CAPTCHA_WRONG'), '验证码错误，请重新输入'],
    ['en', refused(400, '没有译文的拒绝', 'SOMETHING_NEW'), '没有译文的拒绝'],
    [
      'en',
      new ApiError('Network Error', { code: 'ERR_NETWORK' }),
      'The service cannot be reached; check the connection or try again later',
    ],
    ['zh', new ApiError('Network Error', { code: 'ERR_NETWORK' }), '无法连接到服务，请检查网络或稍后再试'],
    [
      'es',
      new ApiError('timeout of 10000ms exceeded', { code: 'ECONNABORTED' }),
      'El servicio tardó demasiado en responder; inténtalo más tarde',
    ],
    ['en', new ApiError('canceled', { code: 'ERR_CANCELED', canceled: true }), 'fallback'],
    ['en', refused(500, ''), 'fallback'],
  ])('in %s: %s', async (language, failure, text) => {
    await setLanguage(language)
    expect(failureText(failure, 'fallback')).toBe(text)
  })
})
