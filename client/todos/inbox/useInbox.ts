/**
 * The inbox's state and actions: reading the todos without a day, the tabs, order and
 * selection, giving days, the menus, the tag panel, the editor and the highlight a route asks for.
 */
import { computed, nextTick, onBeforeUnmount, onMounted, ref, shallowRef, watch } from 'vue'
import { useI18n } from 'vue-i18n'
import { useRoute, useRouter } from 'vue-router'
import { useAuthStore } from '@/core/auth/store'
import { resolveAccountTimeZone, todayInZone } from '@/core/time/timeZone'
import {
  batchUpdateSortOrder,
  createTodoApi,
  fetchInboxCategories,
  todoEndpoints,
  todoFailureText,
} from '../api'
import type { TodoSubmit } from '../editor/TodoModal.vue'
import { ensureLibraryTags } from '@/tags/ensureLibraryTags'
import { quadrantLabel } from '../labels'
import { readShowListNumbers, todoListNumbers, todoTagColor, writeShowListNumbers } from '../presentation'
import { QUADRANTS, quadrantFields, type Quadrant } from '../quadrant'
import { recentTags } from '@/tags/recentTags'
import type { TodoSortMode } from '../sortMode'
import { subscribeTodosChanged } from '@/core/api/todoChanges'
import type { InboxCategory, NoteColor, Todo, TodoChanges } from '../types'
import {
  BOARD_THEME_COLOURS,
  readBoardTheme,
  writeBoardTheme,
  type BoardTheme,
} from '../workspace/preferences'
import type { SortableDrop } from '../workspace/vSortable'
import { todoWorkspaceHook } from '../workspace/workspaceHooks'
import {
  ALL_FILTER,
  assignmentChanges,
  COMPLETED_FILTER,
  inboxSummary,
  inboxTabs,
  inboxTag,
  orderedTree,
  readInboxDisplayMode,
  readInboxSortMode,
  reorderItems,
  shownRows,
  UNTAGGED_FILTER,
  writeInboxDisplayMode,
  writeInboxSortMode,
  type AssignKind,
  type InboxDisplayMode,
  type InboxSummary,
} from './inboxModel'
import { addTagToEach, assignTodo } from './inboxActions'
import { confettiAt } from './inboxConfetti'

export function useInbox(
  props: { readonly embedded: boolean },
  emit: { (event: 'count', n: number): void; (event: 'summary', summary: InboxSummary): void },
) {
  const LABEL_KEYS = [
    'toToday',
    'toTomorrow',
    'toWeek',
    'chooseDate',
    'today',
    'tomorrow',
    'thisWeek',
    'more',
    'complete',
    'undoComplete',
    'select',
    'scheduleGroup',
    'addSubtask',
    'dragHandle',
  ] as const

  const { t } = useI18n()
  const route = useRoute()
  const router = useRouter()
  const auth = useAuthStore()
  const api = createTodoApi()
  const zone = computed(() => resolveAccountTimeZone(auth.user))
  const today = () => todayInZone(zone.value)

  const todos = shallowRef<Todo[]>([])
  // Texts every note and row repeats, looked up once per language rather than per note.
  const labels = computed(
    () =>
      Object.fromEntries(LABEL_KEYS.map((key) => [key, t(`inbox.${key}`)])) as Record<
        (typeof LABEL_KEYS)[number],
        string
      >,
  )
  const displayMode = ref<InboxDisplayMode>(readInboxDisplayMode())
  const sortMode = ref<TodoSortMode>(readInboxSortMode())
  const theme = ref<BoardTheme>(readBoardTheme())
  const showNumbers = ref(readShowListNumbers())
  const filter = ref(ALL_FILTER)
  const search = ref('')
  const selection = ref<Set<number>>(new Set())
  const expanded = ref<Set<number>>(new Set())
  const selectedId = ref<number | null>(null)
  const categories = ref<InboxCategory[]>([])
  const refreshFailed = ref(false)
  const busyIds = ref<Set<number>>(new Set())
  const loaded = ref(false)

  watch(displayMode, writeInboxDisplayMode)
  watch(sortMode, writeInboxSortMode)
  watch(theme, writeBoardTheme)
  watch(showNumbers, writeShowListNumbers)

  const L = labels
  const quadrantTexts = computed(
    () =>
      Object.fromEntries(QUADRANTS.map((quadrant) => [quadrant, quadrantLabel(quadrant)])) as Record<
        Quadrant,
        string
      >,
  )
  // ----- reading -----
  let readSeq = 0
  let generation = 0
  async function read(): Promise<void> {
    const mine = ++readSeq
    const scope = auth.captureAccountScope()
    try {
      const body = await todoEndpoints.list({ taskDate: null })
      if (mine !== readSeq || !auth.isAccountScopeCurrent(scope)) return
      if (body?.success !== true || !Array.isArray(body.data)) throw new Error('inbox read refused')
      todos.value = body.data.filter((todo) => !todo.taskDate)
      refreshFailed.value = false
      loaded.value = true
      const known = new Set(todos.value.map((todo) => todo.id))
      selection.value = new Set([...selection.value].filter((id) => known.has(id)))
    } catch {
      if (mine === readSeq && auth.isAccountScopeCurrent(scope)) refreshFailed.value = true
    }
  }
  async function readCategories(): Promise<void> {
    try {
      categories.value = await fetchInboxCategories()
    } catch {
      categories.value = []
    }
  }

  const openCount = computed(() => todos.value.filter((todo) => todo.status !== 'completed').length)
  watch(openCount, (n) => emit('count', n), { immediate: true })
  watch(
    () => inboxSummary(todos.value),
    (summary) => emit('summary', summary),
  )

  watch(
    () => auth.user?.id,
    () => {
      generation += 1
      todos.value = []
      selection.value = new Set()
      expanded.value = new Set()
      selectedId.value = null
      loaded.value = false
      void read()
    },
  )

  const stopChanges = subscribeTodosChanged(() => void read())
  onMounted(async () => {
    await Promise.all([read(), readCategories()])
    applyHighlight()
  })
  onBeforeUnmount(() => {
    generation += 1
    stopChanges()
    window.clearTimeout(flashTimer)
  })

  // ----- tabs, rows, order -----
  const tabs = computed(() => inboxTabs(todos.value))
  watch(tabs, (list) => {
    if (!list.some((tab) => tab.key === filter.value)) filter.value = ALL_FILTER
  })
  function tabLabel(key: string): string {
    if (key === ALL_FILTER) return t('inbox.all')
    if (key === UNTAGGED_FILTER) return t('inbox.untagged')
    if (key === COMPLETED_FILTER) return t('inbox.completed')
    return key
  }
  const tree = computed(() => orderedTree(shownRows(todos.value, filter.value, search.value), sortMode.value))
  const numbers = computed(() =>
    todoListNumbers(
      tree.value
        .flatMap((node) => [node.todo, ...node.children])
        .map((todo) => ({ id: todo.id, parentId: todo.parentId })),
    ),
  )
  const byId = computed(() => new Map(todos.value.map((todo) => [todo.id, todo])))
  const categoryName = (todo: Todo) =>
    categories.value.find((entry) => entry.id === todo.categoryId)?.name ?? ''
  const childrenById = computed(() => {
    const map = new Map<number, Todo[]>()
    for (const todo of todos.value)
      if (todo.parentId != null && todo.parentId !== todo.id) {
        const list = map.get(todo.parentId) ?? []
        list.push(todo)
        map.set(todo.parentId, list)
      }
    return map
  })
  const NO_CHILDREN: Todo[] = []
  const subtasksOf = (todo: Todo) => childrenById.value.get(todo.id) ?? NO_CHILDREN
  const tagColor = (tag: string) => todoTagColor(tag, auth.tagColors)
  const themeColours = computed(() => BOARD_THEME_COLOURS[theme.value])

  function noteStyle(todo: Todo): Record<string, string> {
    const colours = themeColours.value
    if (colours) return { '--note-bg': colours[0], '--note-border': colours[1], '--note-accent': colours[2] }
    const color = todo.noteColor ?? 'yellow'
    const tag = inboxTag(todo)
    const style: Record<string, string> = {}
    if ((color === 'yellow' || !todo.noteColor) && tag) style['--note-accent'] = tagColor(tag.split('/')[0])
    return style
  }

  function timeStamp(todo: Todo): string {
    const value = sortMode.value === 'updatedDesc' ? (todo.updatedAt ?? todo.createdAt) : todo.createdAt
    if (!value) return ''
    const ms = Date.parse(value)
    if (Number.isNaN(ms)) return ''
    const parts = new Intl.DateTimeFormat('en-CA', {
      timeZone: zone.value,
      year: 'numeric',
      month: '2-digit',
      day: '2-digit',
      hour: '2-digit',
      minute: '2-digit',
      hourCycle: 'h23',
    }).formatToParts(ms)
    const part = (type: string) => parts.find((entry) => entry.type === type)?.value ?? ''
    const day = `${part('year')}-${part('month')}-${part('day')}`
    if (day === today()) return `${part('hour')}:${part('minute')}`
    return new Intl.DateTimeFormat('zh-CN', { timeZone: zone.value, dateStyle: 'medium' }).format(ms)
  }

  // ----- quick entry -----
  const quickText = ref('')
  // Enter and leaving the field both save; one request at a time, so a line is never stored twice.
  let quickBusy = false
  async function quickAdd(): Promise<void> {
    const title = quickText.value.trim()
    if (!title || quickBusy) return
    quickBusy = true
    try {
      await api.createTodo({
        title,
        noteColor: 'yellow',
        status: 'pending',
        level: 0,
        sortOrder: todos.value.length,
        taskDate: null,
      })
      if (quickText.value.trim() === title) quickText.value = ''
    } catch (failure) {
      window.alert(todoFailureText(failure, t('inbox.addFailed')))
    } finally {
      quickBusy = false
    }
    await read()
  }
  function onQuickKey(event: KeyboardEvent): void {
    if (event.key === 'Enter' && !event.isComposing) {
      event.preventDefault()
      void quickAdd()
    } else if (event.key === 'Escape') quickText.value = ''
  }

  // ----- selection -----
  function toggleSelected(id: number): void {
    const next = new Set(selection.value)
    if (next.has(id)) next.delete(id)
    else next.add(id)
    selection.value = next
  }
  const selectedCount = computed(() => selection.value.size)

  // ----- giving a day -----
  async function assign(todo: Todo, kind: AssignKind, alertOnFailure = true): Promise<boolean> {
    if (busyIds.value.has(todo.id)) return true
    const mine = generation
    busyIds.value = new Set(busyIds.value).add(todo.id)
    try {
      const outcome = await assignTodo(todo, todos.value, assignmentChanges(kind, today(), zone.value), {
        update: (id, changes) => api.updateTodo(id, changes, { silent: true }),
        isCurrent: () => mine === generation,
        dropped: (id) => {
          todos.value = todos.value.filter((row) => row.id !== id)
          const next = new Set(selection.value)
          next.delete(id)
          selection.value = next
        },
        reread: read,
      })
      if (mine !== generation) return true
      if (outcome === 'failed' || outcome === 'partial') {
        if (alertOnFailure)
          window.alert(
            outcome === 'partial' ? t('interface202610.inboxAssignmentPartial') : t('inbox.actionFailed'),
          )
        void read()
        return false
      }
      return true
    } finally {
      const next = new Set(busyIds.value)
      next.delete(todo.id)
      busyIds.value = next
    }
  }

  const bulkOpen = ref(false)
  const bulkDay = ref('')
  const bulkError = ref('')
  async function bulkAssign(kind: AssignKind): Promise<void> {
    const chosen = [...selection.value]
      .map((id) => byId.value.get(id))
      .filter((todo): todo is Todo => Boolean(todo))
    const results = await Promise.all(chosen.map((todo) => assign(todo, kind, false)))
    selection.value = new Set()
    bulkOpen.value = false
    if (results.some((ok) => !ok)) window.alert(t('inbox.actionFailed'))
  }
  function bulkToChosenDay(): void {
    if (!bulkDay.value) {
      bulkError.value = t('inbox.pickDateFirst')
      return
    }
    void bulkAssign({ day: bulkDay.value })
  }
  function openBulkDialog(): void {
    bulkDay.value = ''
    bulkError.value = ''
    bulkOpen.value = true
  }

  // A chosen day for one todo: the system picker where it exists, else a small dialog.
  const dayPickerTodo = ref<Todo | null>(null)
  const dayDialogOpen = ref(false)
  const dayDialogValue = ref('')
  function pickDay(todo: Todo | null, event: Event): void {
    const input = (event.currentTarget as HTMLElement).parentElement?.querySelector<HTMLInputElement>(
      'input[type="date"]',
    )
    dayPickerTodo.value = todo
    try {
      if (!input || typeof input.showPicker !== 'function') throw new Error('no picker')
      input.value = ''
      input.min = today()
      input.showPicker()
    } catch {
      dayDialogValue.value = ''
      dayDialogOpen.value = true
    }
  }
  function onPicked(event: Event): void {
    const value = (event.target as HTMLInputElement).value
    if (value) chosenDay(value)
  }
  function chosenDay(value: string): void {
    dayDialogOpen.value = false
    const todo = dayPickerTodo.value
    dayPickerTodo.value = null
    if (todo) void assign(todo, { day: value })
    else if (selection.value.size) void bulkAssign({ day: value })
  }

  // ----- single-todo actions -----
  async function change(todo: Todo, changes: TodoChanges, fallback: string | null): Promise<void> {
    try {
      await api.updateTodo(todo.id, changes, { silent: true })
    } catch (failure) {
      if (fallback) window.alert(todoFailureText(failure, fallback))
      else console.error('[inbox] note colour not saved:', failure)
    }
    await read()
  }
  const setQuadrant = (todo: Todo, quadrant: Quadrant | null) =>
    change(todo, quadrantFields(quadrant), t('inbox.priorityFailed'))
  const setColour = (todo: Todo, color: NoteColor) => change(todo, { noteColor: color }, null)
  async function toggleDone(todo: Todo, event?: MouseEvent): Promise<void> {
    const done = todo.status === 'completed'
    try {
      await api.updateTodo(
        todo.id,
        done
          ? { status: 'pending', completedAt: null }
          : { status: 'completed', completedAt: new Date().toISOString() },
        { silent: true },
      )
      if (!done && event) confettiAt(event.clientX, event.clientY)
    } catch {
      window.alert(t('inbox.actionFailed'))
    }
    await read()
  }
  async function remove(todo: Todo): Promise<void> {
    if (!window.confirm(t('inbox.deleteConfirm', { title: todo.title }))) return
    try {
      await api.deleteTodo(todo.id, { silent: true })
      if (selectedId.value === todo.id) selectedId.value = null
    } catch {
      window.alert(t('inbox.deleteFailed'))
    }
    await read()
  }

  // ----- more menu -----
  const menuTodo = ref<Todo | null>(null)
  const menuAnchor = ref<HTMLElement | null>(null)
  function openMenu(todo: Todo, event: Event): void {
    menuTodo.value = todo
    menuAnchor.value = event.currentTarget as HTMLElement
  }
  function closeMenu(): void {
    menuTodo.value = null
  }
  function menuAction(action: (todo: Todo) => unknown): void {
    const todo = menuTodo.value
    closeMenu()
    if (todo) void action(todo)
  }

  // ----- tag panel -----
  const tagPanel = ref<{ bulk: boolean; todo: Todo | null } | null>(null)
  const tagError = ref('')
  const userTags = computed(() => {
    const custom = auth.user?.settings?.customTags
    const list = Array.isArray(custom) ? custom.filter((tag): tag is string => typeof tag === 'string') : []
    for (const tag of [...recentTags.state.recentlyUsed, ...todos.value.map(inboxTag)])
      if (tag && !list.includes(tag)) list.push(tag)
    return list
  })
  const tagPanelTitle = computed(() =>
    tagPanel.value?.bulk
      ? t('todo1013.setTags')
      : tagPanel.value?.todo && inboxTag(tagPanel.value.todo)
        ? t('inbox.changeTag')
        : t('inbox.tag'),
  )
  function openTagPanel(bulk: boolean, todo: Todo | null = null): void {
    tagError.value = ''
    tagPanel.value = { bulk, todo }
  }
  async function chooseTag(tag: string): Promise<void> {
    const panel = tagPanel.value
    if (!panel) return
    if (!panel.bulk && panel.todo) {
      tagPanel.value = null
      await change(panel.todo, tag ? { tag, tags: [tag] } : { tag: '', tags: [] }, t('inbox.tagFailed'))
      return
    }
    const chosen = [...selection.value]
      .map((id) => byId.value.get(id))
      .filter((todo): todo is Todo => Boolean(todo))
    const failed = await addTagToEach(chosen, tag, (id, changes) =>
      api.updateTodo(id, changes, { silent: true }),
    )
    // The ones that failed stay selected for a retry; the others leave the selection.
    selection.value = new Set(failed)
    if (failed.length) {
      tagError.value = t('todo1013.bulkTagFailed', { n: failed.length }, failed.length)
    } else tagPanel.value = null
    await read()
    if (refreshFailed.value) window.alert(t('inbox.tagRefreshFailed'))
  }

  // ----- reordering -----
  async function onTopDrop(drop: SortableDrop): Promise<void> {
    if (sortMode.value !== 'manual') return
    const items = reorderItems(
      tree.value.map((node) => node.todo.id),
      drop.oldIndex,
      drop.newIndex,
    )
    const orders = new Map(items.map((item) => [item.id, item.sortOrder]))
    todos.value = todos.value.map((todo) =>
      orders.has(todo.id) ? { ...todo, sortOrder: orders.get(todo.id), isPinned: false } : todo,
    )
    try {
      await batchUpdateSortOrder(items)
    } catch {
      await read()
    }
  }
  async function onChildDrop(parent: Todo, children: Todo[], drop: SortableDrop): Promise<void> {
    if (sortMode.value !== 'manual' || drop.from !== drop.to) return
    const items = reorderItems(
      children.map((child) => child.id),
      drop.oldIndex,
      drop.newIndex,
    )
    try {
      await batchUpdateSortOrder(items)
    } finally {
      await read()
    }
  }
  function onReordered(): void {
    sortMode.value = 'manual'
  }

  // ----- editor -----
  const editorOpen = ref(false)
  const editing = ref<Todo | null>(null)
  const saving = ref(false)
  function openEditor(todo: Todo | null = null): void {
    editing.value = todo
    editorOpen.value = true
  }
  function onBlankDblClick(event: MouseEvent): void {
    if ((event.target as HTMLElement).closest('[data-todo-id], button, input, a, select, textarea')) return
    openEditor()
  }
  async function onSubmit(payload: TodoSubmit): Promise<void> {
    saving.value = true
    try {
      await ensureLibraryTags(payload.record.tags ?? [])
      if (editing.value) await api.updateTodo(editing.value.id, payload.record as TodoChanges)
      else
        await payload.createWithDrafts((record) =>
          api.createTodo({ ...record, taskDate: null, plannedStartTime: null, plannedEndTime: null }),
        )
      editorOpen.value = false
      await read()
    } catch (failure) {
      window.alert(todoFailureText(failure, t('inbox.addFailed')))
    } finally {
      saving.value = false
    }
  }
  async function onEditorDelete(todo: Todo): Promise<void> {
    try {
      await api.deleteTodo(todo.id)
      editorOpen.value = false
    } catch {
      window.alert(t('inbox.deleteFailed'))
    }
    await read()
  }

  // ----- drawer, highlight, expanded notes -----
  const selectedTodo = computed(() =>
    selectedId.value === null ? null : (byId.value.get(selectedId.value) ?? null),
  )
  function openDrawer(todo: Todo): void {
    selectedId.value = todo.id
  }
  function toggleExpanded(id: number): void {
    const next = new Set(expanded.value)
    if (next.has(id)) next.delete(id)
    else next.add(id)
    expanded.value = next
  }
  const flashId = ref<number | null>(null)
  let flashTimer = 0
  function applyHighlight(): void {
    const id = Number(route.query.highlight)
    if (!(Number.isInteger(id) && id > 0)) return
    void nextTick(() => {
      document.querySelector(`[data-inbox-id="${id}"]`)?.scrollIntoView({ block: 'center' })
      flashId.value = id
      window.clearTimeout(flashTimer)
      flashTimer = window.setTimeout(() => (flashId.value = null), 3000)
    })
  }
  watch(() => route.query.highlight, applyHighlight)

  const batchAvailable = computed(() => Boolean(todoWorkspaceHook('batch')))
  function goBack(): void {
    void router.push({ path: '/todo', query: { date: today() } })
  }
  function linkify(text: string): { text: string; href?: string }[] {
    return text
      .split(/(https?:\/\/[^\s]+)/g)
      .filter(Boolean)
      .map((part) => (/^https?:\/\//.test(part) ? { text: part, href: part } : { text: part }))
  }
  const sortMenuAnchor = ref<HTMLElement | null>(null)
  const sortMenuOpen = ref(false)
  return {
    LABEL_KEYS,
    route,
    router,
    auth,
    api,
    zone,
    today,
    todos,
    labels,
    displayMode,
    sortMode,
    theme,
    showNumbers,
    filter,
    search,
    selection,
    expanded,
    selectedId,
    categories,
    refreshFailed,
    busyIds,
    loaded,
    L,
    quadrantTexts,
    openCount,
    stopChanges,
    tabs,
    tree,
    numbers,
    byId,
    categoryName,
    childrenById,
    NO_CHILDREN,
    subtasksOf,
    tagColor,
    themeColours,
    quickText,
    selectedCount,
    bulkOpen,
    bulkDay,
    bulkError,
    dayPickerTodo,
    dayDialogOpen,
    dayDialogValue,
    setQuadrant,
    setColour,
    menuTodo,
    menuAnchor,
    tagPanel,
    tagError,
    userTags,
    tagPanelTitle,
    editorOpen,
    editing,
    saving,
    selectedTodo,
    flashId,
    batchAvailable,
    sortMenuAnchor,
    sortMenuOpen,
    read,
    readCategories,
    tabLabel,
    noteStyle,
    timeStamp,
    quickAdd,
    onQuickKey,
    toggleSelected,
    assign,
    bulkAssign,
    bulkToChosenDay,
    openBulkDialog,
    pickDay,
    onPicked,
    chosenDay,
    change,
    toggleDone,
    remove,
    openMenu,
    closeMenu,
    menuAction,
    openTagPanel,
    chooseTag,
    onTopDrop,
    onChildDrop,
    onReordered,
    openEditor,
    onBlankDblClick,
    onSubmit,
    onEditorDelete,
    openDrawer,
    toggleExpanded,
    applyHighlight,
    goBack,
    linkify,
    t,
    emit,
    props,
  }
}

export type InboxState = ReturnType<typeof useInbox>
