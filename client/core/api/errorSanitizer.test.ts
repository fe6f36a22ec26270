// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { REDACTED, buildApiError, collectRequestSecrets, sanitizeReplyData } from './errorSanitizer'

const API_TOKEN = `qz_${'a1B2c3D4'.repeat(8)}`
const SIGNED_TOKEN = 'eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2lnbmF0dXJlLXBhcnQ_-'

function nest(levels: number): unknown {
  let value: unknown = 'leaf'
  for (let i = 0; i < levels; i++) value = { next: value }
  return value
}

function depthKept(value: unknown): number {
  let depth = 0
  let current = value as { next?: unknown } | null
  while (current && typeof current === 'object') {
    depth++
    current = current.next as { next?: unknown } | null
  }
  return depth
}

describe('secrets collected from the request', () => {
  it.each([
    ['Bearer header, raw and bare', 'Bearer abc123', undefined, ['Bearer abc123', 'abc123']],
    ['bearer in any case with several blanks', 'bEaReR   tok', undefined, ['bEaReR   tok', 'tok']],
    [
      'secret JSON text fields',
      undefined,
      JSON.stringify({ password: 'hunter22', email: 'a@b.c' }),
      ['hunter22'],
    ],
    [
      'secret field names ignore case',
      undefined,
      { PassWord: 'p1', Access_Token: 't1', 'api-key': 'k1' },
      ['p1', 't1', 'k1'],
    ],
    [
      'captcha answer and password changes',
      undefined,
      { captchaAnswer: '17', oldPassword: 'o', newPassword: 'n' },
      ['17', 'o', 'n'],
    ],
    ['a body that does not parse is ignored', undefined, '{password:', []],
    ['empty and non-text values are not collected', '', { password: '', token: 42 }, []],
    ['nested fields are not collected', undefined, { profile: { password: 'deep' } }, []],
  ])('%s', (_name, authorization, body, expected) => {
    expect(collectRequestSecrets(authorization, body).sort()).toEqual([...expected].sort())
  })
})

describe('error message', () => {
  it.each([
    [
      'the stored token inside the message',
      'failed for Bearer tok-9',
      'Bearer tok-9',
      undefined,
      `failed for ${REDACTED}`,
    ],
    [
      'a password from the body',
      'bad hunter22 here',
      undefined,
      { password: 'hunter22' },
      `bad ${REDACTED} here`,
    ],
    ['an API token anywhere', `key ${API_TOKEN} rejected`, undefined, undefined, `key ${REDACTED} rejected`],
    [
      'an API token in upper case',
      `key ${API_TOKEN.toUpperCase().replace('QZ_', 'qz_')}`,
      undefined,
      undefined,
      `key ${REDACTED}`,
    ],
    ['a signed web token', `jwt ${SIGNED_TOKEN} expired`, undefined, undefined, `jwt ${REDACTED} expired`],
    ['qz_ with too few digits stays', `qz_${'a'.repeat(63)}`, undefined, undefined, `qz_${'a'.repeat(63)}`],
  ])('blanks %s', (_name, message, authorization, body, expected) => {
    expect(buildApiError({ message, authorization, requestBody: body }).message).toBe(expected)
  })

  it.each([[undefined], [42], [{ text: 'x' }], [null]])(
    'a non-text message %j becomes the fixed text',
    (message) => {
      expect(buildApiError({ message }).message).toBe('API request failed')
    },
  )
})

describe('transport code', () => {
  it.each([
    ['ERR_BAD_REQUEST', 'ERR_BAD_REQUEST'],
    ['ECONNABORTED', 'ECONNABORTED'],
    ['err_network', undefined],
    ['A'.repeat(64), 'A'.repeat(64)],
    ['A'.repeat(65), undefined],
    ['ERR-NETWORK', undefined],
    [404, undefined],
  ])('%j is kept as %j', (code, expected) => {
    expect(buildApiError({ message: 'x', code }).code).toBe(expected)
  })
})

describe('reply body', () => {
  it('a failed login echoing the password shows it blanked in message and data', () => {
    const error = buildApiError({
      message: 'Request failed with status code 400',
      code: 'ERR_BAD_REQUEST',
      status: 400,
      data: { success: false, message: 'wrong password hunter22 for a@b.c', echo: { password: 'hunter22' } },
      requestBody: JSON.stringify({ email: 'a@b.c', password: 'hunter22' }),
    })
    expect(JSON.stringify(error)).not.toContain('hunter22')
    expect(error.response).toEqual({
      status: 400,
      data: { success: false, message: `wrong password ${REDACTED} for a@b.c`, echo: { password: REDACTED } },
    })
  })

  it.each([
    ['a number', 12345],
    ['an object', { value: 'abc' }],
    ['a list', ['abc']],
    ['null', null],
  ])('a reply field named token becomes the marker even when it is %s', (_name, value) => {
    expect(sanitizeReplyData({ data: { token: value } }, [])).toEqual({ data: { token: REDACTED } })
  })

  it('drops transport internals and prototype keys', () => {
    const body = JSON.parse(
      '{"ok":1,"config":{"headers":{}},"request":{},"cause":"x","__proto__":{"polluted":true}}',
    )
    const cleaned = sanitizeReplyData(body, []) as Record<string, unknown>
    expect(cleaned).toEqual({ ok: 1 })
    expect(Object.getPrototypeOf(cleaned)).toBe(Object.prototype)
    expect(({} as Record<string, unknown>).polluted).toBeUndefined()
  })

  it('keeps primitives, cleans lists element by element, and nulls functions and symbols', () => {
    const data = {
      flag: true,
      count: 3,
      none: null,
      items: [`t ${SIGNED_TOKEN}`, 2],
      run: () => 1,
      sym: Symbol('s'),
    }
    expect(sanitizeReplyData(data, [])).toEqual({
      flag: true,
      count: 3,
      none: null,
      items: [`t ${REDACTED}`, 2],
      run: null,
      sym: null,
    })
  })

  it.each([
    [11, 11],
    [12, 12],
    [13, 12],
    [40, 12],
  ])('a reply nested %i levels keeps %i levels and null below', (levels, kept) => {
    expect(depthKept(sanitizeReplyData(nest(levels), []))).toBe(kept)
  })

  it.each([
    [99, false],
    [100, true],
    [599, true],
    [600, false],
    [401.5, false],
    ['401', false],
  ])('status %j attaches a response: %s', (status, attached) => {
    expect(buildApiError({ message: 'x', status, data: {} }).response !== undefined).toBe(attached)
  })

  it('a cancelled request is named CanceledError and flagged', () => {
    const error = buildApiError({ message: 'canceled', code: 'ERR_CANCELED', canceled: true })
    expect([error.name, error.canceled, error.code, error.response]).toEqual([
      'CanceledError',
      true,
      'ERR_CANCELED',
      undefined,
    ])
  })
})
