/**
 * The schedule view's state and actions: the shown days and their blocks, reading and saving
 * slots, the gestures on the grid, the todo list beside it and the dialogs they open.
 */
import { computed, nextTick, onBeforeUnmount, onMounted, ref, watch } from 'vue'
import { useI18n } from 'vue-i18n'
import { useAuthStore } from '@/core/auth/store'
import {
  addDaysToDate,
  instantToWallClock,
  parseCalendarDate,
  resolveAccountTimeZone,
  wallClockToInstant,
} from '@/core/time/timeZone'
import { todoEndpoints, todoFailureText, todoScheduleApi } from '../api'
import { todoTagColor, todoTagList } from '../presentation'
import { isSeriesRelated } from '../series'
import { PRIMARY_BLOCK_ID, type ScheduleBlockId, type Todo, type TodoScheduleBlock } from '../types'
import type { SlotDialogSave, SlotDialogState } from './ScheduleSlotDialog.vue'
import {
  clearDayCandidates,
  gridSlots,
  isMovable,
  groupOverflow,
  layoutDay,
  type OverflowGroup,
  occurrenceOn,
  scheduleFigures,
  schedulableEntries,
  wallClockAt,
  type ClearCandidate,
  type GridSlot,
  type LaidSlot,
  type ListSource,
} from './scheduleGrid'
import { useScheduleClock } from './useScheduleClock'
import { useSlotGestures, type Gesture } from './useSlotGestures'
import { mondayOf, type Figure } from './weekBoard'
import { refusalText } from '@/core/api/failureText'

export function useScheduleView(
  props: { readonly initialDate?: string; readonly initialTaskId: number | null },
  emit: {
    (event: 'date-change', day: string): void
    (event: 'changed', scope?: 'direct'): void
    (event: 'summary-change', figures: Figure[]): void
    (event: 'initial-task-handled'): void
  },
) {
  const { t, locale } = useI18n()
  const auth = useAuthStore()
  const zone = computed(() => resolveAccountTimeZone(auth.user))
  const clock = useScheduleClock(zone)

  const viewedDay = ref(validDay(props.initialDate) ?? clock.today.value)
  const mode = ref<'day' | 'week'>('day')
  const source = ref<ListSource>('day')
  const subtasksOnly = ref(false)
  const search = ref('')
  const todos = ref<Todo[]>([])
  const occurrences = ref<Todo[]>([])
  const blocks = ref<TodoScheduleBlock[]>([])
  const loading = ref(false)
  const loadedOnce = ref(false)
  const loadError = ref('')
  const notice = ref('')
  const saveError = ref('')
  const pendingSave = ref<(() => void) | null>(null)
  const saving = ref(false)
  const dialog = ref<SlotDialogState | null>(null)
  const dialogSaving = ref(false)
  const dialogError = ref('')
  const selected = ref<Todo | null>(null)
  const menuFor = ref<number | null>(null)
  const clearing = ref<{ day: string; userId: unknown; candidates: ClearCandidate[] } | null>(null)
  const clearRunning = ref(false)
  const moreOpen = ref(false)
  const scroller = ref<HTMLElement | null>(null)
  const dateField = ref<HTMLInputElement | null>(null)
  const columns = new Map<string, HTMLElement>()
  let sequence = 0
  let alive = true
  let initialPending = props.initialTaskId != null

  function validDay(value: string | undefined): string | null {
    return value && parseCalendarDate(value) ? value : null
  }

  const days = computed(() =>
    mode.value === 'day'
      ? [viewedDay.value]
      : Array.from({ length: 7 }, (_, i) => addDaysToDate(mondayOf(viewedDay.value), i)),
  )
  const slots = computed(() => gridSlots(todos.value, occurrences.value, blocks.value))
  const laid = computed(
    () => new Map(days.value.map((day) => [day, layoutDay(slots.value, day, zone.value)])),
  )
  const shownSlots = computed(() => [...laid.value.values()].flat())
  // Past a few lanes a crowded stretch becomes "+N"; a day column is wide enough for more than a week's.
  const maxLanes = computed(() => (mode.value === 'week' ? 3 : 6))
  const drawn = computed(
    () =>
      new Map(
        days.value.map((day) => [day, groupOverflow(laid.value.get(day) ?? [], maxLanes.value)] as const),
      ),
  )
  const overflowOpen = ref<{ group: OverflowGroup; anchor: HTMLElement } | null>(null)
  function openMore(group: OverflowGroup, event: MouseEvent): void {
    overflowOpen.value = { group, anchor: event.currentTarget as HTMLElement }
  }
  function chooseHidden(slot: LaidSlot): void {
    overflowOpen.value = null
    onSlotClick(slot)
  }
  const entries = computed(() =>
    schedulableEntries(
      todos.value,
      blocks.value,
      { source: source.value, day: viewedDay.value, subtasksOnly: subtasksOnly.value, search: search.value },
      zone.value,
    ),
  )
  const candidates = computed(() =>
    clearDayCandidates(laid.value.get(viewedDay.value) ?? [], viewedDay.value, clock.today.value, zone.value),
  )
  const busy = computed(() => loading.value || saving.value || dialogSaving.value || clearRunning.value)

  const figures = computed<Figure[]>(() => {
    const f = scheduleFigures(entries.value.length, shownSlots.value)
    return [
      { label: t('todoPlan.schedule.figures.waiting'), value: String(f.waiting) },
      { label: t('todoPlan.schedule.figures.todos'), value: String(f.todos) },
      { label: t('todoPlan.schedule.figures.slots'), value: String(f.slots) },
      { label: t('todoPlan.schedule.figures.hours'), value: `${f.hours.toFixed(1)}h` },
    ]
  })
  watch(figures, (value) => emit('summary-change', value), { immediate: true })

  // ----- loading -----

  async function load(): Promise<void> {
    const mine = ++sequence
    const scope = auth.captureAccountScope()
    const shown = days.value
    loading.value = true
    try {
      const [blockList, allBody, ...dayBodies] = await Promise.all([
        todoScheduleApi.listBlocks(),
        todoEndpoints.list({}),
        ...shown.map((day) => todoEndpoints.list({ taskDate: day })),
      ])
      if (mine !== sequence || !alive || !auth.isAccountScopeCurrent(scope)) return
      for (const body of [allBody, ...dayBodies])
        if (body?.success !== true || !Array.isArray(body.data))
          throw new Error(refusalText(body) || t('todoPlan.schedule.loadFailed'))
      todos.value = allBody.data as Todo[]
      blocks.value = blockList
      occurrences.value = dayBodies.flatMap((body, index) =>
        (body.data as Todo[])
          .filter((row) => row.isRecurring)
          .map((row) => occurrenceOn(row, shown[index], zone.value)),
      )
      loadError.value = ''
      const first = !loadedOnce.value
      loadedOnce.value = true
      refreshSelected()
      handleInitialTask()
      await nextTick()
      scrollToNow(first)
    } catch (failure) {
      if (mine !== sequence || !alive) return
      loadError.value = todoFailureText(
        failure,
        failure instanceof Error && failure.message ? failure.message : t('todoPlan.schedule.loadFailed'),
      )
    } finally {
      if (mine === sequence) loading.value = false
    }
  }

  function refreshSelected(): void {
    const current = selected.value
    if (!current) return
    selected.value = todos.value.find((todo) => todo.id === current.id) ?? null
  }

  function handleInitialTask(): void {
    if (!initialPending) return
    initialPending = false
    emit('initial-task-handled')
    const todo = todos.value.find((entry) => entry.id === props.initialTaskId)
    if (!todo) {
      notice.value = t('todoPlan.schedule.missingNotice')
      return
    }
    const primary = slots.value.find((slot) => slot.todo.id === todo.id && slot.blockId === PRIMARY_BLOCK_ID)
    if (todo.taskDate && primary && !todo.isRecurring) openSlot(primary)
    else openNew(todo)
  }

  function dropInitialTask(): void {
    if (!initialPending) return
    initialPending = false
    emit('initial-task-handled')
  }

  watch([viewedDay, mode], () => {
    gestures.cancel()
    dropInitialTask()
    emit('date-change', viewedDay.value)
    void load()
  })
  watch(
    () => auth.user?.id,
    () => {
      dropInitialTask()
      selected.value = null
      void load()
    },
  )

  // ----- scrolling -----

  const scrollHeight = ref(560)
  function measure(): void {
    const top = scroller.value?.getBoundingClientRect().top ?? 0
    scrollHeight.value = Math.min(720, Math.max(200, window.innerHeight - top - 16))
  }

  function scrollToNow(first: boolean): void {
    const area = scroller.value
    if (!area) return
    measure()
    const todayIndex = days.value.indexOf(clock.today.value)
    if (todayIndex < 0) {
      if (first) area.scrollTop = Math.max(0, clock.minute.value - 60)
      return
    }
    area.scrollTop = Math.max(0, clock.minute.value - 60)
    const column = columns.get(clock.today.value)
    if (column)
      area.scrollLeft = Math.max(0, column.offsetLeft + column.offsetWidth / 2 - area.clientWidth / 2)
  }

  // ----- tool bar -----

  function setDay(day: string): void {
    viewedDay.value = validDay(day) ?? clock.today.value
  }

  function step(direction: 1 | -1): void {
    setDay(addDaysToDate(viewedDay.value, direction * (mode.value === 'week' ? 7 : 1)))
  }

  function goToday(): void {
    if (viewedDay.value === clock.today.value) scrollToNow(false)
    else setDay(clock.today.value)
  }

  function openPicker(): void {
    const field = dateField.value as (HTMLInputElement & { showPicker?: () => void }) | null
    if (!field) return
    try {
      if (field.showPicker) field.showPicker()
      else field.focus()
    } catch {
      field.focus()
    }
  }

  function heading(day: string) {
    const [y, m, d] = day.split('-').map(Number)
    const weekday = new Intl.DateTimeFormat(locale.value, { weekday: 'short', timeZone: 'UTC' }).format(
      new Date(Date.UTC(y, m - 1, d)),
    )
    return { date: day.slice(5), weekday }
  }

  // ----- the grid -----

  const hours = Array.from({ length: 24 }, (_, h) => h)

  function setColumn(day: string, element: unknown): void {
    if (element instanceof HTMLElement) columns.set(day, element)
    else columns.delete(day)
  }

  const gestures = useSlotGestures({
    blocked: () => busy.value || Boolean(loadError.value),
    days: () => days.value,
    dayAt: (x) => {
      for (const [day, element] of columns) {
        const rect = element.getBoundingClientRect()
        if (x >= rect.left && x < rect.right && days.value.includes(day)) return day
      }
      return null
    },
    columnTop: () => columns.get(days.value[0])?.getBoundingClientRect().top ?? 0,
    finish: onGestureEnd,
  })

  function onGestureEnd(gesture: Gesture): void {
    if (gesture.kind === 'select') {
      openDialog({
        todoId: null,
        blockId: null,
        slotKey: null,
        start: wallClockAt(gesture.day, gesture.start),
        end: wallClockAt(gesture.day, gesture.end),
        source: source.value,
      })
      return
    }
    const slot = gesture.slot
    if (!slot) return
    if (!gesture.moved) openSlot(slot)
    else void dragSave(slot, gesture.day, gesture.start, gesture.end)
  }

  function preview(day: string): { start: number; end: number; key: string | null } | null {
    const gesture = gestures.gesture.value
    if (!gesture || gesture.day !== day || (gesture.kind !== 'select' && !gesture.moved)) return null
    return { start: gesture.start, end: gesture.end, key: gesture.slot?.key ?? null }
  }

  function isDragged(slot: LaidSlot): boolean {
    const gesture = gestures.gesture.value
    return Boolean(gesture?.moved && gesture.slot?.key === slot.key && gesture.originDay === slot.day)
  }

  function slotColour(slot: GridSlot): string {
    return slot.todo.color || todoTagColor(todoTagList(slot.todo)[0], auth.tagColors)
  }

  function slotTimes(slot: GridSlot): string {
    const series = slot.series ? t('todoPlan.schedule.repeat') : ''
    return `${clockOf(slot.startMs)}–${clockOf(slot.endMs)}${series}`
  }

  function clockOf(ms: number): string {
    return instantToWallClock(ms, zone.value).slice(11, 16)
  }

  function onSlotPointer(slot: LaidSlot, event: PointerEvent): void {
    if (!isMovable(slot, zone.value)) return
    const kind = (event.target as HTMLElement).closest('[data-resize-handle]') ? 'resize' : 'move'
    gestures.pressSlot(slot, kind, event)
  }

  function onSlotClick(slot: LaidSlot): void {
    if (gestures.clickSuppressed()) return
    openSlot(slot)
  }

  function onSlotKey(slot: LaidSlot, event: KeyboardEvent): void {
    const movable = isMovable(slot, zone.value)
    if (movable && gestures.keySlot(slot, event)) {
      event.preventDefault()
      event.stopPropagation()
      return
    }
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault()
      openSlot(slot)
    }
  }

  function onSlotBlur(): void {
    if (gestures.gesture.value?.keyboard) gestures.cancel()
  }

  // ----- saving a dragged slot -----

  function replaceLocal(slot: GridSlot, startIso: string, endIso: string): void {
    if (slot.blockId === PRIMARY_BLOCK_ID)
      todos.value = todos.value.map((todo) =>
        todo.id === slot.todo.id ? { ...todo, plannedStartTime: startIso, plannedEndTime: endIso } : todo,
      )
    else
      blocks.value = blocks.value.map((block) =>
        block.id === slot.blockId ? { ...block, startTime: startIso, endTime: endIso } : block,
      )
  }

  async function dragSave(slot: GridSlot, day: string, start: number, end: number): Promise<void> {
    saveError.value = ''
    pendingSave.value = null
    let startIso: string
    let endIso: string
    try {
      startIso = wallClockToInstant(wallClockAt(day, start), zone.value)
      endIso = wallClockToInstant(wallClockAt(day, end), zone.value)
    } catch (failure) {
      saveError.value = failure instanceof Error ? failure.message : t('todoPlan.schedule.dialog.invalidTime')
      return
    }
    if (!(Date.parse(endIso) > Date.parse(startIso))) {
      saveError.value = t('todoPlan.schedule.endAfterStart')
      return
    }
    const before = {
      start: new Date(slot.startMs).toISOString(),
      end: new Date(slot.endMs).toISOString(),
    }
    replaceLocal(slot, startIso, endIso)
    saving.value = true
    const scope = auth.captureAccountScope()
    try {
      await todoScheduleApi.changeBlock(slot.todo.id, slot.blockId, {
        taskDate: day,
        startTime: startIso,
        endTime: endIso,
      })
      if (!alive || !auth.isAccountScopeCurrent(scope)) return
      emit('changed', 'direct')
      await nextTick()
      document.querySelector<HTMLElement>(`[data-slot-key="${slot.key}"]`)?.focus()
    } catch (failure) {
      if (!alive || !auth.isAccountScopeCurrent(scope)) return
      replaceLocal(slot, before.start, before.end)
      saveError.value =
        failure instanceof Error && failure.message ? failure.message : t('todoPlan.schedule.dragSaveFailed')
      pendingSave.value = () => void dragSave(slot, day, start, end)
    } finally {
      saving.value = false
    }
  }

  function retrySave(): void {
    const retry = pendingSave.value
    if (retry && !busy.value) retry()
  }

  function closeSaveError(): void {
    saveError.value = ''
    pendingSave.value = null
  }

  // ----- the slot dialog -----

  function openDialog(state: SlotDialogState): void {
    dialogError.value = ''
    dialog.value = state
  }

  function refuseOpening(todo: Todo): boolean {
    if (todo.isRecurring || todo._isRecurringInstance || (isSeriesRelated(todo) && todo._wasRecurring)) {
      notice.value = t('todoPlan.schedule.seriesNotice')
      return true
    }
    if (todo.status === 'completed' || todo.status === 'cancelled') {
      notice.value = t('todoPlan.schedule.closedNotice')
      return true
    }
    return false
  }

  function toWall(ms: number): string {
    return instantToWallClock(ms, zone.value)
  }

  function openSlot(slot: GridSlot): void {
    if (slot.series) {
      notice.value = t('todoPlan.schedule.seriesNotice')
      return
    }
    if (refuseOpening(slot.todo)) return
    openDialog({
      todoId: slot.todo.id,
      blockId: slot.blockId,
      slotKey: slot.key,
      start: toWall(slot.startMs),
      end: toWall(slot.endMs),
      source: 'day',
    })
  }

  function openNew(todo: Todo): void {
    menuFor.value = null
    if (refuseOpening(todo)) return
    openDialog({
      todoId: todo.id,
      blockId: null,
      slotKey: null,
      start: `${viewedDay.value}T09:00`,
      end: `${viewedDay.value}T09:30`,
      source: source.value === 'inbox' && todo.taskDate ? 'all' : source.value,
    })
  }

  async function afterDialogWrite(message: string): Promise<void> {
    dialog.value = null
    notice.value = message
    emit('changed')
    await load()
  }

  async function saveDialog(save: SlotDialogSave): Promise<void> {
    if (dialogSaving.value || saving.value) return
    dialogSaving.value = true
    dialogError.value = ''
    try {
      const input = {
        taskDate: save.start.slice(0, 10),
        startTime: wallClockToInstant(save.start, zone.value),
        endTime: wallClockToInstant(save.end, zone.value),
      }
      if (save.blockId != null) await todoScheduleApi.changeBlock(save.todo.id, save.blockId, input)
      else await todoScheduleApi.addBlock(save.todo.id, input)
      if (!alive) return
      await afterDialogWrite(t('todoPlan.schedule.saved'))
    } catch (failure) {
      dialogError.value =
        failure instanceof Error && failure.message
          ? failure.message
          : t('todoPlan.schedule.dialog.saveFailed')
    } finally {
      dialogSaving.value = false
    }
  }

  async function deleteDialogSlot(): Promise<void> {
    const state = dialog.value
    if (!state || state.todoId === null || state.blockId === null || dialogSaving.value) return
    dialogSaving.value = true
    dialogError.value = ''
    try {
      await todoScheduleApi.removeBlock(state.todoId, state.blockId as ScheduleBlockId)
      if (!alive) return
      await afterDialogWrite(t('todoPlan.schedule.deleted'))
    } catch (failure) {
      dialogError.value =
        failure instanceof Error && failure.message
          ? failure.message
          : t('todoPlan.schedule.dialog.saveFailed')
    } finally {
      dialogSaving.value = false
    }
  }

  // ----- clearing a day -----

  const clearDisabled = computed(
    () => busy.value || Boolean(saveError.value) || Boolean(loadError.value) || candidates.value.length === 0,
  )

  function askClear(): void {
    moreOpen.value = false
    if (clearDisabled.value) return
    clearing.value = { day: viewedDay.value, userId: auth.user?.id, candidates: [...candidates.value] }
  }

  async function confirmClear(): Promise<void> {
    const run = clearing.value
    if (!run || clearRunning.value) return
    const stillValid = () =>
      alive && run.day === viewedDay.value && run.day >= clock.today.value && run.userId === auth.user?.id
    if (!stillValid()) {
      clearing.value = null
      return
    }
    clearRunning.value = true
    let done = 0
    try {
      for (const candidate of run.candidates) {
        if (!stillValid()) break
        await todoScheduleApi.removeBlock(candidate.todoId, candidate.blockId)
        done += 1
      }
    } catch (failure) {
      console.error('[schedule] clearing a slot failed:', failure)
    } finally {
      clearRunning.value = false
      clearing.value = null
    }
    const remaining = run.candidates.length - done
    notice.value = remaining
      ? t('todo1013.clearSchedulePartial', { done, remaining })
      : t('todo1013.clearScheduleDone', { date: run.day, count: done })
    if (!alive) return
    await load()
    if (done > 0) emit('changed', 'direct')
  }

  // ----- side list and drawer -----

  function entryMeta(todo: Todo): string {
    if (source.value !== 'all') return ''
    return todo.taskDate ?? t('todoPlan.schedule.inbox')
  }

  function openDrawer(todo: Todo): void {
    menuFor.value = null
    selected.value = todo
  }

  function onDrawerChanged(): void {
    emit('changed')
    void load()
  }

  function onDocumentPointer(event: PointerEvent): void {
    const target = event.target as HTMLElement
    if (!target.closest('[data-plan-menu]')) {
      menuFor.value = null
      moreOpen.value = false
    }
  }

  onMounted(() => {
    document.addEventListener('pointerdown', onDocumentPointer)
    window.addEventListener('resize', measure)
    emit('date-change', viewedDay.value)
    void load()
  })
  onBeforeUnmount(() => {
    alive = false
    sequence += 1
    document.removeEventListener('pointerdown', onDocumentPointer)
    window.removeEventListener('resize', measure)
  })

  const nowLine = computed(() => ({
    day: clock.today.value,
    minute: clock.minute.value,
    time: clock.time.value,
  }))
  const gridColumns = computed(
    () => `56px repeat(${days.value.length}, minmax(${mode.value === 'week' ? 96 : 200}px, 1fr))`,
  )
  return {
    auth,
    zone,
    clock,
    viewedDay,
    mode,
    source,
    subtasksOnly,
    search,
    todos,
    occurrences,
    blocks,
    loading,
    loadedOnce,
    loadError,
    notice,
    saveError,
    pendingSave,
    saving,
    dialog,
    dialogSaving,
    dialogError,
    selected,
    menuFor,
    clearing,
    clearRunning,
    moreOpen,
    scroller,
    dateField,
    columns,
    days,
    slots,
    laid,
    shownSlots,
    maxLanes,
    drawn,
    overflowOpen,
    entries,
    candidates,
    busy,
    figures,
    scrollHeight,
    hours,
    gestures,
    clearDisabled,
    nowLine,
    gridColumns,
    validDay,
    openMore,
    chooseHidden,
    load,
    refreshSelected,
    handleInitialTask,
    dropInitialTask,
    measure,
    scrollToNow,
    setDay,
    step,
    goToday,
    openPicker,
    heading,
    setColumn,
    onGestureEnd,
    preview,
    isDragged,
    slotColour,
    slotTimes,
    clockOf,
    onSlotPointer,
    onSlotClick,
    onSlotKey,
    onSlotBlur,
    replaceLocal,
    dragSave,
    retrySave,
    closeSaveError,
    openDialog,
    refuseOpening,
    toWall,
    openSlot,
    openNew,
    afterDialogWrite,
    saveDialog,
    deleteDialogSlot,
    askClear,
    confirmClear,
    entryMeta,
    openDrawer,
    onDrawerChanged,
    onDocumentPointer,
    t,
    locale,
    emit,
    props,
  }
}

export type ScheduleState = ReturnType<typeof useScheduleView>
