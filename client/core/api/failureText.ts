import { i18n, t, DEFAULT_LANGUAGE } from '@/core/i18n'
import { isApiError } from './errorSanitizer'

// What a person is told about a failed call, in the page's language. The service writes its
// refusals in Simplified Chinese with a code beside them: other languages show the catalogue's
// text for that code. A call that got no reply at all says so in words; the transport's own
// message ("Network Error", "timeout of 10000ms exceeded") is for logs, never for the page.

interface RefusalBody {
  message?: unknown
  error?: unknown
  code?: unknown
}

const text = (value: unknown) => (typeof value === 'string' && value ? value : undefined)

/** The refusal in a reply body, by its code in the page's language, else as the service wrote it. */
export function refusalText(body: unknown): string | undefined {
  const reply = (body ?? {}) as RefusalBody
  const code = text(reply.code)
  if (code && i18n.global.locale.value !== DEFAULT_LANGUAGE) {
    const key = `serviceRefusal.${code}`
    if (i18n.global.te(key, i18n.global.locale.value)) return t(key)
  }
  return text(reply.message) ?? text(reply.error)
}

/** A call that failed: the service's refusal, else words for a missing reply, else the fallback. */
export function failureText(failure: unknown, fallback: string): string {
  if (isApiError(failure)) {
    if (failure.response) return refusalText(failure.response.data) ?? fallback
    if (failure.canceled) return fallback
    return t(failure.code === 'ECONNABORTED' ? 'transportFailure.timeout' : 'transportFailure.unreachable')
  }
  return failure instanceof Error && failure.message ? failure.message : fallback
}
