/**
 * The widget's two service reads for one day: today's todos and today's time records, sent at the
 * same time with their own plain requests (the widget does not load the web client's HTTP client).
 * A refused token (401) on either read fails the load; the records may fail alone.
 */
import { apiBaseUrlFor } from '@/core/api/apiEnvironment'
import { widgetTodoList } from '@/todos/widgetFeed'
import type { Todo } from '@/todos/types'

export const WIDGET_REQUEST_TIMEOUT_MS = 10_000

/** The record fields the widget reads; the service writes camelCase, older data snake_case. */
export interface WidgetRecord {
  startTime?: string
  endTime?: string
  start_time?: string
  end_time?: string
  tags?: string[]
}

export interface WidgetDay {
  todos: Todo[]
  records: WidgetRecord[]
  /** True when the todos were read but the records were not. */
  recordsFailed: boolean
}

/** A failed read; `status` is the HTTP status when the service answered. */
export class WidgetRequestError extends Error {
  constructor(
    message: string,
    readonly status?: number,
  ) {
    super(message)
    this.name = 'WidgetRequestError'
  }
}

/** The identity is the JSON text of [token, environment]; "" when signed out. */
export function widgetIdentity(token: string | null, environment: string | null): string {
  return token ? JSON.stringify([token, environment ?? 'build']) : ''
}

export function splitIdentity(identity: string): { token: string; environment: string } {
  const [token, environment] = JSON.parse(identity) as [string, string]
  return { token, environment }
}

type Fetch = typeof fetch

/** GET `url` with the bearer token; aborted by `signal` or after the time-out. */
export async function getEnvelope(
  url: string,
  token: string,
  signal: AbortSignal,
  fetchImpl: Fetch = fetch,
  timeoutMs = WIDGET_REQUEST_TIMEOUT_MS,
): Promise<{ success?: boolean; data?: unknown }> {
  const controller = new AbortController()
  const stop = () => controller.abort()
  if (signal.aborted) stop()
  else signal.addEventListener('abort', stop, { once: true })
  const timer = setTimeout(stop, timeoutMs)
  try {
    let response: Response
    try {
      response = await fetchImpl(url, {
        method: 'GET',
        headers: { Authorization: `Bearer ${token}`, Accept: 'application/json' },
        signal: controller.signal,
      })
    } catch (failure) {
      throw new WidgetRequestError(failure instanceof Error ? failure.message : String(failure))
    }
    if (!response.ok) throw new WidgetRequestError(`HTTP ${response.status}`, response.status)
    try {
      return (await response.json()) as { success?: boolean; data?: unknown }
    } catch {
      throw new WidgetRequestError('Invalid JSON reply', response.status)
    }
  } finally {
    clearTimeout(timer)
    signal.removeEventListener('abort', stop)
  }
}

function recordList(body: { success?: boolean; data?: unknown }): WidgetRecord[] | null {
  if (body.success !== true) return null
  if (Array.isArray(body.data)) return body.data as WidgetRecord[]
  const nested = (body.data as { records?: unknown } | null | undefined)?.records
  return Array.isArray(nested) ? (nested as WidgetRecord[]) : null
}

/** Reads the todos and the records of `date` for `identity`. */
export async function loadWidgetDay(
  identity: string,
  date: string,
  signal: AbortSignal,
  fetchImpl: Fetch = fetch,
): Promise<WidgetDay> {
  const { token, environment } = splitIdentity(identity)
  const base = apiBaseUrlFor(environment)
  const day = encodeURIComponent(date)
  const [todoRead, recordRead] = await Promise.allSettled([
    getEnvelope(`${base}/todos?taskDate=${day}`, token, signal, fetchImpl),
    getEnvelope(`${base}/records?startDate=${day}&endDate=${day}&limit=100`, token, signal, fetchImpl),
  ])
  if (todoRead.status === 'rejected') throw todoRead.reason
  const todos = widgetTodoList(todoRead.value)
  if (recordRead.status === 'rejected') {
    const failure = recordRead.reason as WidgetRequestError
    if (failure?.status === 401) throw failure
    return { todos, records: [], recordsFailed: true }
  }
  const records = recordList(recordRead.value)
  return { todos, records: records ?? [], recordsFailed: records === null }
}
