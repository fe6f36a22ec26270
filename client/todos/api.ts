/**
 * Todo endpoints and the per-view list object. Requests go through `apiClient`, so they follow
 * the base-address rule (the local service when `api_environment` is "local") and carry the
 * token stored at send time. Endpoint functions return the reply body unchanged.
 */
import { reactive } from 'vue'
import { apiClient } from '@/core/api/apiClient'
import type { ApiEnvelope, ApiRequestOptions } from '@/core/api/types'
import { t } from '@/core/i18n'
import { signalTodosChanged } from '@/core/api/todoChanges'
import { normaliseTitleHashtags } from './titleHashtags'
import type {
  InboxCategory,
  ScheduleBlockId,
  ScheduleBlockInput,
  SortOrderItem,
  Todo,
  TodoChanges,
  TodoDraft,
  TodoScheduleBlock,
  TodoStatus,
} from './types'
import { refusalText } from '@/core/api/failureText'

/** `taskDate` null asks for the inbox; leaving it out asks for every todo. */
export interface TodoListQuery {
  taskDate?: string | null
  status?: TodoStatus | readonly TodoStatus[] | string
}

export interface TodoSearchQuery {
  q?: string
  status?: string
  isImportant?: boolean
  priority?: number
  dateFrom?: string
  dateTo?: string
  /** "completedAt" searches by completion day, paged, in `timeZone`. */
  dateField?: 'completedAt'
  page?: number
  pageSize?: number
  timeZone?: string
  limit?: number
}

export interface TodoSearchData {
  todos: Todo[]
  total: number
  page?: number
  hasMore?: boolean
}

export interface RescheduleData {
  count: number
  groupCount?: number
}

/** A request pinned to one account: its own token and, optionally, base address. */
export interface PinnedRequest {
  token?: string
  baseURL?: string
  signal?: AbortSignal
}

export const COMPLETION_SEARCH_PAGE_SIZE = 30

function requestOptions(
  pinned: PinnedRequest | undefined,
  params?: Record<string, unknown>,
): ApiRequestOptions {
  const options: ApiRequestOptions = {}
  if (params) options.params = params
  if (pinned?.token) options.headers = { Authorization: `Bearer ${pinned.token}` }
  if (pinned?.baseURL) options.baseURL = pinned.baseURL
  if (pinned?.signal) options.signal = pinned.signal
  return options
}

function statusParam(status: TodoListQuery['status']): string | undefined {
  if (status === undefined || status === '') return undefined
  return typeof status === 'string' ? status : status.join(',')
}

function todoPath(id: number, rest = ''): string {
  return `/todos/${encodeURIComponent(id)}${rest}`
}

function listParams(query: TodoListQuery): Record<string, unknown> {
  const params: Record<string, unknown> = {}
  if (query.taskDate !== undefined) params.taskDate = query.taskDate === null ? 'null' : query.taskDate
  const status = statusParam(query.status)
  if (status) params.status = status
  return params
}

function searchParams(query: TodoSearchQuery): Record<string, unknown> {
  const params: Record<string, unknown> = {}
  for (const [key, value] of Object.entries(query)) {
    if (value === undefined || value === null || value === '') continue
    params[key] = typeof value === 'boolean' ? String(value) : value
  }
  if (query.dateField === 'completedAt') {
    params.page = query.page ?? 1
    params.pageSize = query.pageSize ?? COMPLETION_SEARCH_PAGE_SIZE
  }
  return params
}

export const todoEndpoints = {
  list(query: TodoListQuery = {}, pinned?: PinnedRequest) {
    return apiClient.get<Todo[]>('/todos', requestOptions(pinned, listParams(query)))
  },
  range(dateFrom: string, dateTo: string, status?: string, pinned?: PinnedRequest) {
    const params: Record<string, unknown> = { dateFrom, dateTo }
    if (status) params.status = status
    return apiClient.get<Todo[]>('/todos/range', requestOptions(pinned, params))
  },
  search(query: TodoSearchQuery, pinned?: PinnedRequest) {
    return apiClient.get<TodoSearchData>('/todos/search', requestOptions(pinned, searchParams(query)))
  },
  get(id: number, pinned?: PinnedRequest) {
    return apiClient.get<Todo>(todoPath(id), requestOptions(pinned))
  },
  create(todo: TodoDraft, pinned?: PinnedRequest) {
    return apiClient.post<Todo>('/todos', todo, requestOptions(pinned))
  },
  update(id: number, changes: TodoChanges, pinned?: PinnedRequest) {
    return apiClient.put<Todo>(todoPath(id), changes, requestOptions(pinned))
  },
  remove(id: number, pinned?: PinnedRequest) {
    return apiClient.delete<unknown>(todoPath(id), requestOptions(pinned))
  },
  endRecurrence(id: number, endDate: string, pinned?: PinnedRequest) {
    return apiClient.put<Todo>(todoPath(id, '/end-recurrence'), { endDate }, requestOptions(pinned))
  },
  reschedule(id: number, taskDate: string, includeChildren: boolean, pinned?: PinnedRequest) {
    return apiClient.put<RescheduleData>(
      todoPath(id, '/reschedule'),
      { taskDate, includeChildren },
      requestOptions(pinned),
    )
  },
  rescheduleOverdue(beforeDate: string, taskDate: string, pinned?: PinnedRequest) {
    return apiClient.put<RescheduleData>(
      '/todos/reschedule-overdue',
      { beforeDate, taskDate },
      requestOptions(pinned),
    )
  },
}

/** Groups moved by an overdue move; an older service reports only the count. */
export function movedGroupCount(data: RescheduleData | undefined): number {
  if (!data) return 0
  return typeof data.groupCount === 'number' ? data.groupCount : data.count
}

// ----- failures -----

/** A refusal with the service's words when it gave any, else the operation's own text. */
export class TodoRequestError extends Error {
  readonly code?: string
  constructor(message: string, code?: string) {
    super(message)
    this.name = 'TodoRequestError'
    this.code = code
  }
}

function refusal(body: Partial<ApiEnvelope> | undefined, fallback: string): TodoRequestError {
  return new TodoRequestError(refusalText(body) || fallback, body?.code)
}

/** The text for `error`: the reply's message, else the operation's text. */
export function todoFailureText(failure: unknown, fallback: string): string {
  if (failure instanceof TodoRequestError) return failure.message
  if (typeof failure === 'object' && failure !== null) {
    const data = (failure as { response?: { data?: { message?: unknown } } }).response?.data
    if (typeof data?.message === 'string' && data.message) return refusalText(data) ?? data.message
  }
  return fallback
}

function successful<T>(body: ApiEnvelope<T>, fallback: string): T {
  if (body?.success !== true) throw refusal(body, fallback)
  return body.data as T
}

// ----- schedule blocks and inbox categories -----

export const todoScheduleApi = {
  async listBlocks(pinned?: PinnedRequest): Promise<TodoScheduleBlock[]> {
    const body = await apiClient.get<TodoScheduleBlock[]>('/todos/schedule-blocks', requestOptions(pinned))
    if (body?.success !== true || !Array.isArray(body.data))
      throw new TodoRequestError(t('todo.schedule.readFailed'))
    return body.data
  },
  async addBlock(todoId: number, block: ScheduleBlockInput, pinned?: PinnedRequest) {
    const body = await apiClient.post<TodoScheduleBlock>(
      todoPath(todoId, '/schedule-blocks'),
      block,
      requestOptions(pinned),
    )
    return successful(body, t('todo.schedule.saveFailed'))
  },
  /** `blockId` "primary" changes the todo's own planned span. */
  async changeBlock(
    todoId: number,
    blockId: ScheduleBlockId,
    block: ScheduleBlockInput,
    pinned?: PinnedRequest,
  ) {
    const body = await apiClient.put<TodoScheduleBlock | Todo>(
      todoPath(todoId, `/schedule-blocks/${encodeURIComponent(blockId)}`),
      block,
      requestOptions(pinned),
    )
    return successful(body, t('todo.schedule.saveFailed'))
  },
  /** `blockId` "primary" clears the todo's own planned span and leaves its other blocks. */
  async removeBlock(todoId: number, blockId: ScheduleBlockId, pinned?: PinnedRequest) {
    const body = await apiClient.delete<unknown>(
      todoPath(todoId, `/schedule-blocks/${encodeURIComponent(blockId)}`),
      requestOptions(pinned),
    )
    return successful(body, t('todo.schedule.deleteFailed'))
  },
}

export async function fetchInboxCategories(pinned?: PinnedRequest): Promise<InboxCategory[]> {
  const body = await apiClient.get<InboxCategory[]>('/inbox-categories', requestOptions(pinned))
  if (body?.success !== true || !Array.isArray(body.data))
    throw refusal(body, t('todo.inbox.categoriesFailed'))
  return body.data
}

// ----- the per-view list object -----

export interface TodoCallOptions {
  /** Leaves `loading` untouched. */
  silent?: boolean
  pinned?: PinnedRequest
}

// Reorders of the whole window run one after another, so two quick moves cannot interleave.
let sortOrderQueue: Promise<unknown> = Promise.resolve()

/**
 * Writes a manual order: all updates at once, then the change signal (also after a partial
 * failure, so views re-read the true order), then the first failure if any.
 */
export function batchUpdateSortOrder(items: readonly SortOrderItem[], pinned?: PinnedRequest): Promise<void> {
  const run = async () => {
    const results = await Promise.allSettled(
      items.map((item) =>
        todoEndpoints.update(item.id, { sortOrder: item.sortOrder, isPinned: false }, pinned).then((body) => {
          if (body?.success !== true) throw refusal(body, t('todo.api.updateFailed'))
          return body
        }),
      ),
    )
    signalTodosChanged()
    const failed = results.find((result): result is PromiseRejectedResult => result.status === 'rejected')
    if (failed) {
      console.error('[todos] sort order batch failed:', failed.reason)
      throw failed.reason
    }
  }
  const result = sortOrderQueue.then(run, run)
  sortOrderQueue = result.catch(() => undefined)
  return result
}

/** A todo view's own list object: the last list read, and the operations that change todos. */
export function createTodoApi() {
  const state = reactive({ todos: [] as Todo[], loading: false, error: '' })
  let running = 0

  async function tracked<T>(options: TodoCallOptions | undefined, work: () => Promise<T>, fallback: string) {
    const visible = !options?.silent
    if (visible) {
      running += 1
      state.loading = true
    }
    try {
      return await work()
    } catch (failure) {
      state.error = todoFailureText(failure, fallback)
      throw failure
    } finally {
      if (visible) {
        running -= 1
        state.loading = running > 0
      }
    }
  }

  function replaceEntry(todo: Todo): void {
    const index = state.todos.findIndex((entry) => entry.id === todo.id)
    if (index >= 0) state.todos.splice(index, 1, todo)
  }

  async function fetchTodos(
    taskDate?: string | null,
    status?: TodoListQuery['status'],
    options?: TodoCallOptions,
  ) {
    const fallback = t('todo.api.fetchFailed')
    return tracked(
      options,
      async () => {
        const query: TodoListQuery = {}
        if (taskDate !== undefined) query.taskDate = taskDate
        if (status !== undefined) query.status = status
        const list = successful(await todoEndpoints.list(query, options?.pinned), fallback)
        if (!Array.isArray(list)) throw new TodoRequestError(fallback)
        state.todos = list
        return list
      },
      fallback,
    )
  }

  async function fetchTodosRange(
    dateFrom: string,
    dateTo: string,
    status?: string,
    options?: TodoCallOptions,
  ) {
    const fallback = t('todo.api.rangeFailed')
    return tracked(
      options,
      async () => {
        const list = successful(
          await todoEndpoints.range(dateFrom, dateTo, status, options?.pinned),
          fallback,
        )
        if (!Array.isArray(list)) throw new TodoRequestError(fallback)
        state.todos = list
        return list
      },
      fallback,
    )
  }

  async function createTodo(todo: TodoDraft, options?: TodoCallOptions) {
    const fallback = t('todo.api.createFailed')
    return tracked(
      options,
      async () => {
        const created = successful(
          await todoEndpoints.create(normaliseTitleHashtags(todo), options?.pinned),
          fallback,
        )
        state.todos.unshift(created)
        signalTodosChanged()
        return created
      },
      fallback,
    )
  }

  async function updateTodo(id: number, changes: TodoChanges, options?: TodoCallOptions) {
    const fallback = t('todo.api.updateFailed')
    return tracked(
      options,
      async () => {
        const updated = successful(await todoEndpoints.update(id, changes, options?.pinned), fallback)
        if (updated) replaceEntry(updated)
        signalTodosChanged()
        return updated
      },
      fallback,
    )
  }

  async function deleteTodo(id: number, options?: TodoCallOptions) {
    const fallback = t('todo.api.deleteFailed')
    return tracked(
      options,
      async () => {
        successful(await todoEndpoints.remove(id, options?.pinned), fallback)
        state.todos = state.todos.filter((entry) => entry.id !== id)
        signalTodosChanged()
      },
      fallback,
    )
  }

  async function endTodoRecurrence(id: number, endDate: string, options?: TodoCallOptions) {
    const fallback = t('todo.api.endRecurrenceFailed')
    const visible = !options?.silent
    if (visible) {
      running += 1
      state.loading = true
    }
    try {
      const updated = successful(await todoEndpoints.endRecurrence(id, endDate, options?.pinned), fallback)
      if (updated) replaceEntry(updated)
      signalTodosChanged()
      return updated
    } finally {
      if (visible) {
        running -= 1
        state.loading = running > 0
      }
    }
  }

  /**
   * Turning repetition off for an active series: stop it on the viewed day first, then send the
   * other changed fields as a plain update (a status change names that day).
   */
  async function stopRepetitionAndUpdate(
    id: number,
    viewDate: string,
    changes: TodoChanges,
    options?: TodoCallOptions,
  ) {
    const rest: TodoChanges = { ...changes }
    delete rest.isRecurring
    delete rest.repeatDays
    delete rest.repeatType
    delete rest.repeatEndDate
    if ('status' in rest) rest.viewDate = viewDate
    const stopped = await endTodoRecurrence(id, viewDate, options)
    return Object.keys(rest).length ? updateTodo(id, rest, options) : stopped
  }

  return Object.assign(state, {
    fetchTodos,
    stopRepetitionAndUpdate,
    fetchTodosRange,
    createTodo,
    updateTodo,
    deleteTodo,
    endTodoRecurrence,
    batchUpdateSortOrder,
  })
}

export type TodoApi = ReturnType<typeof createTodoApi>
