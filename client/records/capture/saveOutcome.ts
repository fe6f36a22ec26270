// What a failed save means for the draft: a refusal proves nothing was stored (safe to retry), any
// other failure after the request left leaves the outcome unknown.

import { t } from '@/core/i18n'
import { RECORD_SESSION_CHANGED } from '../store'
import { refusalText } from '@/core/api/failureText'

export type SaveFailureKind = 'refused' | 'unknown' | 'notSent'

interface FailureLike {
  code?: unknown
  response?: { status?: unknown; data?: { message?: unknown; error?: unknown } }
  message?: unknown
}

export function failureStatus(error: unknown): number | null {
  const status = (error as FailureLike | null)?.response?.status
  return typeof status === 'number' ? status : null
}

export function classifyFailure(error: unknown, sent: boolean): SaveFailureKind {
  if (!sent) return 'notSent'
  const failure = error as FailureLike | null
  if (failure?.code === RECORD_SESSION_CHANGED) return 'refused'
  const status = failureStatus(error)
  if (status !== null && status >= 400 && status <= 499 && status !== 408) return 'refused'
  // A reply saying "not saved" without an HTTP error is also a refusal.
  if (
    failure &&
    (failure as { name?: unknown }).name === 'RecordStoreError' &&
    status === null &&
    failure.code === undefined
  ) {
    return 'refused'
  }
  return 'unknown'
}

export function serviceMessage(error: unknown): string | null {
  const data = (error as FailureLike | null)?.response?.data
  const text = refusalText(data)
  return typeof text === 'string' && text ? text : null
}

/** The text of a save that failed with a refusal or before anything was sent. */
export function saveFailureText(error: unknown): string {
  const status = failureStatus(error)
  const message = serviceMessage(error)
  const own = (error as FailureLike | null)?.message
  const ownText = typeof own === 'string' && own ? own : null
  if (status === 408) return t('recordPage.capture.timeout408')
  if (status === 413) return t('recordPage.capture.tooLarge413')
  if (status === 400) return message ?? t('recordPage.capture.invalid400')
  if (status === 409) return message ?? t('recordPage.capture.overlap')
  if (status !== null)
    return message ?? t('recordPage.capture.failedCode', { code: status, msg: ownText ?? '' })
  const code = (error as FailureLike | null)?.code
  if (code === 'ECONNABORTED' || code === 'ETIMEDOUT') return t('recordPage.capture.clientTimeout')
  return ownText ? t('recordPage.capture.failedMsg', { msg: ownText }) : t('recordPage.capture.failed')
}
