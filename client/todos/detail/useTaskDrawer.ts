/**
 * The drawer's action layer: the shown todo and its parent read afresh, each action run one at a
 * time with its failure and retry, and replies that arrive after the drawer closed ignored.
 */
import { computed, ref, watch } from 'vue'
import { useI18n } from 'vue-i18n'
import { useRouter } from 'vue-router'
import { useAuthStore } from '@/core/auth/store'
import { addDaysToDate, parseCalendarDate, resolveAccountTimeZone, todayInZone } from '@/core/time/timeZone'
import { createTodoApi, todoEndpoints, todoFailureText } from '../api'
import type { TodoSubmit } from '../editor/TodoModal.vue'
import { focusStarter } from '../focusHandOver'
import { nextMonday } from '../plannedTimes'
import { todoTagList } from '../presentation'
import { isActiveSeries, isSeriesRelated } from '../series'
import { statusChangeFields, statusUpdate } from '../statusChange'
import { signalTodosChanged } from '@/core/api/todoChanges'
import { moveToTop } from '../todoPin'
import type { Todo, TodoChanges, TodoStatus } from '../types'
import type { AssignKind } from './useTaskDetail'
import { mergeReply, savePlan, viewedDayOf } from './panelModel'
import { refusalText } from '@/core/api/failureText'

export function useTaskDrawer(
  props: {
    readonly todo: Todo | null
    readonly siblings: Todo[]
    readonly listTodos: Todo[]
    readonly slotLabels: string[]
    readonly inline: boolean
    readonly inlineActions: boolean
  },
  emit: {
    (event: 'close'): void
    (event: 'changed'): void
    (event: 'reordered'): void
    (event: 'completed'): void
  },
) {
  const { t } = useI18n()
  const router = useRouter()
  const auth = useAuthStore()
  const api = createTodoApi()
  const zone = computed(() => resolveAccountTimeZone(auth.user))
  const today = () => todayInZone(zone.value)

  const shown = ref<Todo | null>(null)
  const parent = ref<Todo | null>(null)
  const busy = ref(false)
  const failure = ref<{ message: string; retry: () => void } | null>(null)
  const editorOpen = ref(false)
  const recordsOpen = ref(false)
  const deleteOpen = ref(false)
  let generation = 0

  /** A top-level todo with its subtasks, each seen on the viewed day. */
  function modelOf(todo: Todo): Todo {
    const day = viewedDayOf(todo, today())
    if (todo.parentId != null) return { ...todo }
    const byId = new Map<number, Todo>()
    for (const child of todo.children ?? []) byId.set(child.id, child)
    for (const entry of props.listTodos) {
      if (entry.parentId !== todo.id) continue
      const known = byId.get(entry.id)
      if (!known || (entry.taskDate === day && known.taskDate !== day)) byId.set(entry.id, entry)
    }
    return { ...todo, children: [...byId.values()].map((child) => ({ ...child, viewDate: day })) }
  }

  watch(
    () => props.todo,
    (todo) => {
      generation += 1
      failure.value = null
      parent.value = null
      shown.value = todo ? modelOf(todo) : null
    },
    { immediate: true },
  )

  const viewedDay = computed(() => (shown.value ? viewedDayOf(shown.value, today()) : today()))

  /** Runs one action; a failure keeps a retry of exactly that action. */
  async function run(action: () => Promise<void>): Promise<void> {
    if (busy.value) return
    const mine = generation
    busy.value = true
    failure.value = null
    try {
      await action()
    } catch (error) {
      if (mine !== generation) return
      const message = todoFailureText(
        error,
        error instanceof Error && error.message ? error.message : t('todoDetail.failed'),
      )
      failure.value = { message, retry: () => void run(action) }
    } finally {
      if (mine === generation) busy.value = false
    }
  }

  function close(): void {
    generation += 1
    busy.value = false
    emit('close')
  }

  function apply(reply: Todo | null | undefined): void {
    if (shown.value) shown.value = mergeReply(shown.value, reply)
  }

  async function save(changes: TodoChanges): Promise<void> {
    const todo = shown.value
    if (!todo) return
    const mine = generation
    const plan = savePlan(todo, changes, viewedDay.value)
    let reply: Todo | null = null
    if (plan.stopOn) reply = await api.endTodoRecurrence(todo.id, plan.stopOn, { silent: true })
    if (plan.update) reply = await api.updateTodo(todo.id, plan.update, { silent: true })
    if (mine !== generation) return
    apply(reply)
    emit('changed')
  }

  const onSaved = (changes: Record<string, unknown>) => run(() => save(changes as TodoChanges))
  const onStatus = (status: TodoStatus) => {
    if (!shown.value) return
    return run(async () => {
      await save(statusChangeFields(shown.value!, status))
      if (status === 'completed') emit('completed')
    })
  }
  const onPriority = (pair: { isImportant: boolean; priority: number }) => run(() => save(pair))

  function onToggleSubtask(child: Todo): void {
    void run(async () => {
      const next: TodoStatus = child.status === 'completed' ? 'pending' : 'completed'
      const reply = await api.updateTodo(child.id, statusUpdate(child, next, viewedDay.value), {
        silent: true,
      })
      if (shown.value?.children) {
        shown.value = {
          ...shown.value,
          children: shown.value.children.map((entry) =>
            entry.id === child.id ? { ...entry, ...reply, viewDate: entry.viewDate } : entry,
          ),
        }
      }
      if (next === 'completed') emit('completed')
      emit('changed')
    })
  }

  function onAddSubtask(parentId: number, title: string): void {
    const todo = shown.value
    if (!todo || todo.parentId != null || !title.trim()) return
    void run(async () => {
      const tags = todoTagList(todo)
      const created = await api.createTodo(
        {
          title: title.trim(),
          parentId,
          taskDate: todo.taskDate ?? null,
          status: 'pending',
          tags,
          tag: tags[0] ?? '',
          plannedStartTime: '',
          plannedEndTime: '',
        },
        { silent: true },
      )
      if (shown.value?.id === parentId)
        shown.value = {
          ...shown.value,
          children: [...(shown.value.children ?? []), { ...created, viewDate: viewedDay.value }],
        }
      emit('changed')
    })
  }

  function onEditSubtask(child: Todo): void {
    if (!shown.value) return
    parent.value = shown.value
    shown.value = { ...child, viewDate: viewedDay.value }
  }

  /** The parent of the shown subtask: known here, in the host's list, or read from the service. */
  const parentTitle = computed(() => {
    const todo = shown.value
    if (!todo || todo.parentId == null) return ''
    if (parent.value?.id === todo.parentId) return parent.value.title ?? ''
    return todo.parent?.title || props.listTodos.find((entry) => entry.id === todo.parentId)?.title || ''
  })

  function viewParent(): void {
    const todo = shown.value
    const parentId = todo?.parentId
    if (parentId == null) return
    void run(async () => {
      let found =
        (parent.value?.id === parentId ? parent.value : null) ??
        props.listTodos.find((entry) => entry.id === parentId) ??
        null
      if (!found) {
        const body = await todoEndpoints.get(parentId)
        if (body?.success !== true || !body.data) throw new Error(refusalText(body) || t('todoDetail.failed'))
        found = body.data
      }
      shown.value = modelOf(found)
      parent.value = null
      editorOpen.value = true
    })
  }

  function back(): void {
    if (!parent.value) return
    shown.value = modelOf(parent.value)
    parent.value = null
  }

  function onPin(): void {
    const todo = shown.value
    if (!todo) return
    void run(async () => {
      const order = moveToTop(todo, props.siblings)
      const scope = auth.captureAccountScope()
      await api.batchUpdateSortOrder(order)
      if (!auth.isAccountScopeCurrent(scope)) return
      apply({ ...todo, sortOrder: order[0].sortOrder, isPinned: false })
      emit('reordered')
    })
  }

  async function stopSeries(): Promise<void> {
    const todo = shown.value
    if (!todo) return
    if (!isActiveSeries(todo)) throw new Error('Not an active recurring task')
    const reply = await api.endTodoRecurrence(todo.id, viewedDay.value, { silent: true })
    apply(reply)
    emit('changed')
  }

  const stopAsking = ref(false)
  function onStop(): void {
    stopAsking.value = true
  }
  function confirmStop(): void {
    stopAsking.value = false
    void run(stopSeries)
  }

  const seriesRelated = computed(() => (shown.value ? isSeriesRelated(shown.value) : false))

  async function deleteShown(seriesChosen: boolean): Promise<void> {
    const todo = shown.value
    if (!todo) return
    if (isSeriesRelated(todo) && !seriesChosen)
      throw new Error('Explicit series deletion confirmation required')
    await api.deleteTodo(todo.id, { silent: true })
    deleteOpen.value = false
    emit('changed')
    close()
  }

  function onMoveToInbox(): void {
    const todo = shown.value
    if (!todo) return
    void run(async () => {
      if (todo.parentId != null || isActiveSeries(todo)) throw new Error('Cannot move this task to inbox')
      await api.updateTodo(todo.id, { taskDate: null }, { silent: true })
      for (const child of todo.children ?? [])
        if (child.status !== 'completed') await api.updateTodo(child.id, { taskDate: null }, { silent: true })
      emit('changed')
      close()
    })
  }

  const dateError = ref('')
  function dayFor(kind: AssignKind, day?: string): string {
    const now = today()
    switch (kind) {
      case 'today':
        return now
      case 'tomorrow':
        return addDaysToDate(now, 1)
      case 'dayAfter':
        return addDaysToDate(now, 2)
      case 'week':
        return nextMonday(now)
      default:
        return day ?? ''
    }
  }

  function onAssign(kind: AssignKind, day?: string): void {
    const todo = shown.value
    if (!todo) return
    void run(async () => {
      const target = dayFor(kind, day)
      if (!parseCalendarDate(target)) throw new Error('Invalid date')
      const body = await todoEndpoints.reschedule(todo.id, target, todo.parentId == null)
      if (body?.success !== true) throw new Error(refusalText(body) || t('todoDetail.failed'))
      signalTodosChanged()
      emit('changed')
      close()
    })
  }

  function onOpenSchedule(): void {
    void router.push({ path: '/todo', query: { view: 'today', date: viewedDay.value } })
    window.dispatchEvent(new Event('todo1013:open-schedule'))
    close()
  }

  const canFocus = computed(() => {
    const todo = shown.value
    return Boolean(
      focusStarter() &&
      todo &&
      viewedDay.value === today() &&
      todo.status !== 'completed' &&
      todo.status !== 'cancelled',
    )
  })

  function onStartFocus(): void {
    const todo = shown.value
    const starter = focusStarter()
    if (!todo || !starter) return
    void run(async () => {
      const running = starter.runningTitle()
      if (running !== null)
        throw new Error(t('todoDetail.focusBusy', { title: running || t('todoDetail.freeFocus') }))
      await starter.start({
        id: todo.id,
        title: todo.title,
        estimatedTime: todo.estimatedTime,
        actualTime: todo.actualTime,
        tags: todoTagList(todo),
      })
      // The focus panel takes over; the drawer would stand in front of it.
      close()
    })
  }

  function onEditorSubmit(payload: TodoSubmit): void {
    void run(async () => {
      await save(payload.record as TodoChanges)
      editorOpen.value = false
    })
  }

  function onEditorDelete(): void {
    editorOpen.value = false
    // The editor asked already; a series still needs the explicit choice of the dialog.
    if (seriesRelated.value) deleteOpen.value = true
    else void run(() => deleteShown(false))
  }
  return {
    router,
    auth,
    api,
    zone,
    today,
    shown,
    parent,
    busy,
    failure,
    editorOpen,
    recordsOpen,
    deleteOpen,
    viewedDay,
    onSaved,
    onStatus,
    onPriority,
    parentTitle,
    stopAsking,
    seriesRelated,
    dateError,
    canFocus,
    modelOf,
    run,
    close,
    apply,
    save,
    onToggleSubtask,
    onAddSubtask,
    onEditSubtask,
    viewParent,
    back,
    onPin,
    stopSeries,
    onStop,
    confirmStop,
    deleteShown,
    onMoveToInbox,
    dayFor,
    onAssign,
    onOpenSchedule,
    onStartFocus,
    onEditorSubmit,
    onEditorDelete,
    t,
    emit,
    props,
  }
}

export type TaskDrawerState = ReturnType<typeof useTaskDrawer>
