// The assistant's own small HTTP client (not `ApiClient`): the base address is fixed when the page
// loads, the bearer token is read at every request, and a failure carries `response` {status, data}
// the way the assistant's failure table reads it.

import { apiBaseUrlFor, API_ENVIRONMENT_KEY } from '@/core/api/apiEnvironment'
import { AUTH_TOKEN_KEY } from '@/core/api/apiClient'
import { t } from '@/core/i18n'
import type { ParseReply, RecordConflict, RecordConflictDraft } from './types'
import { refusalText } from '@/core/api/failureText'

export const RECORD_PARSE_TIMEOUT_MS = 100_000

function stored(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

const BASE_URL = apiBaseUrlFor(stored(API_ENVIRONMENT_KEY))

export class AssistantRequestError extends Error {
  response?: { status: number; data: unknown }
  code?: string
  constructor(message: string, response?: { status: number; data: unknown }, code?: string) {
    super(message)
    this.name = 'AssistantRequestError'
    this.response = response
    this.code = code
  }
}

function messageOf(data: unknown): string | null {
  if (data && typeof data === 'object') {
    const refusal = refusalText(data)
    if (refusal) return refusal
  }
  return null
}

function codeOf(data: unknown): string | undefined {
  const code = data && typeof data === 'object' ? (data as { code?: unknown }).code : undefined
  return typeof code === 'string' ? code : undefined
}

async function post<T>(path: string, body: unknown, signal?: AbortSignal): Promise<T> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' }
  const token = stored(AUTH_TOKEN_KEY)
  if (token) headers.Authorization = `Bearer ${token}`
  const reply = await fetch(`${BASE_URL}${path}`, {
    method: 'POST',
    headers,
    body: JSON.stringify(body),
    signal,
  })
  let data: unknown
  try {
    data = await reply.json()
  } catch {
    data = { message: t('assistant.requestFailed') }
  }
  if (!reply.ok) {
    throw new AssistantRequestError(
      messageOf(data) ?? t('assistant.requestFailed'),
      { status: reply.status, data },
      codeOf(data),
    )
  }
  const envelope = data as { success?: unknown; data?: T }
  if (!envelope || envelope.success !== true) {
    throw new AssistantRequestError(
      messageOf(data) ?? t('assistant.requestFailed'),
      { status: reply.status, data },
      codeOf(data),
    )
  }
  return envelope.data as T
}

export interface RecordParseRequest {
  text: string
  referenceDate: string
  timeZone: string
}

export const assistantClient = {
  /** General reading; the page's day and moment go along so that "今天" is the user's today. */
  parse(
    text: string,
    context?: { referenceDate?: string; timeZone?: string; now?: string },
  ): Promise<ParseReply> {
    return post<ParseReply>('/ai/assistant/parse', { text, ...context })
  },

  /** Record-mode reading for the capture box; aborted after 100 s or by the caller's signal. */
  async parseRecords(request: RecordParseRequest, signal?: AbortSignal): Promise<ParseReply> {
    const timer = new AbortController()
    let timedOut = false
    const timeout = setTimeout(() => {
      timedOut = true
      timer.abort()
    }, RECORD_PARSE_TIMEOUT_MS)
    const onAbort = () => timer.abort()
    signal?.addEventListener('abort', onAbort)
    try {
      const reply = await post<ParseReply>(
        '/ai/assistant/parse',
        { ...request, mode: 'records' },
        timer.signal,
      )
      if (!reply || reply.recordsOnly !== true)
        throw new AssistantRequestError(t('assistant.records.unsupported'))
      return reply
    } catch (failure) {
      if (timedOut) throw new AssistantRequestError(t('assistant.records.timeout'), undefined, 'AI_TIMEOUT')
      throw failure
    } finally {
      clearTimeout(timeout)
      signal?.removeEventListener('abort', onAbort)
    }
  },

  async recordConflicts(records: RecordConflictDraft[]): Promise<{ conflicts?: RecordConflict[] }> {
    return post<{ conflicts?: RecordConflict[] }>('/ai/assistant/record-conflicts', { records })
  },
}
