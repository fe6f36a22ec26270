/**
 * The week board's state: the shown week and its todos by day, the tray of todos without a day,
 * the drops between them, planning over several days and the editor opened from a day.
 */
import { computed, nextTick, onBeforeUnmount, onMounted, ref, watch } from 'vue'
import { useI18n } from 'vue-i18n'
import { useRoute, useRouter } from 'vue-router'
import { useAuthStore } from '@/core/auth/store'
import { toast } from '@/core/toast'
import { resolveAccountTimeZone, todayInZone } from '@/core/time/timeZone'
import { createTodoApi, todoFailureText } from '../api'
import { ensureLibraryTags } from '@/tags/ensureLibraryTags'
import type { TodoSubmit } from '../editor/TodoModal.vue'
import { storedToLocalWallClock } from '../plannedTimes'
import { titleMapOf, todoTagColor, todoTagList, topLevelRows } from '../presentation'
import { isSeriesRelated } from '../series'
import { statusChangeFields } from '../statusChange'
import type { Todo, TodoChanges, TodoStatus } from '../types'
import type { SortableDrop } from '../workspace/vSortable'
import {
  isoWeekNumber,
  dayLists,
  dropChanges,
  planChanges,
  trayTodos,
  weekDays,
  weekFigures,
  weekItems,
  type Figure,
  type WeekDay,
} from './weekBoard'

export function useWeekBoard(
  props: { readonly embedded: boolean; readonly batchAvailable: boolean },
  emit: {
    (event: 'summary-change', figures: Figure[]): void
    (event: 'batch-add', day: string | null): void
  },
) {
  const { t } = useI18n()
  const route = useRoute()
  const router = useRouter()
  const auth = useAuthStore()
  const api = createTodoApi()
  const zone = computed(() => resolveAccountTimeZone(auth.user))

  const WEEKDAY_KEYS = ['mon', 'tue', 'wed', 'thu', 'fri', 'sat', 'sun'] as const
  const GROUPS = [
    { status: 'in-progress', key: 'inProgress' },
    { status: 'pending', key: 'pending' },
    { status: 'completed', key: 'completed' },
  ] as const

  const offset = ref(0)
  const today = ref(todayInZone(zone.value))
  const week = computed(() => weekDays(today.value, offset.value))
  const lists = computed(() => dayLists(api.todos, week.value, zone.value))
  const items = computed(() => weekItems(api.todos, week.value, zone.value))
  const tray = computed(() => trayTodos(api.todos))
  const titles = computed(() => titleMapOf(api.todos))
  const selected = ref<Todo | null>(null)
  const planFor = ref<Todo | null>(null)
  const planError = ref('')
  const planSaving = ref(false)
  const editorDay = ref<string | null>(null)
  const editorSaving = ref(false)
  const menuKey = ref('')
  const flashId = ref<number | null>(null)
  let sequence = 0

  function dayText(date: string): string {
    return t('todoPlan.week.dayText', { month: Number(date.slice(5, 7)), day: Number(date.slice(8)) })
  }

  const rangeText = computed(() =>
    t('todoPlan.week.range', {
      from: dayText(week.value[0].date),
      to: dayText(week.value[6].date),
      n: isoWeekNumber(week.value[0].date),
    }),
  )

  const figures = computed<Figure[]>(() => {
    const f = weekFigures(items.value)
    return [
      { label: t('todoPlan.week.figures.items'), value: String(f.items) },
      { label: t('todoPlan.week.figures.completed'), value: String(f.completed) },
      { label: t('todoPlan.week.figures.hours'), value: f.hours === null ? '—' : `${f.hours.toFixed(1)}h` },
      { label: t('todoPlan.week.figures.rate'), value: `${f.rate}%` },
    ]
  })
  watch(figures, (value) => emit('summary-change', value), { immediate: true })

  function groupsOf(day: WeekDay) {
    const list = lists.value.get(day.date) ?? []
    return GROUPS.map((group) => ({
      ...group,
      todos: list.filter((todo) => (todo.status ?? 'pending') === group.status),
    })).filter((group) => group.todos.length)
  }

  function isEmptyDay(day: WeekDay): boolean {
    return (lists.value.get(day.date) ?? []).every((todo) => todo.status === 'cancelled')
  }

  async function reload(): Promise<void> {
    const mine = ++sequence
    const scope = auth.captureAccountScope()
    today.value = todayInZone(zone.value)
    try {
      const before = api.todos
      await api.fetchTodos(undefined, undefined, { silent: true })
      if (mine !== sequence || !auth.isAccountScopeCurrent(scope)) api.todos = before
      else refreshSelected()
    } catch (failure) {
      console.error('[week] reading todos failed:', failure)
    }
  }

  function refreshSelected(): void {
    const current = selected.value
    if (!current) return
    const fresh = api.todos.find((todo) => todo.id === current.id)
    if (!fresh) selected.value = null
    else if (fresh !== current) selected.value = { ...fresh, viewDate: current.viewDate }
  }

  watch(offset, () => void reload())

  function cardTitle(todo: Todo): string {
    return todo.title?.trim() ? todo.title : t('todo.untitled')
  }

  function parentTitle(todo: Todo): string {
    if (todo.parentId == null) return ''
    return todo.parent?.title?.trim() || titles.value.get(todo.parentId) || ''
  }

  function timeText(todo: Todo): string {
    return [todo.plannedStartTime, todo.plannedEndTime]
      .map((value) => storedToLocalWallClock(value, zone.value).slice(11, 16))
      .filter(Boolean)
      .join('–')
  }

  function cardColour(todo: Todo): string {
    return todo.color || todoTagColor(todoTagList(todo)[0], auth.tagColors)
  }

  function isDraggable(todo: Todo): boolean {
    return todo.status !== 'completed' && todo.status !== 'cancelled'
  }

  function open(todo: Todo, date: string | null): void {
    menuKey.value = ''
    selected.value = { ...todo, viewDate: date ?? undefined }
  }

  const siblings = computed(() => {
    const todo = selected.value
    if (!todo) return []
    const day = todo.viewDate || todo.taskDate
    const list = day
      ? (lists.value.get(day) ?? api.todos.filter((entry) => entry.taskDate === day))
      : api.todos.filter((entry) => !entry.taskDate)
    return topLevelRows(list.filter((entry) => entry.status !== 'cancelled'))
  })

  async function write(id: number, changes: TodoChanges): Promise<void> {
    await api.updateTodo(id, changes, { silent: true })
  }

  async function onDrop(drop: SortableDrop): Promise<void> {
    if (drop.to === 'tray' || drop.from === drop.to) return
    const todo = api.todos.find((entry) => entry.id === drop.itemId)
    if (!todo) return
    const changes = dropChanges(todo, drop.to, week.value, zone.value)
    if (!changes) return
    try {
      await write(todo.id, changes)
    } catch (failure) {
      console.error('[week] moving a todo failed:', failure)
    }
    await reload()
  }

  async function setStatus(todo: Todo, date: string): Promise<void> {
    menuKey.value = ''
    const next: TodoStatus = todo.status === 'completed' ? 'pending' : 'completed'
    const changes = statusChangeFields(todo, next)
    if (isSeriesRelated(todo) || todo._isRecurringInstance) changes.viewDate = date || today.value
    try {
      await write(todo.id, changes)
    } catch (failure) {
      console.error('[week] changing a status failed:', failure)
    }
    await reload()
  }

  async function toInbox(todo: Todo): Promise<void> {
    menuKey.value = ''
    try {
      // null clears the week plan on the service as it clears the dates.
      const cleared = { taskDate: null, weekDays: null, plannedStartTime: null, plannedEndTime: null }
      await write(todo.id, cleared as unknown as TodoChanges)
    } catch (failure) {
      toast.error(todoFailureText(failure, t('todoPlan.week.toInboxFailed')))
    }
    await reload()
  }

  async function remove(todo: Todo): Promise<void> {
    menuKey.value = ''
    if (!window.confirm(t('todoPlan.week.deleteConfirm', { title: cardTitle(todo) }))) return
    try {
      await api.deleteTodo(todo.id, { silent: true })
      if (selected.value?.id === todo.id) selected.value = null
    } catch (failure) {
      console.error('[week] deleting a todo failed:', failure)
    }
    await reload()
  }

  function openPlan(todo: Todo): void {
    menuKey.value = ''
    planError.value = ''
    planFor.value = todo
  }

  async function savePlan(choice: { indexes: number[]; colour: string }): Promise<void> {
    const todo = planFor.value
    if (!todo) return
    planSaving.value = true
    planError.value = ''
    try {
      await write(todo.id, planChanges(choice.indexes, choice.colour, week.value, zone.value))
      planFor.value = null
      await reload()
    } catch (failure) {
      planError.value = todoFailureText(failure, t('todoPlan.week.planFailed'))
    } finally {
      planSaving.value = false
    }
  }

  async function onCreate(payload: TodoSubmit): Promise<void> {
    editorSaving.value = true
    try {
      await ensureLibraryTags(payload.record.tags ?? [])
      await payload.createWithDrafts((record) => api.createTodo(record, { silent: true }))
      editorDay.value = null
    } catch (failure) {
      console.error('[week] creating a todo failed:', failure)
    } finally {
      editorSaving.value = false
    }
    await reload()
  }

  function onBatch(): void {
    const day = editorDay.value
    editorDay.value = null
    emit('batch-add', day)
  }

  function toggleMenu(key: string): void {
    menuKey.value = menuKey.value === key ? '' : key
  }

  function onDocumentPointer(event: PointerEvent): void {
    if (!menuKey.value) return
    if (!(event.target as HTMLElement).closest('[data-plan-menu]')) menuKey.value = ''
  }

  // The standalone board can be opened on one todo: bring its card to the middle and flash it.
  let flashTimer: ReturnType<typeof setTimeout> | null = null
  async function applyHighlight(): Promise<void> {
    if (props.embedded) return
    const id = Number(route.query.highlight)
    if (!(Number.isInteger(id) && id > 0)) return
    await nextTick()
    document.querySelector(`[data-card-id="${id}"]`)?.scrollIntoView({ block: 'center', inline: 'center' })
    flashId.value = id
    if (flashTimer) clearTimeout(flashTimer)
    flashTimer = setTimeout(() => (flashId.value = null), 3000)
  }
  watch(
    () => route.query.highlight,
    () => void applyHighlight(),
  )

  onMounted(async () => {
    document.addEventListener('pointerdown', onDocumentPointer)
    await reload()
    await applyHighlight()
  })
  onBeforeUnmount(() => {
    sequence += 1
    document.removeEventListener('pointerdown', onDocumentPointer)
    if (flashTimer) clearTimeout(flashTimer)
  })
  return {
    route,
    router,
    auth,
    api,
    zone,
    WEEKDAY_KEYS,
    GROUPS,
    offset,
    today,
    week,
    lists,
    items,
    tray,
    titles,
    selected,
    planFor,
    planError,
    planSaving,
    editorDay,
    editorSaving,
    menuKey,
    flashId,
    rangeText,
    figures,
    siblings,
    dayText,
    groupsOf,
    isEmptyDay,
    reload,
    refreshSelected,
    cardTitle,
    parentTitle,
    timeText,
    cardColour,
    isDraggable,
    open,
    write,
    onDrop,
    setStatus,
    toInbox,
    remove,
    openPlan,
    savePlan,
    onCreate,
    onBatch,
    toggleMenu,
    onDocumentPointer,
    applyHighlight,
    t,
    emit,
    props,
  }
}

export type WeekBoardState = ReturnType<typeof useWeekBoard>
