/**
 * The todo history's state: past or coming days read page by page, grouped by day, and the
 * changes offered on a row (a new day, a new time, deleting) with their dialogs.
 */
import { computed, nextTick, onBeforeUnmount, onMounted, ref } from 'vue'
import { useI18n } from 'vue-i18n'
import { useRoute, useRouter } from 'vue-router'
import { useAuthStore } from '@/core/auth/store'
import { toast } from '@/core/toast'
import { addDaysToDate, instantToWallClock, resolveAccountTimeZone, todayInZone } from '@/core/time/timeZone'
import { createTodoApi, todoFailureText } from '../api'
import { storedToLocalWallClock } from '../plannedTimes'
import { isSeriesRelated } from '../series'
import type { Todo } from '../types'
import {
  completionInstant,
  foldRepeatingPlans,
  groupByDay,
  mergeRows,
  relativeLabel,
  rowKey,
} from './reviewModel'

export function useTodoHistory(
  props: { readonly embedded: boolean },
  emit: { (event: 'open-day', day: string): void },
) {
  const { t } = useI18n()
  const router = useRouter()
  const route = useRoute()
  const auth = useAuthStore()
  const api = createTodoApi()
  const zone = computed(() => resolveAccountTimeZone(auth.user))
  const today = computed(() => todayInZone(zone.value))

  const scope = ref<'history' | 'future'>('history')
  const filter = ref<'all' | 'completed' | 'pending'>('all')
  const search = ref('')
  const days = ref(14)
  const rows = ref<Todo[]>([])
  const loading = ref(false)
  const plansOpen = ref(false)
  const opened = ref<Todo | null>(null)

  async function loadHistory(fromBack: number, count: number): Promise<void> {
    const wanted = Array.from({ length: count }, (_, index) =>
      addDaysToDate(today.value, -(fromBack + index)),
    )
    const results = await Promise.allSettled(
      wanted.map((day) => api.fetchTodos(day, undefined, { silent: true })),
    )
    let merged = rows.value
    for (const result of results) if (result.status === 'fulfilled') merged = mergeRows(merged, result.value)
    rows.value = merged
  }

  async function loadFuture(fromAhead: number, count: number): Promise<void> {
    const list = await api.fetchTodosRange(
      addDaysToDate(today.value, fromAhead),
      addDaysToDate(today.value, fromAhead + count - 1),
      'pending,in-progress',
      { silent: true },
    )
    rows.value = mergeRows(rows.value, list)
  }

  async function load(): Promise<void> {
    loading.value = true
    try {
      if (scope.value === 'history') await loadHistory(0, 14)
      else await loadFuture(1, 30)
    } catch (failure) {
      if (scope.value === 'future') toast.error(t('todoReview.loadFailed'))
      console.error('[todos] loading the history failed:', failure)
    } finally {
      loading.value = false
    }
  }

  async function loadMore(): Promise<void> {
    loading.value = true
    try {
      if (scope.value === 'history') {
        await loadHistory(days.value, 14)
        days.value += 14
      } else {
        await loadFuture(days.value + 1, 30)
        days.value += 30
      }
    } catch {
      if (scope.value === 'history') window.alert(t('todoReview.loadFailed'))
      else toast.error(t('todoReview.loadFailed'))
    } finally {
      loading.value = false
    }
  }

  function switchScope(next: 'history' | 'future'): void {
    if (scope.value === next) return
    scope.value = next
    rows.value = []
    plansOpen.value = false
    filter.value = next === 'future' ? 'pending' : 'all'
    days.value = next === 'future' ? 30 : 14
    void load()
  }

  // Opened standalone on one todo: bring it to the middle and flash it for 3 seconds.
  const flashId = ref<number | null>(null)
  let flashTimer: ReturnType<typeof setTimeout> | null = null
  async function applyHighlight(): Promise<void> {
    const id = Number(route.query.highlight)
    if (props.embedded || !(Number.isInteger(id) && id > 0)) return
    await nextTick()
    document.querySelector(`.history [data-todo-id="${id}"]`)?.scrollIntoView({ block: 'center' })
    flashId.value = id
    flashTimer = setTimeout(() => (flashId.value = null), 3000)
  }
  onMounted(async () => {
    await load()
    await applyHighlight()
  })
  onBeforeUnmount(() => {
    if (flashTimer) clearTimeout(flashTimer)
  })

  function matches(todo: Todo): boolean {
    const needle = search.value.trim().toLowerCase()
    return !needle || [todo.title, todo.tag].some((text) => (text ?? '').toLowerCase().includes(needle))
  }
  const visible = computed(() =>
    rows.value.filter((todo) => {
      const status = todo.status ?? 'pending'
      if (filter.value === 'completed' && status !== 'completed') return false
      if (filter.value === 'pending' && status !== 'pending' && status !== 'in-progress') return false
      return matches(todo) && Boolean(todo.taskDate)
    }),
  )
  const folded = computed(() => foldRepeatingPlans(scope.value === 'future' ? visible.value : []))
  const groups = computed(() =>
    groupByDay(
      scope.value === 'future' ? folded.value.oneTime : visible.value,
      (todo) => todo.taskDate ?? '',
      scope.value === 'history',
    ).map((group) => ({
      ...group,
      items: [...group.items].sort((a, b) => (a.sortOrder ?? 0) - (b.sortOrder ?? 0)),
    })),
  )
  function relative(day: string): string {
    const label = relativeLabel(day, today.value)
    return 'n' in label
      ? t(`todoReview.relative.${label.key}`, { n: label.n })
      : t(`todoReview.relative.${label.key}`)
  }
  const figures = computed(() => {
    const done = rows.value.filter((todo) => todo.status === 'completed').length
    const open = rows.value.filter(
      (todo) => todo.status === 'pending' || todo.status === 'in-progress',
    ).length
    return {
      total: rows.value.length,
      done,
      open,
      rate: rows.value.length ? Math.round((done / rows.value.length) * 100) : 0,
    }
  })

  // ----- completing -----
  const saving = ref<string | null>(null)
  const dialog = ref<{ todo: Todo; time: string; error: string } | null>(null)

  async function complete(todo: Todo, instant: string): Promise<boolean> {
    saving.value = rowKey(todo)
    try {
      const changes: Record<string, unknown> = { status: 'completed', progress: 100, completedAt: instant }
      if (isSeriesRelated(todo) && todo.taskDate) changes.viewDate = todo.taskDate
      const reply = await api.updateTodo(todo.id, changes, { silent: true })
      rows.value = rows.value.map((row) =>
        rowKey(row) === rowKey(todo)
          ? { ...row, ...reply, taskDate: row.taskDate, status: 'completed' }
          : row,
      )
      toast.success(t('todoReview.completedToast'))
      void load()
      return true
    } catch (failure) {
      const message = todoFailureText(
        failure,
        failure instanceof Error && failure.message ? failure.message : t('todoReview.completeFailed'),
      )
      toast.error(message)
      if (dialog.value) dialog.value.error = message
      return false
    } finally {
      saving.value = null
    }
  }

  function openDialog(todo: Todo): void {
    dialog.value = { todo, time: instantToWallClock(Date.now(), zone.value), error: '' }
  }

  async function confirmDialog(): Promise<void> {
    const current = dialog.value
    if (!current) return
    const instant = completionInstant(current.time, zone.value, Date.now())
    if (instant === 'unreadable') current.error = t('todoReview.timeUnreadable')
    else if (instant === 'future') current.error = t('todoReview.timeFuture')
    else if (await complete(current.todo, instant)) dialog.value = null
  }

  // ----- deleting -----
  const deleting = ref<{ todo: Todo; error: string; busy: boolean } | null>(null)
  async function confirmDelete(): Promise<void> {
    const current = deleting.value
    if (!current) return
    current.busy = true
    try {
      await api.deleteTodo(current.todo.id, { silent: true })
      rows.value = rows.value.filter((row) => row.id !== current.todo.id)
      deleting.value = null
      toast.success(t('todoReview.deleted'))
    } catch (failure) {
      current.error = todoFailureText(
        failure,
        failure instanceof Error && failure.message ? failure.message : t('todoReview.deleteFailed'),
      )
      toast.error(current.error)
      current.busy = false
    }
  }

  function openDay(day: string): void {
    emit('open-day', day)
    if (!embeddedHost()) void router.push({ path: '/todo', query: { date: day } })
  }
  function embeddedHost(): boolean {
    return props.embedded
  }
  function hhmm(value: string | null | undefined): string {
    return storedToLocalWallClock(value, zone.value).slice(11, 16)
  }
  return {
    router,
    route,
    auth,
    api,
    zone,
    today,
    scope,
    filter,
    search,
    days,
    rows,
    loading,
    plansOpen,
    opened,
    flashId,
    visible,
    folded,
    groups,
    figures,
    saving,
    dialog,
    deleting,
    loadHistory,
    loadFuture,
    load,
    loadMore,
    switchScope,
    applyHighlight,
    matches,
    relative,
    complete,
    openDialog,
    confirmDialog,
    confirmDelete,
    openDay,
    embeddedHost,
    hhmm,
    t,
    emit,
    props,
  }
}

export type TodoHistoryState = ReturnType<typeof useTodoHistory>
