/**
 * Turns every failure of a service call into a plain error free of credentials: no view, log
 * line or error report may show a password, captcha answer, bearer token, API token or signed
 * web token that was part of the request or the reply.
 */

export const REDACTED = '[REDACTED]'

const SECRET_FIELD_NAME =
  /^(?:authorization|proxy-authorization|token|access[_-]?token|refresh[_-]?token|api[_-]?key|secret|password|oldPassword|newPassword|confirmPassword|captchaAnswer)$/i
const API_TOKEN = /qz_[0-9a-f]{64}/gi
const SIGNED_WEB_TOKEN = /eyJ[A-Za-z0-9_-]*\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*/g
const TRANSPORT_CODE = /^[A-Z0-9_]{1,64}$/
const DROPPED_REPLY_KEYS = new Set(['config', 'request', 'cause', '__proto__'])
const MAX_REPLY_DEPTH = 12

export function isSecretFieldName(key: string): boolean {
  return SECRET_FIELD_NAME.test(key)
}

/** The secrets a request carried: its Authorization value (raw and without "Bearer ") and secret JSON fields. */
export function collectRequestSecrets(authorization: unknown, body: unknown): string[] {
  const secrets: string[] = []
  const add = (value: unknown) => {
    if (typeof value === 'string' && value.length > 0 && !secrets.includes(value)) secrets.push(value)
  }
  if (typeof authorization === 'string') {
    add(authorization)
    add(authorization.replace(/^bearer\s+/i, ''))
  }
  let parsed: unknown = body
  if (typeof body === 'string') {
    try {
      parsed = JSON.parse(body)
    } catch {
      parsed = undefined
    }
  }
  if (parsed && typeof parsed === 'object' && !Array.isArray(parsed) && isPlainRecord(parsed)) {
    for (const [key, value] of Object.entries(parsed)) {
      if (isSecretFieldName(key)) add(value)
    }
  }
  // Longer secrets first, so a secret that contains another is blanked whole.
  return secrets.sort((a, b) => b.length - a.length)
}

function isPlainRecord(value: object): value is Record<string, unknown> {
  const proto = Object.getPrototypeOf(value)
  return proto === Object.prototype || proto === null
}

export function blankSecrets(text: string, secrets: readonly string[]): string {
  let result = text
  for (const secret of secrets) result = result.split(secret).join(REDACTED)
  return result.replace(API_TOKEN, REDACTED).replace(SIGNED_WEB_TOKEN, REDACTED)
}

/** Cleans a reply body recursively; values nested more than twelve levels deep become null. */
export function sanitizeReplyData(value: unknown, secrets: readonly string[], depth = 1): unknown {
  if (depth > MAX_REPLY_DEPTH) return null
  if (value === null || value === undefined) return value
  switch (typeof value) {
    case 'string':
      return blankSecrets(value, secrets)
    case 'number':
    case 'boolean':
      return value
    case 'object':
      break
    default:
      return null
  }
  if (Array.isArray(value)) return value.map((item) => sanitizeReplyData(item, secrets, depth + 1))
  const cleaned: Record<string, unknown> = {}
  for (const [key, entry] of Object.entries(value as Record<string, unknown>)) {
    if (DROPPED_REPLY_KEYS.has(key)) continue
    cleaned[key] = isSecretFieldName(key) ? REDACTED : sanitizeReplyData(entry, secrets, depth + 1)
  }
  return cleaned
}

export interface ApiErrorResponse {
  status: number
  data: unknown
}

/** What every failed `apiClient` call rejects with; never the transport's own error object. */
export class ApiError extends Error {
  code?: string
  response?: ApiErrorResponse
  /** Set only when the caller cancelled the request. */
  readonly canceled: boolean

  constructor(
    message: string,
    options: { code?: string; response?: ApiErrorResponse; canceled?: boolean } = {},
  ) {
    super(message)
    this.canceled = options.canceled === true
    this.name = this.canceled ? 'CanceledError' : 'ApiError'
    if (options.code !== undefined) this.code = options.code
    if (options.response !== undefined) this.response = options.response
  }
}

export function isApiError(value: unknown): value is ApiError {
  return value instanceof ApiError
}

export interface TransportFailure {
  message?: unknown
  code?: unknown
  canceled?: boolean
  status?: unknown
  data?: unknown
  authorization?: unknown
  requestBody?: unknown
}

export function buildApiError(failure: TransportFailure): ApiError {
  const secrets = collectRequestSecrets(failure.authorization, failure.requestBody)
  const message =
    typeof failure.message === 'string' ? blankSecrets(failure.message, secrets) : 'API request failed'
  const code =
    typeof failure.code === 'string' && TRANSPORT_CODE.test(failure.code) ? failure.code : undefined
  const status = failure.status
  const response =
    typeof status === 'number' && Number.isInteger(status) && status >= 100 && status <= 599
      ? { status, data: sanitizeReplyData(failure.data, secrets) }
      : undefined
  return new ApiError(message, { code, response, canceled: failure.canceled === true })
}
