/**
 * The detail panel's working copy of one todo and what changes it: title and description,
 * tags, day, quadrant, repetition and subtasks, saved as changed fields when the copy is flushed.
 */
import { computed, onBeforeUnmount, ref, watch } from 'vue'
import { useI18n } from 'vue-i18n'
import { resolveAccountTimeZone, todayInZone } from '@/core/time/timeZone'
import { useAuthStore } from '@/core/auth/store'
import { useTagCompletion } from '@/todos/composables/useTagCompletion'
import { formatTodoDay, formatInstant } from '../dayLabels'
import { activePreset, presetFields, toggleWeekday, type RepeatPreset } from '../editor/todoForm'
import { quadrantOf, type Quadrant } from '../quadrant'
import { isActiveSeries } from '../series'
import type { Todo, TodoStatus } from '../types'
import { isDayEditable, panelChanges, panelCopyOf, type PanelCopy } from './panelModel'

export type AssignKind = 'today' | 'tomorrow' | 'dayAfter' | 'week' | 'custom'

export function useTaskDetail(
  props: {
    readonly todo: Todo
    readonly compact: boolean
    readonly inlineActions: boolean
    readonly dateBusy: boolean
    readonly dateError: string
    readonly inboxMode: boolean
    readonly showSubtaskList: boolean
    readonly customTags: string[]
    readonly slotLabels: string[]
    readonly hasScheduleEditor: boolean
  },
  emit: {
    (event: 'close'): void
    (event: 'open-schedule'): void
    (event: 'open-records'): void
    (event: 'open-full-editor'): void
    (event: 'toggle-pin'): void
    (event: 'delete-task'): void
    (event: 'move-to-inbox'): void
    (event: 'stop-recurrence'): void
    (event: 'saved', changes: Record<string, unknown>): void
    (event: 'toggle-subtask', subtask: Todo): void
    (event: 'edit-subtask', subtask: Todo): void
    (event: 'add-subtask', parentId: number, title: string): void
    (event: 'change-status', status: TodoStatus): void
    (event: 'set-priority', pair: { isImportant: boolean; priority: number }): void
    (event: 'assign-date', kind: AssignKind, day?: string): void
  },
) {
  const { t } = useI18n()
  const auth = useAuthStore()
  const zone = computed(() => resolveAccountTimeZone(auth.user))
  const today = computed(() => todayInZone(zone.value))

  const copy = ref<PanelCopy>(panelCopyOf(props.todo, zone.value))
  watch(
    () => props.todo.id,
    () => {
      flush()
      copy.value = panelCopyOf(props.todo, zone.value)
    },
  )
  watch(
    () => props.todo,
    (todo) => {
      if (!copy.value.dirty) copy.value = panelCopyOf(todo, zone.value)
    },
  )

  function flush(): void {
    const changes = panelChanges(copy.value, zone.value, !props.hasScheduleEditor)
    copy.value.dirty = false
    copy.value.shownStart = copy.value.start
    copy.value.shownEnd = copy.value.end
    tagListOpen.value = false
    if (changes) emit('saved', changes as Record<string, unknown>)
  }

  function discard(): void {
    copy.value = panelCopyOf(props.todo, zone.value)
  }

  function touch(): void {
    copy.value.dirty = true
  }

  onBeforeUnmount(flush)

  // ----- title -----
  const titleField = ref<HTMLTextAreaElement | null>(null)
  const completion = useTagCompletion()
  watch(titleField, (field) => {
    if (field) completion.attach(field)
  })
  function onTitleKeydown(event: KeyboardEvent): void {
    if (event.key !== 'Enter' || event.isComposing || event.shiftKey || completion.isOpen.value) return
    event.preventDefault()
    flush()
  }

  // ----- tags -----
  const tagListOpen = ref(false)
  const tagQuery = ref('')
  const tagBox = ref<HTMLElement | null>(null)
  const tagOptions = computed(() => {
    const needle = tagQuery.value.trim().toLowerCase()
    return props.customTags.filter((tag) => !needle || tag.toLowerCase().includes(needle))
  })
  function toggleTag(tag: string): void {
    copy.value.tags = copy.value.tags.includes(tag)
      ? copy.value.tags.filter((entry) => entry !== tag)
      : [...copy.value.tags, tag].slice(0, 10)
    touch()
  }
  function removeTag(tag: string): void {
    copy.value.tags = copy.value.tags.filter((entry) => entry !== tag)
    touch()
    flush()
  }
  function onDocumentPointer(event: PointerEvent): void {
    if (tagListOpen.value && tagBox.value && !tagBox.value.contains(event.target as Node)) flush()
  }
  document.addEventListener('pointerdown', onDocumentPointer, true)
  onBeforeUnmount(() => document.removeEventListener('pointerdown', onDocumentPointer, true))

  // ----- subtasks -----
  const isTopLevel = computed(() => props.todo.parentId == null)
  const children = computed(() => props.todo.children ?? [])
  const childrenDone = computed(() => children.value.filter((child) => child.status === 'completed').length)
  const addingSubtask = ref(false)
  const subtaskTitle = ref('')
  function confirmSubtask(): void {
    const title = subtaskTitle.value.trim()
    if (!title) return
    emit('add-subtask', props.todo.id, title)
    subtaskTitle.value = ''
    addingSubtask.value = false
  }

  // ----- repetition -----
  const repeatOpen = ref(false)
  const activeSeries = computed(() => isActiveSeries(props.todo))
  const currentPreset = computed(() => (copy.value.repeating ? activePreset(copy.value) : null))
  const WEEKDAY_KEYS = ['mon', 'tue', 'wed', 'thu', 'fri', 'sat', 'sun']
  const repeatText = computed(() => {
    if (!copy.value.repeating) return t('todoEditor.noRepeat')
    if (copy.value.repeatType === 'monthly') return t('todo.repeat.monthly')
    if (copy.value.repeatType === 'quarterly') return t('todo.repeat.quarterly')
    const days = copy.value.repeatDays
    if (!days.length || days.length === 7) return t('todo.repeat.daily')
    if (days.join() === '1,2,3,4,5') return t('todo.repeat.weekdays')
    if (days.join() === '6,7') return t('todo.repeat.weekend')
    return days
      .map((day) => t(`todoDetail.weekdayLong.${WEEKDAY_KEYS[day - 1]}`))
      .join(t('todo.repeat.separator'))
  })
  function setRepeating(on: boolean): void {
    copy.value.repeating = on
    touch()
    flush()
  }
  function choosePreset(preset: RepeatPreset): void {
    Object.assign(copy.value, presetFields(preset), { repeating: true })
    touch()
    flush()
  }
  function pressWeekday(day: number): void {
    copy.value.repeating = true
    copy.value.repeatDays = toggleWeekday(copy.value.repeatDays, day)
    copy.value.repeatType = null
    touch()
    flush()
  }
  function setRepeatEnd(value: string): void {
    emit('saved', { repeatEndDate: value || null })
  }

  // ----- planned span -----
  function onTimeChange(): void {
    touch()
    if (Boolean(copy.value.start) === Boolean(copy.value.end)) flush()
  }

  // ----- day -----
  const dayEditable = computed(() => isDayEditable(props.todo, props.inlineActions))
  const dayTrigger = ref<HTMLElement | null>(null)
  const dayOpen = ref(false)
  const dayPage = ref<'date' | 'time'>('date')
  const dayLabel = computed(() => {
    const day = props.todo.taskDate
    if (!day) return t('todoDetail.assignTo')
    const text = formatTodoDay(day, today.value)
    return day === today.value ? `${t('todoDetail.today')}，${text}` : text
  })
  function assign(kind: AssignKind, day?: string): void {
    if (!dayEditable.value || props.dateBusy) return
    if (props.inlineActions && kind === 'custom' && day === props.todo.taskDate) return
    emit('assign-date', kind, day)
    if (!props.inlineActions) dayOpen.value = false
  }
  const quickDays = computed(() => {
    if (!dayEditable.value) return []
    if (props.inboxMode)
      return [
        { kind: 'today' as const, label: t('todoDetail.today') },
        { kind: 'tomorrow' as const, label: t('todoDetail.tomorrow') },
        { kind: 'week' as const, label: t('todoDetail.weekBoard') },
      ]
    if (props.inlineActions)
      return [
        {
          kind: 'today' as const,
          label: t('todoDetail.moveToday'),
          disabled: props.todo.taskDate === today.value,
        },
        { kind: 'tomorrow' as const, label: t('todoDetail.moveTomorrow') },
        { kind: 'dayAfter' as const, label: t('todoDetail.moveDayAfter') },
        { kind: 'week' as const, label: t('todoDetail.moveNextMonday') },
      ]
    return props.todo.taskDate === today.value
      ? []
      : [{ kind: 'today' as const, label: t('todoDetail.today') }]
  })

  // ----- priority and status -----
  const priorityTrigger = ref<HTMLElement | null>(null)
  const priorityOpen = ref(false)
  const quadrant = computed(() => quadrantOf(props.todo))
  const PRIORITY_OPTIONS: {
    quadrant: Quadrant | null
    isImportant: boolean
    priority: number
    key: string
    tone: string
  }[] = [
    { quadrant: null, isImportant: false, priority: 3, key: 'todo.quadrant.none', tone: 'ink' },
    {
      quadrant: 'urgent-important',
      isImportant: true,
      priority: 1,
      key: 'todo.quadrant.urgentImportant',
      tone: 'clay',
    },
    {
      quadrant: 'important-not-urgent',
      isImportant: true,
      priority: 3,
      key: 'todo.quadrant.importantNotUrgent',
      tone: 'brand',
    },
    {
      quadrant: 'urgent-not-important',
      isImportant: false,
      priority: 1,
      key: 'todo.quadrant.urgentNotImportant',
      tone: 'gold',
    },
    {
      quadrant: 'not-urgent-not-important',
      isImportant: false,
      priority: 2,
      key: 'todo.quadrant.notUrgentNotImportant',
      tone: 'ink',
    },
  ]
  const currentTone = computed(
    () => PRIORITY_OPTIONS.find((option) => option.quadrant === quadrant.value)?.tone ?? 'ink',
  )
  function setPriority(option: (typeof PRIORITY_OPTIONS)[number]): void {
    emit('set-priority', { isImportant: option.isImportant, priority: option.priority })
    priorityOpen.value = false
  }
  const quadrantLabels = computed(
    () =>
      Object.fromEntries(
        PRIORITY_OPTIONS.slice(1).map((option) => [option.quadrant, t(option.key)]),
      ) as Record<Quadrant, string>,
  )
  /** A quadrant button: the chosen quadrant, or none when the active one was pressed again. */
  function pressQuadrant(chosen: Quadrant | null): void {
    setPriority(PRIORITY_OPTIONS.find((option) => option.quadrant === chosen) ?? PRIORITY_OPTIONS[0])
  }
  const STATUSES: TodoStatus[] = ['pending', 'in-progress', 'completed', 'cancelled']
  const STATUS_ICONS: Record<TodoStatus, string> = {
    pending: '○',
    'in-progress': '◐',
    completed: '✔',
    cancelled: '⊘',
  }
  const status = computed<TodoStatus>(() => props.todo.status ?? 'pending')
  function toggleDone(): void {
    emit('change-status', status.value === 'completed' ? 'pending' : 'completed')
  }

  // ----- more menu -----
  const moreTrigger = ref<HTMLElement | null>(null)
  const moreOpen = ref(false)
  const showInbox = computed(() => !props.inboxMode && isTopLevel.value && Boolean(props.todo.taskDate))
  function when(value: string | undefined): string {
    return value ? formatInstant(value, zone.value) || '—' : '—'
  }

  const actualMinutes = computed(() =>
    typeof props.todo.actualTime === 'number' ? Math.round(props.todo.actualTime * 60) : null,
  )
  const spanText = computed(() =>
    copy.value.start || copy.value.end
      ? `${copy.value.start.slice(11) || '—'} – ${copy.value.end.slice(11) || '—'}`
      : t('todoDetail.planSpan'),
  )
  const spanOpen = ref(false)
  return {
    auth,
    zone,
    today,
    copy,
    titleField,
    completion,
    tagListOpen,
    tagQuery,
    tagBox,
    tagOptions,
    isTopLevel,
    children,
    childrenDone,
    addingSubtask,
    subtaskTitle,
    repeatOpen,
    activeSeries,
    currentPreset,
    WEEKDAY_KEYS,
    repeatText,
    dayEditable,
    dayTrigger,
    dayOpen,
    dayPage,
    dayLabel,
    quickDays,
    priorityTrigger,
    priorityOpen,
    quadrant,
    PRIORITY_OPTIONS,
    currentTone,
    quadrantLabels,
    STATUSES,
    STATUS_ICONS,
    status,
    moreTrigger,
    moreOpen,
    showInbox,
    actualMinutes,
    spanText,
    spanOpen,
    flush,
    discard,
    touch,
    onTitleKeydown,
    toggleTag,
    removeTag,
    onDocumentPointer,
    confirmSubtask,
    setRepeating,
    choosePreset,
    pressWeekday,
    setRepeatEnd,
    onTimeChange,
    assign,
    setPriority,
    pressQuadrant,
    toggleDone,
    when,
    t,
    emit,
    props,
  }
}

export type TaskDetailState = ReturnType<typeof useTaskDetail>
