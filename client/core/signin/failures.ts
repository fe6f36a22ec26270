import { isApiError } from '@/core/api/errorSanitizer'
import { failureText, refusalText } from '@/core/api/failureText'

/** The HTTP status of a failed call, when the service answered at all. */
export function statusOf(failure: unknown): number | undefined {
  return isApiError(failure) ? failure.response?.status : undefined
}

/** The service's refusal, in the page's language when its code is known. */
function replyMessageOf(failure: unknown): string | undefined {
  if (!isApiError(failure) || !failure.response) return undefined
  const data = failure.response.data as { message?: unknown; code?: unknown } | undefined
  return typeof data?.message === 'string' && data.message ? refusalText(data) : undefined
}

/**
 * "The service's message, else a fixed text": a refusal raised from a resolved body carries the
 * service's text as its own message; a transport failure's own message is never shown here.
 */
export function serviceText(failure: unknown, fallback: string): string {
  if (isApiError(failure)) return replyMessageOf(failure) ?? fallback
  return failure instanceof Error && failure.message ? failure.message : fallback
}

/** "The error's message, else a fixed text": the service's text first; a missing reply in words. */
export function errorText(failure: unknown, fallback: string): string {
  return replyMessageOf(failure) ?? failureText(failure, fallback)
}
