/**
 * The todo editor's form and what it offers: destination, day and time, tags, priority,
 * repetition and the optional sections, checked and handed to the host on submit.
 */
import { computed, nextTick, onMounted, ref, watch } from 'vue'
import { useI18n } from 'vue-i18n'
import { useAuthStore } from '@/core/auth/store'
import { resolveAccountTimeZone, todayInZone } from '@/core/time/timeZone'
import { useTagCompletion } from '@/todos/composables/useTagCompletion'
import { defaultSlot } from '../plannedTimes'
import { quadrantFields, quadrantOf, type Quadrant } from '../quadrant'
import type { Todo, TodoStatus } from '../types'
import { createDraftRun } from './draftSubtasks'
import {
  FormError,
  activePreset,
  buildSubmitRecord,
  formOfTodo,
  moveStart,
  newTodoForm,
  presetFields,
  toggleWeekday,
  type Destination,
  type RepeatPreset,
  type TodoForm,
} from './todoForm'
import { useEditorTags } from './useEditorTags'

import type { TodoSubmit } from './TodoModal.vue'

export function useTodoEditor(
  props: {
    readonly show: boolean
    readonly todo: Todo | null
    readonly defaultDate?: string
    readonly defaultStatus: 'pending' | 'in-progress'
    readonly defaultLocation: Destination
    readonly batchAvailable: boolean
    readonly saving: boolean
    readonly hostError: string
    readonly plannedSlot: { start: string; end: string } | null
  },
  emit: {
    (event: 'submit', payload: TodoSubmit): void
    (event: 'delete', todo: Todo): void
    (event: 'close'): void
    (event: 'batch-add'): void
  },
) {
  const { t } = useI18n()
  const auth = useAuthStore()
  const zone = computed(() => resolveAccountTimeZone(auth.user))
  const today = () => todayInZone(zone.value)

  const form = ref<TodoForm>(newTodoForm({ zone: zone.value }))
  const editing = computed(() => Boolean(props.todo))
  const otherDay = ref(false)
  const section = ref<'description' | 'subtasks' | 'noteColor' | 'status' | null>(null)
  const drafts = ref<string[]>([])
  const draftRun = createDraftRun()
  const partial = ref(false)
  const running = ref(false)
  const error = ref('')
  const repeatOpen = ref(false)
  const estimateOpen = ref(false)
  const pickerOpen = ref(false)
  const chosenTags = computed({
    get: () => form.value.tags,
    set: (tags: string[]) => (form.value.tags = tags),
  })
  const tags = useEditorTags(chosenTags)
  const busy = computed(() => props.saving || running.value)

  const inboxEditing = computed(() => editing.value && props.defaultLocation === 'inbox')
  const showTimeSwitch = computed(
    () =>
      (editing.value || form.value.destination === 'scheduled') &&
      !(inboxEditing.value && !form.value.hasDay),
  )

  function fill(): void {
    otherDay.value = Boolean(props.defaultDate && props.defaultDate !== today())
    section.value = null
    drafts.value = []
    draftRun.reset()
    partial.value = false
    error.value = ''
    repeatOpen.value = false
    estimateOpen.value = false
    pickerOpen.value = false
    form.value = props.todo
      ? formOfTodo(props.todo, zone.value)
      : newTodoForm({
          zone: zone.value,
          defaultDate: props.defaultDate,
          defaultStatus: props.defaultStatus,
          defaultLocation: props.defaultLocation,
        })
    if (!props.todo && props.plannedSlot) {
      form.value.plannedStartTime = props.plannedSlot.start
      form.value.plannedEndTime = props.plannedSlot.end
      form.value.planTime = true
    }
    estimateOpen.value = form.value.estimatedTime > 0
  }

  watch(
    () => props.show,
    (show) => {
      if (show) fill()
    },
    { immediate: true },
  )

  // Creating: a new day brings its default slot.
  function setDay(day: string | null): void {
    form.value.taskDate = day
    if (!editing.value && day) {
      const slot = defaultSlot(day, zone.value)
      form.value.plannedStartTime = slot.start
      form.value.plannedEndTime = slot.end
    }
  }

  function chooseDestination(choice: 'today' | 'other' | 'inbox'): void {
    if (choice === 'inbox') {
      form.value.destination = 'inbox'
      form.value.hasDay = false
      form.value.taskDate = null
      form.value.planTime = false
      return
    }
    form.value.destination = 'scheduled'
    form.value.hasDay = true
    otherDay.value = choice === 'other'
    if (choice === 'today') setDay(today())
    else
      setDay(
        form.value.taskDate && form.value.taskDate !== today()
          ? form.value.taskDate
          : props.defaultDate || today(),
      )
  }

  function setHasDay(on: boolean): void {
    form.value.hasDay = on
    if (on) {
      if (!form.value.taskDate) {
        const day = props.defaultDate || today()
        form.value.taskDate = day
        const slot = defaultSlot(day, zone.value)
        form.value.plannedStartTime = slot.start
        form.value.plannedEndTime = slot.end
      }
    } else {
      form.value.taskDate = null
      form.value.plannedStartTime = ''
      form.value.plannedEndTime = ''
      form.value.planTime = false
    }
  }

  function setPlanTime(on: boolean): void {
    form.value.planTime = on
    if (on && !form.value.plannedStartTime && !form.value.plannedEndTime) {
      const slot = defaultSlot(form.value.taskDate || today(), zone.value)
      form.value.plannedStartTime = slot.start
      form.value.plannedEndTime = slot.end
    }
  }

  function onStartInput(value: string): void {
    if (!value) {
      form.value.plannedStartTime = ''
      return
    }
    Object.assign(form.value, moveStart(form.value, value))
  }

  function setQuadrant(quadrant: Quadrant | null): void {
    Object.assign(form.value, quadrantFields(quadrant))
  }

  function choosePreset(preset: RepeatPreset): void {
    form.value.isRecurring = true
    Object.assign(form.value, presetFields(preset))
  }

  function pressWeekday(day: number): void {
    form.value.isRecurring = true
    form.value.repeatDays = toggleWeekday(form.value.repeatDays, day)
    form.value.repeatType = null
  }

  function toggleSection(next: NonNullable<typeof section.value>): void {
    section.value = section.value === next ? null : next
  }

  function toggleTag(tag: string): void {
    const list = form.value.tags
    if (list.includes(tag)) form.value.tags = list.filter((entry) => entry !== tag)
    else if (list.length >= 10) window.alert(t('tagPicker.maxTags'))
    else form.value.tags = [...list, tag]
  }

  function acceptSuggestion(tag: string): void {
    if (busy.value || form.value.tags.includes(tag) || form.value.tags.length >= 10) return
    if (!tags.library.value.includes(tag)) return
    form.value.tags = [...form.value.tags, tag]
  }

  function alertMessage(message: string): void {
    window.alert(message)
  }

  function setStatus(status: TodoStatus): void {
    form.value.status = status
  }

  function submit(): void {
    if (busy.value) return
    error.value = ''
    try {
      const record = buildSubmitRecord(form.value, {
        editing: editing.value,
        inboxMode: inboxEditing.value,
        zone: zone.value,
        original: props.todo ?? undefined,
      })
      if (!editing.value) draftRun.prepare(drafts.value)
      emit('submit', {
        record,
        createWithDrafts: async (create) => {
          running.value = true
          try {
            return await draftRun.run(create, record)
          } finally {
            running.value = false
            partial.value = draftRun.isPartial()
          }
        },
      })
    } catch (failure) {
      error.value =
        failure instanceof FormError || failure instanceof Error ? failure.message : t('todoEditor.failed')
    }
  }

  function requestDelete(): void {
    if (!props.todo) return
    if (!window.confirm(t('todoEditor.deleteConfirm'))) return
    emit('delete', props.todo)
  }

  function onKeydown(event: KeyboardEvent): void {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey) && !event.isComposing) {
      event.preventDefault()
      submit()
    }
  }

  function onTitleKeydown(event: KeyboardEvent): void {
    // Enter saves; Shift+Enter keeps a line break, and an input method's Enter is its own.
    if (event.key !== 'Enter' || event.isComposing || event.shiftKey || event.altKey) return
    if (completion.isOpen.value) return
    event.preventDefault()
    submit()
  }

  const titleField = ref<HTMLTextAreaElement | null>(null)
  const completion = useTagCompletion({ library: () => tags.library.value })
  watch(
    () => [props.show, titleField.value] as const,
    async ([show, field]) => {
      if (!show || !field) return
      completion.attach(field)
      await nextTick()
      field.focus()
      grow()
    },
  )

  function grow(): void {
    const field = titleField.value
    if (!field) return
    field.style.height = 'auto'
    field.style.height = `${Math.min(field.scrollHeight, 160)}px`
  }

  onMounted(() => tags.start())

  const quadrantLabels = computed<Record<Quadrant, string>>(() => ({
    'urgent-important': t('todoEditor.priorityFirst'),
    'important-not-urgent': t('todoEditor.prioritySecond'),
    'urgent-not-important': t('todoEditor.priorityThird'),
    'not-urgent-not-important': t('todoEditor.priorityFourth'),
  }))
  const currentQuadrant = computed(() => quadrantOf(form.value))
  const preset = computed(() => (form.value.isRecurring ? activePreset(form.value) : null))
  const presets: RepeatPreset[] = ['daily', 'weekdays', 'weekend', 'monthly', 'quarterly']
  const weekdays = [1, 2, 3, 4, 5, 6, 7]
  const weekdayKeys = ['mon', 'tue', 'wed', 'thu', 'fri', 'sat', 'sun']
  const sections = computed(() =>
    editing.value
      ? (['description', 'noteColor', 'status'] as const)
      : (['description', 'subtasks', 'noteColor', 'status'] as const),
  )
  const statuses: TodoStatus[] = ['pending', 'in-progress', 'completed', 'cancelled']
  const destinationChoice = computed(() =>
    form.value.destination === 'inbox' ? 'inbox' : otherDay.value ? 'other' : 'today',
  )
  const shownError = computed(() => error.value || props.hostError)
  return {
    auth,
    zone,
    today,
    form,
    editing,
    otherDay,
    section,
    drafts,
    draftRun,
    partial,
    running,
    error,
    repeatOpen,
    estimateOpen,
    pickerOpen,
    chosenTags,
    tags,
    busy,
    inboxEditing,
    showTimeSwitch,
    titleField,
    completion,
    quadrantLabels,
    currentQuadrant,
    preset,
    presets,
    weekdays,
    weekdayKeys,
    sections,
    statuses,
    destinationChoice,
    shownError,
    fill,
    setDay,
    chooseDestination,
    setHasDay,
    setPlanTime,
    onStartInput,
    setQuadrant,
    choosePreset,
    pressWeekday,
    toggleSection,
    toggleTag,
    acceptSuggestion,
    alertMessage,
    setStatus,
    submit,
    requestDelete,
    onKeydown,
    onTitleKeydown,
    grow,
    t,
    emit,
    props,
  }
}

export type TodoEditorState = ReturnType<typeof useTodoEditor>
