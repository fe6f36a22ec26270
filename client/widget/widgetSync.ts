/**
 * The widget page's synchronizer: one state record per page, refreshed for the current identity
 * (token and environment) and the local calendar day. Only one load is in flight; a sequence
 * number drops every answer that belongs to an older refresh, day or token, and a new day or
 * token empties the record at once, so another account's list is never shown.
 */
import type { Todo } from '@/todos/types'
import type { WidgetDay, WidgetRecord } from './widgetLoad'

export interface WidgetState {
  todos: Todo[]
  records: WidgetRecord[]
  loading: boolean
  /** Message of the last failed refresh. */
  error: string
  /** Set when the todos were read but the records were not. */
  recordsError: string
  /** The last refresh was refused with HTTP status 401. */
  expired: boolean
  updatedAt: Date | null
  /** The local calendar day ("YYYY-MM-DD") the data belongs to. */
  date: string
  loggedIn: boolean
}

export interface WidgetSyncTexts {
  expired: string
  failed: string
  recordsUnavailable: string
}

export interface WidgetSyncOptions {
  readIdentity: () => string
  today: () => string
  load: (identity: string, date: string, signal: AbortSignal) => Promise<WidgetDay>
  publish: (state: WidgetState) => void
  texts: () => WidgetSyncTexts
  now?: () => Date
}

export interface WidgetSync {
  sync: () => string
  refresh: () => Promise<void>
  dispose: () => void
  state: () => WidgetState
}

function pad2(value: number): string {
  return String(value).padStart(2, '0')
}

/** The device's local calendar day. */
export function localDay(at: Date = new Date()): string {
  return `${at.getFullYear()}-${pad2(at.getMonth() + 1)}-${pad2(at.getDate())}`
}

function emptyState(date: string, loggedIn: boolean): WidgetState {
  return {
    todos: [],
    records: [],
    loading: false,
    error: '',
    recordsError: '',
    expired: false,
    updatedAt: null,
    date,
    loggedIn,
  }
}

function statusOf(failure: unknown): number | undefined {
  const status = (failure as { status?: unknown } | null)?.status
  return typeof status === 'number' ? status : undefined
}

export function createWidgetSync(options: WidgetSyncOptions): WidgetSync {
  const now = options.now ?? (() => new Date())
  let identity: string | null = null
  let day = ''
  let sequence = 0
  let disposed = false
  let inFlight: AbortController | null = null
  let state = emptyState(options.today(), false)

  function publish(): void {
    if (!disposed) options.publish({ ...state, todos: [...state.todos], records: [...state.records] })
  }

  function abortInFlight(): void {
    inFlight?.abort()
    inFlight = null
  }

  function sync(): string {
    const currentIdentity = options.readIdentity()
    const currentDay = options.today()
    if (currentIdentity !== identity || currentDay !== day) {
      identity = currentIdentity
      day = currentDay
      sequence += 1
      abortInFlight()
      state = emptyState(currentDay, currentIdentity !== '')
      publish()
    }
    return currentIdentity
  }

  async function refresh(): Promise<void> {
    if (disposed) return
    const current = sync()
    if (!current) return
    abortInFlight()
    const controller = new AbortController()
    inFlight = controller
    const mine = ++sequence
    state = { ...state, loading: true }
    publish()
    const stale = () => disposed || sequence !== mine
    try {
      const loaded = await options.load(current, state.date, controller.signal)
      sync()
      if (stale()) return
      state = {
        ...state,
        todos: loaded.todos,
        records: loaded.records,
        recordsError: loaded.recordsFailed ? options.texts().recordsUnavailable : '',
        loading: false,
        error: '',
        expired: false,
        updatedAt: now(),
      }
    } catch (failure) {
      sync()
      if (stale()) return
      const expired = statusOf(failure) === 401
      const texts = options.texts()
      state = {
        ...state,
        loading: false,
        expired,
        error: expired ? texts.expired : texts.failed,
        ...(expired ? { todos: [], records: [], updatedAt: null } : {}),
      }
    } finally {
      if (inFlight === controller) inFlight = null
    }
    publish()
  }

  function dispose(): void {
    disposed = true
    sequence += 1
    abortInFlight()
    state = { ...state, todos: [], records: [] }
  }

  return { sync, refresh, dispose, state: () => state }
}
