/**
 * The `todos` store: the signed-in account's todos of one viewed day and the all-todos list kept
 * for 30 seconds. Every read captures the account and a sequence number when it starts and drops
 * its reply when either moved on; every write (here or in another window) invalidates the cache
 * and reloads the day once.
 */
import { defineStore } from 'pinia'
import { computed, onScopeDispose, ref, shallowRef, watch } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { t } from '@/core/i18n'
import { resolveAccountTimeZone, todayInZone } from '@/core/time/timeZone'
import { createTodoApi, todoEndpoints, todoFailureText, TodoRequestError } from './api'
import { statusUpdate } from './statusChange'
import { createReloadRunner, onTodoChange, subscribeTodosChanged } from '@/core/api/todoChanges'
import { moveToTop, pinnedFirst } from './todoPin'
import type { SortOrderItem, Todo, TodoChanges, TodoDraft, TodoStatus } from './types'
import { refusalText } from '@/core/api/failureText'

export const ALL_TODOS_MAX_AGE_MS = 30_000

export interface TodoStoreDeps {
  now?: () => number
}

let injected: TodoStoreDeps = {}

/** Tests swap the clock. */
export function setTodoStoreDeps(deps: TodoStoreDeps): void {
  injected = deps
}

/** Manual order within the day: ascending `sortOrder` (absent = 0), ties in the service's order. */
export function bySortOrder(a: Todo, b: Todo): number {
  return (a.sortOrder ?? 0) - (b.sortOrder ?? 0)
}

/** Thrown by a forced all-todos read when a write happened while it ran. */
export class TodosChangedError extends Error {
  constructor() {
    super(t('todo.store.changedMeanwhile'))
    this.name = 'TodosChangedError'
  }
}

export const useTodoStore = defineStore('todos', () => {
  const auth = useAuthStore()
  const now = injected.now ?? (() => Date.now())
  const api = createTodoApi()

  const viewedDate = ref<string | null>(null)
  const dayTodos = shallowRef<Todo[]>([])
  const loading = ref(false)
  const error = ref('')

  const timeZone = computed(() => resolveAccountTimeZone(auth.user))
  const userId = computed<number | null>(() => (typeof auth.user?.id === 'number' ? auth.user.id : null))

  // The all-todos cache: its list, when it was read, and a version every write advances.
  let cachedAll: Todo[] | null = null
  let cachedAt = 0
  const cacheVersion = ref(0)
  let daySequence = 0

  function invalidateAllTodos(): void {
    cacheVersion.value += 1
    cachedAll = null
    cachedAt = 0
  }

  function today(): string {
    return todayInZone(timeZone.value, now())
  }

  /** Reads the todos of `date` (today by default); a reply for a superseded read is dropped. */
  async function loadDay(date: string = viewedDate.value ?? today()): Promise<Todo[] | null> {
    viewedDate.value = date
    if (!auth.token) return null
    const sequence = ++daySequence
    const scope = auth.captureAccountScope()
    loading.value = true
    try {
      const body = await todoEndpoints.list({ taskDate: date })
      if (sequence !== daySequence || !auth.isAccountScopeCurrent(scope)) return null
      if (body?.success !== true || !Array.isArray(body.data)) {
        throw new TodoRequestError(refusalText(body) || t('todo.api.fetchFailed'))
      }
      dayTodos.value = pinnedFirst(body.data, bySortOrder)
      error.value = ''
      return dayTodos.value
    } catch (failure) {
      if (sequence === daySequence && auth.isAccountScopeCurrent(scope)) {
        error.value = todoFailureText(failure, t('todo.api.fetchFailed'))
      }
      throw failure
    } finally {
      if (sequence === daySequence) loading.value = false
    }
  }

  /**
   * Every todo of the account, from the cache while it is younger than 30 seconds. Null when a
   * write or an account switch overtook the read (the caller reloads anyway); a forced read fails
   * in that case instead.
   */
  async function getAllTodos(options: { force?: boolean } = {}): Promise<Todo[] | null> {
    const version = cacheVersion.value
    if (!options.force && cachedAll && now() - cachedAt < ALL_TODOS_MAX_AGE_MS) return cachedAll
    const scope = auth.captureAccountScope()
    const body = await todoEndpoints.list({})
    if (version !== cacheVersion.value || !auth.isAccountScopeCurrent(scope)) {
      if (options.force) throw new TodosChangedError()
      return null
    }
    if (body?.success !== true || !Array.isArray(body.data)) {
      throw new TodoRequestError(refusalText(body) || t('todo.api.fetchFailed'))
    }
    cachedAll = body.data
    cachedAt = now()
    return cachedAll
  }

  const reloadRunner = createReloadRunner(async () => {
    if (viewedDate.value !== null && auth.token) await loadDay(viewedDate.value)
  })

  // Raised by every todos-changed signal, of this window or another, for views that keep their own
  // todo lists (the record page's link picker); the cache is invalidated first.
  const changeRevision = ref(0)

  function onTodosChanged(): void {
    invalidateAllTodos()
    changeRevision.value += 1
    reloadRunner.request()
  }

  // A change in this window or another one: the list and the cache are stale.
  const unsubscribeBroadcast = subscribeTodosChanged(onTodosChanged)
  let unsubscribeUser: (() => void) | null = null

  watch(
    () => [userId.value, auth.token] as const,
    ([id]) => {
      // Cleared with the switch itself, so nothing of the old account shows for even a frame.
      daySequence += 1
      dayTodos.value = []
      error.value = ''
      loading.value = false
      api.todos = []
      invalidateAllTodos()
      unsubscribeUser?.()
      unsubscribeUser = id === null ? null : onTodoChange(id, onTodosChanged)
      if (viewedDate.value !== null && auth.token) reloadRunner.request()
    },
    { flush: 'sync', immediate: true },
  )

  onScopeDispose(() => {
    unsubscribeBroadcast()
    unsubscribeUser?.()
    reloadRunner.cancel()
  })

  async function write<T>(work: () => Promise<T>): Promise<T> {
    invalidateAllTodos()
    try {
      return await work()
    } finally {
      invalidateAllTodos()
    }
  }

  /** Adds a todo to the viewed day (today when none is viewed). */
  function addTodo(title: string, date: string = viewedDate.value ?? today()): Promise<Todo> {
    return write(() => api.createTodo({ title, taskDate: date, status: 'pending' }, { silent: true }))
  }

  /** Creates a todo from the editor's record (title hashtags become tags). */
  function createTodo(record: TodoDraft): Promise<Todo> {
    return write(() => api.createTodo(record, { silent: true }))
  }

  function updateTodo(id: number, changes: TodoChanges): Promise<Todo> {
    return write(() => api.updateTodo(id, changes, { silent: true }))
  }

  /** Writes a new manual order (a drag within a group). */
  function writeOrder(items: readonly SortOrderItem[]): Promise<void> {
    return write(() => api.batchUpdateSortOrder(items))
  }

  function deleteTodo(id: number): Promise<void> {
    return write(() => api.deleteTodo(id, { silent: true }))
  }

  function endRecurrence(id: number, day: string): Promise<Todo> {
    return write(() => api.endTodoRecurrence(id, day, { silent: true }))
  }

  /** Changes a status with its companions; an occurrence names the day it is shown for. */
  function setStatus(todo: Todo, status: TodoStatus, viewDate: string = viewedDate.value ?? today()) {
    return write(() => api.updateTodo(todo.id, statusUpdate(todo, status, viewDate), { silent: true }))
  }

  function removeTodo(id: number): Promise<void> {
    return write(() => api.deleteTodo(id, { silent: true }))
  }

  /**
   * Puts an open top-level todo first among `siblings` (the list it is shown in, in display order).
   * Answers whether the same day and account are still shown; only then are the rows updated.
   */
  async function moveTodoToTop(todo: Todo, siblings: readonly Todo[]): Promise<boolean> {
    const order = moveToTop(todo, siblings)
    const date = viewedDate.value
    const scope = auth.captureAccountScope()
    await write(() => api.batchUpdateSortOrder(order))
    if (viewedDate.value !== date || !auth.isAccountScopeCurrent(scope)) return false
    const placed = new Map(order.map((item) => [item.id, item.sortOrder]))
    dayTodos.value = pinnedFirst(
      dayTodos.value.map((entry) => {
        const sortOrder = placed.get(entry.id)
        return sortOrder === undefined ? entry : { ...entry, sortOrder, isPinned: false }
      }),
      bySortOrder,
    )
    return true
  }

  return {
    viewedDate,
    dayTodos,
    loading,
    error,
    timeZone,
    cacheVersion,
    changeRevision,
    today,
    loadDay,
    getAllTodos,
    invalidateAllTodos,
    addTodo,
    createTodo,
    updateTodo,
    writeOrder,
    deleteTodo,
    endRecurrence,
    setStatus,
    removeTodo,
    moveTodoToTop,
  }
})
