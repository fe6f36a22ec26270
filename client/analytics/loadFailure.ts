/**
 * What the analytics page says when a load fails: the service's own message when it gave one,
 * else the page's fixed text; never the transport's English ("Network Error", "Request failed
 * with status code 500").
 */
import { isApiError } from '@/core/api/errorSanitizer'

/** A 2xx reply with `success` false; its message is the service's. */
export class ServiceRefusal extends Error {
  constructor(message: string) {
    super(message)
    this.name = 'ServiceRefusal'
  }
}

export function loadFailureText(failure: unknown, fallback: string): string {
  if (isApiError(failure)) {
    const message = (failure.response?.data as { message?: unknown } | undefined)?.message
    return typeof message === 'string' && message.trim() ? message : fallback
  }
  if (failure instanceof ServiceRefusal && failure.message.trim()) return failure.message
  return fallback
}
