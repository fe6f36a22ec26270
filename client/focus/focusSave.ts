// Turning finished focus work into a time record. The service adds the record's hours to the
// linked todo's actual time; the todo is read back to tell the efficiency. A save that fails for
// network reasons is kept in local storage instead of being lost.
import { isApiError } from '@/core/api/apiClient'
import { failureText } from '@/core/api/failureText'
import {
  MIN_RECORD_MS,
  PENDING_KEY,
  efficiencyOf,
  focusRecordBody,
  isTodoSubject,
  workHours,
  type Efficiency,
  type FocusRecordBody,
  type FocusSubject,
} from './timerMath'

export type SaveOutcome =
  | { kind: 'short'; seconds: number }
  | { kind: 'saved'; minutes: number; efficiency: Efficiency | null; todoFailed: string | null }
  | { kind: 'pending' }
  | { kind: 'failed'; message: string; status?: number }

export interface FocusSaveDeps {
  saveRecord(body: FocusRecordBody): Promise<unknown>
  /** The todo as the service has it now (its actual time already counts the new record). */
  readTodo(id: number): Promise<{ actualTime?: number; estimatedTime?: number } | null>
  todosChanged(): void
}

export interface FocusWork {
  subject: FocusSubject | null
  workMs: number
  /** The end of the work: the phase end for an automatic end, else now. */
  endMs: number
}

/** A failure without an HTTP status, or a 5xx: the record may be sent again later. */
export function isNetworkFailure(failure: unknown): boolean {
  if (!isApiError(failure)) return false
  const status = failure.response?.status
  return typeof status !== 'number' || status <= 0 || status >= 500
}

export function appendPending(body: FocusRecordBody, addedHours: number): boolean {
  try {
    const list: unknown = JSON.parse(localStorage.getItem(PENDING_KEY) ?? '[]')
    const kept = Array.isArray(list) ? list : []
    const { content, startTime, endTime, tags, todoId, importSource } = body
    kept.push({ content, startTime, endTime, tags, todoId, importSource, addedHours })
    localStorage.setItem(PENDING_KEY, JSON.stringify(kept))
    return true
  } catch {
    return false
  }
}

export async function saveFocusWork(work: FocusWork, deps: FocusSaveDeps): Promise<SaveOutcome> {
  if (work.workMs < MIN_RECORD_MS) return { kind: 'short', seconds: Math.floor(work.workMs / 1000) }
  const body = focusRecordBody(work.subject, work.endMs - work.workMs, work.endMs)
  const hours = workHours(work.workMs)
  try {
    await deps.saveRecord(body)
  } catch (failure) {
    if (isNetworkFailure(failure)) {
      return appendPending(body, hours)
        ? { kind: 'pending' }
        : { kind: 'failed', message: failureText(failure, String(failure)) }
    }
    const status = isApiError(failure) ? failure.response?.status : undefined
    const message = failureText(failure, '')
    return { kind: 'failed', message, ...(status ? { status } : {}) }
  }
  const minutes = Math.round(work.workMs / 60_000)
  if (!isTodoSubject(work.subject)) return { kind: 'saved', minutes, efficiency: null, todoFailed: null }
  try {
    const todo = await deps.readTodo(work.subject.id)
    deps.todosChanged()
    if (!todo) return { kind: 'saved', minutes, efficiency: null, todoFailed: '' }
    const actual = Math.round((todo.actualTime ?? 0) * 100) / 100
    return { kind: 'saved', minutes, efficiency: efficiencyOf(actual, todo.estimatedTime), todoFailed: null }
  } catch (failure) {
    return {
      kind: 'saved',
      minutes,
      efficiency: null,
      todoFailed: failure instanceof Error ? failure.message : '',
    }
  }
}
