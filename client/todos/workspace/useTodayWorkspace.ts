/**
 * The today tab's state and actions: the viewed day with its spanning todos, the overdue groups,
 * the display and sort modes, quick add, reorders and the status and quadrant changes of a drop.
 * Every write goes through the `todos` store, which invalidates its cache and reloads the day.
 */
import { computed, ref, shallowRef, watch, type Ref } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { t } from '@/core/i18n'
import { toast } from '@/core/toast'
import { recordsApi } from '@/records/api'
import { todoEndpoints, todoFailureText, movedGroupCount, todoScheduleApi } from '../api'
import { ensureLibraryTags } from '@/tags/ensureLibraryTags'
import { readShowListNumbers, todoListNumbers, writeShowListNumbers } from '../presentation'
import { addMinutesToWallClock, defaultSlot, localWallClockToStored } from '../plannedTimes'
import { formatTodoDay } from '../dayLabels'
import { normaliseTitleHashtags } from '../titleHashtags'
import { readQuickWords } from './quickWords'
import { quadrantFields, type Quadrant } from '../quadrant'
import { readTodoSortMode, writeTodoSortMode, type TodoSortMode } from '../sortMode'
import { isSeriesRelated } from '../series'
import { statusUpdate } from '../statusChange'
import { useTodoStore } from '../store'
import { overdueGroups } from '../todoDates'
import type { Todo, TodoScheduleBlock, TodoStatus } from '../types'
import {
  boardColumn,
  listGroups,
  quadrantBoxes,
  reorderPlan,
  spanningTodos,
  todoTree,
} from './workspaceOrder'
import { refusalText } from '@/core/api/failureText'

export type DisplayMode = 'list' | 'kanban' | 'quadrant'
export const DISPLAY_MODE_KEY = 'todo_display_mode'
export const FOCUS_GOAL_MINUTES = 180

function readDisplayMode(): DisplayMode {
  try {
    const stored = localStorage.getItem(DISPLAY_MODE_KEY)
    return stored === 'kanban' || stored === 'quadrant' ? stored : 'list'
  } catch {
    return 'list'
  }
}

function store(key: string, value: string | null): void {
  try {
    if (value === null) localStorage.removeItem(key)
    else localStorage.setItem(key, value)
  } catch {
    // The choice then lasts for this page only.
  }
}

function dismissKey(userId: number | null): string {
  return `todo_overdue_dismissed_${userId ?? 'anonymous'}`
}

/** `tab` is the workspace's active tab: a reorder still running when it changes is dropped. */
export function useTodayWorkspace(day: Ref<string>, tab?: Ref<string>) {
  const todos = useTodoStore()
  const auth = useAuthStore()
  const zone = computed(() => todos.timeZone)
  const today = computed(() => todos.today())

  const displayMode = ref<DisplayMode>(readDisplayMode())
  watch(displayMode, (mode) => store(DISPLAY_MODE_KEY, mode))
  const sortMode = ref<TodoSortMode>(readTodoSortMode())
  watch(sortMode, (mode) => writeTodoSortMode(mode))
  const showCancelled = ref(false)
  const showNumbers = ref(readShowListNumbers())
  watch(showNumbers, (show) => writeShowListNumbers(show))

  const all = shallowRef<Todo[]>([])
  const reorderGeneration = ref(0)
  watch([day, () => auth.user?.id, () => tab?.value], () => (reorderGeneration.value += 1))

  // Extra slots of every todo; a failed read leaves the list with the todos' own times.
  const blocks = shallowRef<TodoScheduleBlock[]>([])
  const blocksLoading = ref(false)
  const blocksFailed = ref(false)
  let blocksSequence = 0
  async function loadBlocks(): Promise<void> {
    const sequence = ++blocksSequence
    blocksLoading.value = true
    try {
      const list = await todoScheduleApi.listBlocks()
      if (sequence !== blocksSequence) return
      // The same blocks again keep the old list, so the day's rows are not drawn a second time.
      if (list.length !== blocks.value.length || JSON.stringify(list) !== JSON.stringify(blocks.value))
        blocks.value = list
      blocksFailed.value = false
    } catch (failure) {
      if (sequence !== blocksSequence) return
      console.error('[todos] reading the schedule blocks failed:', failure)
      blocksFailed.value = true
    } finally {
      if (sequence === blocksSequence) blocksLoading.value = false
    }
  }

  /** Reads the day, the blocks and (from the cache unless forced) every todo; false when it failed. */
  async function reload(force = false): Promise<boolean> {
    try {
      await Promise.all([todos.loadDay(day.value), loadBlocks()])
      const list = await todos.getAllTodos({ force })
      if (list) all.value = list
      return true
    } catch (failure) {
      console.error('[todos] loading the day failed:', failure)
      return false
    }
  }
  watch(
    () => todos.changeRevision,
    () =>
      void todos
        .getAllTodos()
        .then((list) => list && (all.value = list))
        .catch(() => undefined),
  )

  const dayList = computed(() => [
    ...todos.dayTodos,
    ...spanningTodos(day.value, todos.dayTodos, all.value, zone.value),
  ])
  const tree = computed(() => todoTree(dayList.value))
  const groups = computed(() => listGroups(tree.value, sortMode.value, showCancelled.value))
  const listNumbers = computed(() =>
    showNumbers.value
      ? todoListNumbers(groups.value.flatMap((group) => group.rows))
      : new Map<number, string>(),
  )
  const cancelledCount = computed(() => tree.value.filter((todo) => todo.status === 'cancelled').length)
  const columns = computed(() =>
    (
      [
        'pending',
        'in-progress',
        'completed',
        ...(showCancelled.value ? (['cancelled'] as const) : []),
      ] as TodoStatus[]
    ).map((status) => ({ status, rows: boardColumn(tree.value, status, sortMode.value) })),
  )
  const boxes = computed(() => quadrantBoxes(dayList.value))
  // The day's own todos and the spanning ones: exactly the day list.
  const total = computed(() => dayList.value.length)
  const doneCount = computed(() => dayList.value.filter((todo) => todo.status === 'completed').length)
  const rate = computed(() => (total.value ? Math.round((doneCount.value / total.value) * 100) : 0))

  // ----- overdue -----
  const userId = computed(() => (typeof auth.user?.id === 'number' ? auth.user.id : null))
  const dismissedOn = ref<string | null>(null)
  function readDismissed(): void {
    try {
      dismissedOn.value = localStorage.getItem(dismissKey(userId.value))
    } catch {
      dismissedOn.value = null
    }
  }
  watch(userId, readDismissed, { immediate: true })
  const overdue = computed(() => overdueGroups(all.value, today.value, zone.value))
  const overdueDismissed = computed(() => dismissedOn.value === today.value)
  const overdueOpen = ref(false)
  const overdueBusy = ref(false)

  function dismissOverdue(): void {
    store(dismissKey(userId.value), today.value)
    dismissedOn.value = today.value
  }
  function reopenOverdue(): void {
    store(dismissKey(userId.value), null)
    dismissedOn.value = null
    overdueOpen.value = true
  }

  async function moveAllOverdue(): Promise<void> {
    if (overdueBusy.value) return
    overdueBusy.value = true
    try {
      const body = await todoEndpoints.rescheduleOverdue(today.value, today.value)
      if (body?.success !== true) throw new Error(refusalText(body) || t('todoView.overdue.moveFailed'))
      const count = body.data?.count ?? 0
      const groupsMoved = movedGroupCount(body.data)
      todos.invalidateAllTodos()
      let refreshed = true
      try {
        await todos.loadDay(day.value)
        all.value = (await todos.getAllTodos({ force: true })) ?? all.value
      } catch {
        refreshed = false
      }
      const left = overdue.value.length
      if (!refreshed) toast.warning(t('todoView.overdue.refreshFailed'))
      else if (count > 0 && left === 0)
        toast.success(t('todoView.overdue.moved', { groups: groupsMoved, count }))
      else if (count > 0) toast.warning(t('todoView.overdue.movedSomeLeft', { groups: groupsMoved, count }))
      else if (left > 0) toast.warning(t('todoView.overdue.noneMovedSomeLeft'))
      else toast.info(t('todoView.overdue.noneMovedNoneLeft'))
      if (refreshed) overdueOpen.value = false
    } catch (failure) {
      toast.error(
        todoFailureText(
          failure,
          failure instanceof Error && failure.message ? failure.message : t('todoView.overdue.moveFailed'),
        ),
      )
    } finally {
      overdueBusy.value = false
    }
  }

  async function rescheduleTo(todo: Todo, target: string): Promise<void> {
    if (overdueBusy.value) return
    overdueBusy.value = true
    try {
      const body = await todoEndpoints.reschedule(todo.id, target, todo.parentId == null)
      if (body?.success !== true) throw new Error(refusalText(body) || t('todoView.postponeFailed'))
      todos.invalidateAllTodos()
      toast.success(t('todoView.movedTo', { day: target }))
      await reload(true)
    } catch (failure) {
      toast.error(
        failure instanceof Error && failure.message ? failure.message : t('todoView.postponeFailed'),
      )
    } finally {
      overdueBusy.value = false
    }
  }

  const stopping = ref(false)
  /** Ends an active series on the viewed day; its past completions stay. */
  async function stopSeries(todo: Todo): Promise<boolean> {
    if (stopping.value) return false
    stopping.value = true
    try {
      await todos.endRecurrence(todo.id, todo.viewDate ?? day.value)
      toast.success(t('todoView.stopSeries.done'))
      await reload(true)
      return true
    } catch (failure) {
      toast.error(todoFailureText(failure, t('todoView.stopSeries.failed')))
      return false
    } finally {
      stopping.value = false
    }
  }

  async function backToInbox(todo: Todo): Promise<void> {
    try {
      await todos.updateTodo(todo.id, { taskDate: null })
      for (const child of all.value.filter(
        (entry) => entry.parentId === todo.id && entry.status !== 'completed',
      ))
        await todos.updateTodo(child.id, { taskDate: null })
      toast.success(t('todoView.backToInboxDone'))
      await reload(true)
    } catch (failure) {
      toast.error(todoFailureText(failure, t('todoView.backToInboxFailed')))
    }
  }

  // ----- changes -----
  /** `onCompleted` runs once a completion is stored, before the re-read (the board celebrates). */
  async function toggleDone(todo: Todo, onCompleted?: () => void): Promise<void> {
    const next: TodoStatus = todo.status === 'completed' ? 'pending' : 'completed'
    await setStatus(todo, next, next === 'completed' ? onCompleted : undefined)
  }

  /** `onStored` runs as soon as the service took the change, before the re-read. */
  async function setStatus(todo: Todo, status: TodoStatus, onStored?: () => void): Promise<void> {
    try {
      await todos.updateTodo(todo.id, statusUpdate(todo, status, day.value))
      onStored?.()
    } catch (failure) {
      toast.error(todoFailureText(failure, t('todoView.dragFailed')))
    }
    await reload()
  }

  /**
   * A card dropped on another board column: the card moves at once, then the change is written. A
   * series or an occurrence moved anywhere but done is not re-read (the service answers for the
   * series, not the shown day); a failure alerts and re-reads to show the true state.
   */
  async function dropStatus(todo: Todo, status: TodoStatus, onCompleted?: () => void): Promise<void> {
    const changes = statusUpdate(todo, status, day.value)
    const { viewDate: _viewDate, ...shown } = changes
    const moved = (entry: Todo): Todo => (entry.id === todo.id ? ({ ...entry, ...shown } as Todo) : entry)
    todos.dayTodos = todos.dayTodos.map(moved)
    all.value = all.value.map(moved)
    try {
      await todos.updateTodo(todo.id, changes)
    } catch (failure) {
      window.alert(todoFailureText(failure, t('todoView.dragFailed')))
      await reload()
      return
    }
    if (status === 'completed') onCompleted?.()
    if (status === 'completed' || !isSeriesRelated(todo)) await reload()
  }

  const deleting = ref(false)
  /** Deletes a todo (a series with all its history); answers whether it went. */
  async function deleteTodo(todo: Todo): Promise<boolean> {
    if (deleting.value) return false
    deleting.value = true
    try {
      await todos.deleteTodo(todo.id)
      await reload()
      return true
    } catch (failure) {
      window.alert(todoFailureText(failure, t('todoToday.deleteFailed')))
      return false
    } finally {
      deleting.value = false
    }
  }

  async function setQuadrant(todo: Todo, quadrant: Quadrant | null): Promise<void> {
    try {
      await todos.updateTodo(todo.id, quadrantFields(quadrant))
    } catch (failure) {
      toast.error(todoFailureText(failure, t('todoView.priorityFailed')))
    }
    await reload()
  }

  const reordering = ref(false)
  /**
   * A move among siblings: writes 0..n−1 for them; top-level rows also switch to the manual order,
   * subtasks (moved within their parent) leave the sort mode as it is.
   */
  async function reorder(
    rows: readonly Todo[],
    from: number,
    to: number,
    level: 'top' | 'subtask' = 'top',
  ): Promise<void> {
    const plan = reorderPlan(rows, from, to, level)
    if (reordering.value || !plan) return
    const generation = reorderGeneration.value
    reordering.value = true
    try {
      await todos.writeOrder(plan.order)
      if (generation !== reorderGeneration.value) return
      if (plan.switchToManual) sortMode.value = 'manual'
    } catch (failure) {
      if (generation === reorderGeneration.value)
        toast.error(todoFailureText(failure, t('todoView.reorderFailed')))
    } finally {
      reordering.value = false
      if (generation === reorderGeneration.value) await reload()
    }
  }

  const pinning = ref(false)
  /** Moves an open top-level todo to the top of its group (the rows as shown). */
  async function pin(todo: Todo, siblings: readonly Todo[]): Promise<void> {
    if (pinning.value || reordering.value) return
    pinning.value = true
    try {
      if (!(await todos.moveTodoToTop(todo, siblings))) return
      sortMode.value = 'manual'
      toast.success(t('todo.pinnedSuccess'))
    } catch (failure) {
      toast.error(todoFailureText(failure, t('todo.pinFailed')))
    } finally {
      pinning.value = false
      await reload()
    }
  }

  // ----- quick add -----
  const quickBusy = ref(false)
  async function quickAdd(title: string, destination: 'day' | 'inbox', tags: string[]): Promise<boolean> {
    const trimmed = title.trim()
    if (!trimmed || quickBusy.value) return false
    quickBusy.value = true
    try {
      if (destination === 'inbox') {
        const draft = normaliseTitleHashtags({ title: trimmed, tags, tag: tags[0] ?? '' })
        await ensureLibraryTags(draft.tags ?? [])
        await todos.createTodo({
          ...draft,
          taskDate: null,
          status: 'pending',
          progress: 0,
        })
        toast.success(t('todoView.quick.inboxDone'))
      } else {
        // "明天下午3点 写方案": the day and time words plan it; the rest is the title.
        const words = readQuickWords(trimmed, today.value)
        const target = words.day ?? day.value
        const slot = words.time
          ? { start: `${target}T${words.time}`, end: addMinutesToWallClock(`${target}T${words.time}`, 30) }
          : defaultSlot(target, zone.value)
        const draft = normaliseTitleHashtags({ title: words.title, tags, tag: tags[0] ?? '' })
        await ensureLibraryTags(draft.tags ?? [])
        await todos.createTodo({
          ...draft,
          estimatedTime: 0,
          taskDate: target,
          plannedStartTime: localWallClockToStored(slot.start, zone.value),
          plannedEndTime: localWallClockToStored(slot.end, zone.value),
          progress: 0,
          status: 'pending',
        })
        if (target !== day.value)
          toast.success(t('todoView.quick.otherDayDone', { day: formatTodoDay(target, today.value) }))
      }
      await reload()
      return true
    } catch (failure) {
      const fallback = destination === 'inbox' ? t('todoView.quick.inboxFailed') : t('todoView.quick.failed')
      if (destination === 'inbox') toast.error(todoFailureText(failure, fallback))
      else window.alert(todoFailureText(failure, fallback))
      return false
    } finally {
      quickBusy.value = false
    }
  }

  async function addToQuadrant(title: string, quadrant: Quadrant): Promise<void> {
    if (!title.trim()) return
    try {
      await todos.createTodo({
        title: title.trim(),
        taskDate: day.value,
        status: 'pending',
        progress: 0,
        ...quadrantFields(quadrant),
      })
    } catch (failure) {
      toast.error(todoFailureText(failure, t('todoView.quick.failed')))
    }
    await reload()
  }

  // ----- focus figure -----
  const focusMinutes = ref(0)
  async function loadFocus(): Promise<void> {
    if (day.value !== today.value) return
    try {
      const body = await recordsApi.getRecords({ startDate: today.value, endDate: today.value, limit: 200 })
      const records = body?.success ? (body.data?.records ?? []) : []
      let minutes = 0
      for (const record of records) {
        if (record.importSource !== 'focus_timer') continue
        const start = Date.parse(String(record.startTime))
        const end = Date.parse(String(record.endTime))
        if (Number.isNaN(start) || Number.isNaN(end) || end < start) continue
        minutes += Math.round((end - start) / 60_000)
      }
      focusMinutes.value = minutes
    } catch {
      focusMinutes.value = 0
    }
  }

  return {
    todos,
    zone,
    today,
    displayMode,
    sortMode,
    showCancelled,
    showNumbers,
    listNumbers,
    all,
    dayList,
    tree,
    groups,
    cancelledCount,
    columns,
    boxes,
    total,
    doneCount,
    rate,
    overdue,
    overdueDismissed,
    overdueOpen,
    overdueBusy,
    dismissOverdue,
    reopenOverdue,
    moveAllOverdue,
    rescheduleTo,
    stopping,
    stopSeries,
    backToInbox,
    toggleDone,
    setStatus,
    dropStatus,
    deleting,
    deleteTodo,
    setQuadrant,
    reordering,
    reorder,
    pinning,
    pin,
    quickBusy,
    quickAdd,
    addToQuadrant,
    focusMinutes,
    loadFocus,
    blocks,
    blocksLoading,
    blocksFailed,
    loadBlocks,
    reload,
  }
}

export type TodayWorkspace = ReturnType<typeof useTodayWorkspace>
