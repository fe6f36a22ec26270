/**
 * The todo workspace's state: the shown day and tab, the inbox count, the menus of the header,
 * the editor and the todo a route names, read from and written to the address.
 */
import { computed, onBeforeUnmount, onMounted, ref, watch } from 'vue'
import { useI18n } from 'vue-i18n'
import { useRoute, useRouter } from 'vue-router'
import { todoEndpoints, todoFailureText } from '../api'
import { createReloadRunner, subscribeTodosChanged } from '@/core/api/todoChanges'
import { ensureLibraryTags } from '@/tags/ensureLibraryTags'
import type { TodoSubmit } from '../editor/TodoModal.vue'
import { useTodoStore } from '../store'
import { isoWeekNumber } from '../plan/weekBoard'
import type { Todo } from '../types'
import { useTodayWorkspace, type DisplayMode } from './useTodayWorkspace'
import type { TodoSortMode } from '../sortMode'
import { shortcutLabel } from '@/core/shortcutLabel'
import {
  readBoardTheme,
  readDefaultView,
  writeBoardTheme,
  writeDefaultView,
  type BoardTheme,
  type TodoDefaultView,
} from './preferences'
import { todoWorkspaceHook, type TodoWorkspaceHookName } from './workspaceHooks'
import { logActivity } from '@/core/usage/activityLog'
import {
  reportBoardThemeChoice,
  reportDailyTodoPreferences,
  reportDefaultViewChoice,
} from './preferenceReports'

export function useTodoView() {
  type Tab = 'today' | 'inbox' | 'week' | 'calendar' | 'schedule' | 'completed' | 'history'

  const { t, locale } = useI18n()
  const searchShortcut = shortcutLabel('K')
  const route = useRoute()
  const router = useRouter()
  const store = useTodoStore()

  function routeDay(): string | null {
    const value = route.query.date
    return typeof value === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(value) ? value : null
  }
  const day = ref(routeDay() ?? store.today())
  const tab = ref<Tab>('today')
  const selectedId = ref<number | null>(null)
  const ws = useTodayWorkspace(day, tab)
  const editorOpen = ref(false)
  const editorLocation = ref<'scheduled' | 'inbox'>('scheduled')
  const saving = ref(false)
  const inboxCount = ref(0)

  const isToday = computed(() => day.value === store.today())
  const dayLabel = computed(() => {
    const [year, month, date] = day.value.split('-').map(Number)
    const weekday = new Intl.DateTimeFormat(locale.value, { weekday: 'short', timeZone: 'UTC' }).format(
      new Date(Date.UTC(year, month - 1, date)),
    )
    return t('todoView.dayLabel', { month, day: date, weekday })
  })
  const weekNumber = computed(() => isoWeekNumber(day.value))

  let inboxCountSeq = 0
  async function loadInboxCount(): Promise<void> {
    const mine = ++inboxCountSeq
    try {
      const body = await todoEndpoints.list({ taskDate: null })
      if (mine !== inboxCountSeq) return
      if (body?.success && Array.isArray(body.data))
        inboxCount.value = body.data.filter((todo) => !todo.taskDate && todo.status !== 'completed').length
    } catch {
      // The count stays as it was.
    }
  }

  async function reloadAll(): Promise<void> {
    await ws.reload()
    void loadInboxCount()
  }

  function goDay(next: string): void {
    selectedId.value = null
    void router.replace({ query: { ...route.query, date: next === store.today() ? undefined : next } })
  }

  watch(
    () => route.query.date,
    () => {
      const next = routeDay() ?? store.today()
      if (next !== day.value) {
        day.value = next
        void ws.reload()
      }
    },
  )

  // A todo named by the route (the widget's hand-over, a link) is selected once its day has loaded.
  const outsideTodo = ref<Todo | null>(null)
  /** A new object per highlight, so that the same todo named again flashes again. */
  const flash = ref<{ id: number } | null>(null)
  function applyHighlight(): void {
    const id = Number(route.query.highlight)
    if (!(Number.isInteger(id) && id > 0)) return
    if (ws.dayList.value.some((todo) => todo.id === id)) {
      tab.value = 'today'
      ws.displayMode.value = 'list'
      selectedId.value = id
      flash.value = { id }
      return
    }
    // A todo of another day or of the inbox opens in the drawer from its own read.
    todoEndpoints
      .get(id)
      .then((body) => {
        if (body?.success === true && body.data && Number(route.query.highlight) === id)
          outsideTodo.value = body.data
      })
      .catch(() => {
        // Nothing to open: the todo is gone.
      })
  }
  watch(
    () => route.query.highlight,
    async () => {
      await ws.reload()
      applyHighlight()
    },
  )

  // Every write anywhere (quick add, a row sent back to the inbox, another window) may change the count.
  const inboxCountRunner = createReloadRunner(loadInboxCount)
  const stopInboxCount = subscribeTodosChanged(() => inboxCountRunner.request())

  onMounted(async () => {
    window.addEventListener('keydown', onGlobalKeydown)
    window.addEventListener('todo1013:open-schedule', onOpenSchedule)
    await reloadAll()
    logActivity('view_todo_list', { viewDate: day.value, isToday: isToday.value })
    reportDailyTodoPreferences(boardTheme.value, defaultView.value)
    const query = route.query
    if (!query.date && !query.highlight && query.view !== 'today' && readDefaultView() === 'week') {
      void router.replace('/week')
      return
    }
    applyHighlight()
  })
  onBeforeUnmount(() => {
    stopInboxCount()
    inboxCountRunner.cancel()
    window.removeEventListener('keydown', onGlobalKeydown)
    window.removeEventListener('todo1013:open-schedule', onOpenSchedule)
  })

  // ----- header: hooks of other areas, menus, preferences -----
  const newMenuAnchor = ref<HTMLElement | null>(null)
  const newMenuOpen = ref(false)
  const moreAnchor = ref<HTMLElement | null>(null)
  const moreOpen = ref(false)
  const tipsOpen = ref(false)
  const defaultView = ref<TodoDefaultView>(readDefaultView())
  const boardTheme = ref<BoardTheme>(readBoardTheme())

  function hookAvailable(name: TodoWorkspaceHookName): boolean {
    return Boolean(todoWorkspaceHook(name))
  }
  /** `onDay` is the day a board's editor was opened for, when the request came from there. */
  function runHook(name: TodoWorkspaceHookName, onDay?: string | null): void {
    todoWorkspaceHook(name)?.({
      day: onDay || day.value,
      location: tab.value === 'inbox' ? 'inbox' : 'scheduled',
    })
  }
  function onGlobalKeydown(event: KeyboardEvent): void {
    if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 'k') {
      if (!hookAvailable('search')) return
      event.preventDefault()
      runHook('search')
    }
  }
  function onOpenSchedule(): void {
    tab.value = 'schedule'
  }
  function newToInbox(): void {
    tab.value = 'inbox'
    openEditor('inbox')
  }
  function chooseDefaultView(view: TodoDefaultView): void {
    defaultView.value = view
    writeDefaultView(view)
    reportDefaultViewChoice(boardTheme.value, view)
    if (view === 'week') void router.push('/week')
  }
  function chooseBoardTheme(theme: BoardTheme): void {
    boardTheme.value = theme
    writeBoardTheme(theme)
    reportBoardThemeChoice(theme, defaultView.value)
  }

  function openEditor(location: 'scheduled' | 'inbox' = 'scheduled'): void {
    editorLocation.value = location
    editorOpen.value = true
  }

  async function onSubmit(payload: TodoSubmit): Promise<void> {
    saving.value = true
    try {
      await ensureLibraryTags(payload.record.tags ?? [])
      await payload.createWithDrafts((record) => store.createTodo(record))
      editorOpen.value = false
      await reloadAll()
    } catch (failure) {
      window.alert(todoFailureText(failure, t('todoEditor.failed')))
    } finally {
      saving.value = false
    }
  }

  const SORT_MODES: TodoSortMode[] = ['manual', 'priority', 'createdDesc', 'createdAsc', 'updatedDesc']
  const DISPLAY_MODES: DisplayMode[] = ['list', 'kanban', 'quadrant']
  const mainTab = computed(() =>
    tab.value === 'week' || tab.value === 'calendar' || tab.value === 'schedule'
      ? 'plan'
      : tab.value === 'completed' || tab.value === 'history'
        ? 'review'
        : tab.value,
  )
  function chooseMain(next: 'today' | 'inbox' | 'plan' | 'review'): void {
    tab.value = next === 'plan' ? 'week' : next === 'review' ? 'completed' : next
  }
  function openDayFromHistory(next: string): void {
    tab.value = 'today'
    goDay(next)
  }
  function openDayFromCalendar(next: string): void {
    tab.value = 'today'
    goDay(next)
  }
  return {
    searchShortcut,
    route,
    router,
    store,
    day,
    tab,
    selectedId,
    ws,
    editorOpen,
    editorLocation,
    saving,
    inboxCount,
    isToday,
    dayLabel,
    weekNumber,
    outsideTodo,
    flash,
    inboxCountRunner,
    stopInboxCount,
    newMenuAnchor,
    newMenuOpen,
    moreAnchor,
    moreOpen,
    tipsOpen,
    defaultView,
    boardTheme,
    SORT_MODES,
    DISPLAY_MODES,
    mainTab,
    routeDay,
    loadInboxCount,
    reloadAll,
    goDay,
    applyHighlight,
    hookAvailable,
    runHook,
    onGlobalKeydown,
    onOpenSchedule,
    newToInbox,
    chooseDefaultView,
    chooseBoardTheme,
    openEditor,
    onSubmit,
    chooseMain,
    openDayFromHistory,
    openDayFromCalendar,
    t,
    locale,
  }
}

export type TodoViewState = ReturnType<typeof useTodoView>
