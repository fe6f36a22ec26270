import { beforeEach, describe, expect, it } from 'vitest'
import { setLanguage } from '@/core/i18n'
import { ApiError } from './errorSanitizer'
import { failureText, noticeText } from './failureText'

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
    // A code behind several refusals: the service's wording picks the text and gives its values.
    [
      'en',
      refused(
        409,
        '时间与已有记录重叠（2027-01-04 09:00 – 10:00 读书），请调整时间后再保存',
        'RECORD_OVERLAP',
      ),
      'The time overlaps an existing record (2027-01-04 09:00 – 10:00 读书); adjust the time and save again',
    ],
    ['ko', refused(404, '通知不存在', 'NOT_FOUND'), '이 알림은 없습니다'],
    ['en', refused(400, '字段 title 应为字符串', 'INVALID_FIELD'), 'The field title must be text'],
    [
      'en',
      refused(400, '任务标题不能超过500个字符', 'INVALID_FIELD'),
      'The task title may have at most 500 characters',
    ],
    [
      'en',
      refused(400, '一次最多上传1张图片', 'TOO_MANY_FILES'),
      'At most 1 image can be uploaded at a time',
    ],
    [
      'es',
      refused(400, '一次最多上传9张图片', 'TOO_MANY_FILES'),
      'Se pueden subir como máximo 9 imágenes a la vez',
    ],
    [
      'ja',
      refused(429, '登录尝试过于频繁，请30秒后再试', 'TOO_MANY_ATTEMPTS'),
      'ログインの試行が多すぎます。30秒後にもう一度お試しください',
    ],
    // Wording the catalogue does not know: the code's general text, else the service's own words.
    ['en', refused(404, '某种新的东西不存在', 'NOT_FOUND'), 'It does not exist'],
    ['en', refused(400, '一次最多上传几张图片', 'TOO_MANY_FILES'), '一次最多上传几张图片'],
    ['zh', refused(409, '这篇复盘已在其他地方更新', 'REVIEW_CONFLICT'), '这篇复盘已在其他地方更新'],
    ['en', new ApiError('canceled', { code: 'ERR_CANCELED', canceled: true }), 'fallback'],
    ['en', refused(500, ''), 'fallback'],
  ])('in %s: %s', async (language, failure, text) => {
    await setLanguage(language)
    expect(failureText(failure, 'fallback')).toBe(text)
  })
})

describe('a notice the service words without a code', () => {
  it.each([
    ['zh', '密码重置成功，请使用新密码登录', '密码重置成功，请使用新密码登录'],
    ['en', '密码重置成功，请使用新密码登录', 'Your password was reset'],
    ['ko', '密码重置成功，请使用新密码登录', 'Your password was reset'],
    ['zh', undefined, 'Your password was reset'],
  ])('in %s with the service saying %s', async (language, words, shown) => {
    await setLanguage(language)
    expect(noticeText(words, 'Your password was reset')).toBe(shown)
  })
})
