/**
 * Batch entry's state: the pasted text, the items read from it with their common and own fields,
 * and storing them one by one with the result of each.
 */
import { computed, nextTick, ref, shallowReactive, watch } from 'vue'
import { useI18n } from 'vue-i18n'
import { useAuthStore } from '@/core/auth/store'
import { resolveAccountTimeZone, todayInZone } from '@/core/time/timeZone'
import { createTodoApi, todoFailureText } from '../api'
import { ensureLibraryTags } from '@/tags/ensureLibraryTags'
import type { Todo, TodoStatus } from '../types'
import { assistantClient } from '@/core/assistant/assistantClient'
import {
  BATCH_ASSIST_MAX_CHARS,
  BATCH_MAX_ITEMS,
  BATCH_MAX_TAGS,
  createItems,
  itemDraft,
  newItem,
  previewLines,
  setDay,
  setInbox,
  type BatchItem,
  type BatchLocation,
  type CheckFailure,
} from './batchItems'

export function useBatchEntry(
  props: {
    readonly show: boolean
    readonly defaultDate: string | null
    readonly defaultStatus?: TodoStatus
    readonly defaultLocation: BatchLocation
    readonly recentTags: string[]
    readonly allTags: string[]
  },
  emit: {
    (event: 'close'): void
    (event: 'completed', todos: Todo[]): void
    (event: 'edit', todo: Todo): void
  },
) {
  const { t } = useI18n()
  const auth = useAuthStore()
  const api = createTodoApi()
  const zone = computed(() => resolveAccountTimeZone(auth.user))

  const step = ref<1 | 2 | 3>(1)
  const text = ref('')
  const items = ref<BatchItem[]>([])
  const warning = ref('')
  const error = ref('')
  const assisting = ref(false)
  const creating = ref(false)
  const doneCount = ref(0)
  const runTotal = ref(0)
  const created = shallowReactive(new Map<string, Todo>())
  const commonLocation = ref<BatchLocation>('scheduled')
  const commonDay = ref('')
  const commonTags = ref<string[]>([])
  const textArea = ref<HTMLTextAreaElement | null>(null)

  const tagChoices = computed(() => [...new Set([...props.recentTags, ...props.allTags])])

  function defaults() {
    const now = Date.now()
    const today = todayInZone(zone.value, now)
    return { location: props.defaultLocation, day: props.defaultDate ?? today, today, zone: zone.value, now }
  }

  function reset(): void {
    step.value = 1
    text.value = ''
    items.value = []
    warning.value = ''
    error.value = ''
    created.clear()
    doneCount.value = 0
    runTotal.value = 0
    commonLocation.value = props.defaultLocation
    commonDay.value = props.defaultDate ?? todayInZone(zone.value)
    commonTags.value = []
    void nextTick(() => textArea.value?.focus())
  }
  watch(
    () => props.show,
    (open) => {
      if (open) reset()
    },
    { immediate: true },
  )

  function preview(): void {
    error.value = ''
    const result = previewLines(text.value)
    if (!result) {
      error.value = t('batchTodo.noLines')
      return
    }
    warning.value =
      result.warning?.kind === 'tooMany'
        ? t('batchTodo.tooMany', { max: BATCH_MAX_ITEMS })
        : result.warning?.kind === 'duplicate'
          ? t('batchTodo.duplicate')
          : ''
    const base = defaults()
    items.value = result.lines.map((line) => newItem(line, base))
    step.value = 2
  }

  /** The assistant's reading of free text: its todo and inbox items become preview items. */
  async function assist(): Promise<void> {
    if (assisting.value) return
    error.value = ''
    if (text.value.length > BATCH_ASSIST_MAX_CHARS) {
      error.value = t('batchTodo.assistTooLong')
      return
    }
    const input = text.value.trim()
    if (!input) {
      error.value = t('batchTodo.noLines')
      return
    }
    assisting.value = true
    const base = defaults()
    const prompt = t('batchTodo.assistPrompt')
    try {
      const reply = await assistantClient.parse(`${prompt}\n${input}`, {
        referenceDate: base.today,
        timeZone: base.zone,
      })
      // A reader that does not take the instruction as one reads its sentences as todos too.
      const echoesPrompt = (title: string) => title !== '' && prompt.includes(title) && !input.includes(title)
      const kept = (reply?.items ?? []).filter(
        (item) =>
          (item.type as string) !== 'unknown' &&
          !echoesPrompt((item.data?.title || item.data?.content || '').trim()),
      )
      if (!kept.length) {
        error.value = reply?.reply || t('batchTodo.assistNone')
        return
      }
      const known = new Set(tagChoices.value)
      warning.value =
        kept.length > BATCH_MAX_ITEMS
          ? t('batchTodo.assistTooMany', { count: kept.length, max: BATCH_MAX_ITEMS }, kept.length)
          : ''
      items.value = kept.slice(0, BATCH_MAX_ITEMS).map((entry) => {
        const title = (entry.data?.title || entry.data?.content || '').trim()
        const item = newItem(title, { ...base, location: entry.type === 'inbox' ? 'inbox' : 'scheduled' })
        if (entry.type !== 'inbox') {
          const start = assistantWallClock(entry.data?.startTime)
          const end = assistantWallClock(entry.data?.endTime)
          const day = entry.data?.taskDate || (start ? start.slice(0, 10) : '') || base.day || base.today
          setDay(item, day, base)
          if (start && end) {
            item.plannedStart = start
            item.plannedEnd = end
            item.hasPlannedTime = true
          }
        }
        item.tags = (entry.suggestedTags ?? [])
          .filter((tag): tag is string => typeof tag === 'string' && known.has(tag))
          .slice(0, 3)
        item.expanded = Boolean(entry.note) || !title
        if (!title) {
          item.status = 'error'
          item.errorMessage = t('batchTodo.assistNoTitle')
        }
        return item
      })
      step.value = 2
    } catch (failure) {
      error.value =
        failure instanceof Error && failure.message && failure.message !== t('assistant.requestFailed')
          ? failure.message
          : t('batchTodo.assistFailed')
    } finally {
      assisting.value = false
    }
  }

  /** "YYYY-MM-DD HH:mm" of the assistant as a wall clock of a time field; empty when unreadable. */
  function assistantWallClock(value: string | null | undefined): string {
    const match = /^(\d{4}-\d{2}-\d{2})[ T](\d{2}:\d{2})/.exec(value ?? '')
    return match ? `${match[1]}T${match[2]}` : ''
  }

  function onTextKey(event: KeyboardEvent): void {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault()
      preview()
    }
  }

  // ----- review -----
  function editTitle(item: BatchItem, value: string): void {
    item.title = value
    if (item.status === 'error') {
      item.status = 'pending'
      item.errorMessage = ''
    }
  }
  function removeItem(index: number): void {
    items.value.splice(index, 1)
    if (!items.value.length) step.value = 1
  }
  function changeLocation(item: BatchItem, location: BatchLocation): void {
    if (location === 'inbox') setInbox(item)
    else setDay(item, defaults().day, defaults())
  }
  function changeDay(item: BatchItem, day: string): void {
    if (day) setDay(item, day, defaults())
    else item.day = null
  }
  function addTag(list: string[], tag: string): void {
    if (tag && !list.includes(tag) && list.length < BATCH_MAX_TAGS) list.push(tag)
  }
  function applyAll(): void {
    const base = defaults()
    for (const item of items.value) {
      if (created.has(item.clientId)) continue
      if (commonLocation.value === 'inbox') setInbox(item)
      else setDay(item, commonDay.value || base.day, base)
      item.tags = [...commonTags.value]
      item.status = 'pending'
      item.errorMessage = ''
    }
  }
  function dayText(item: BatchItem): string {
    return item.location === 'inbox' || !item.day ? t('batchTodo.inbox') : item.day
  }
  function timeText(item: BatchItem): string {
    if (!item.hasPlannedTime || !item.plannedStart) return t('batchTodo.noTime')
    return `${item.plannedStart.slice(11)}–${item.plannedEnd.slice(11)}`
  }

  // ----- creating -----
  const FAILURE_KEYS: Record<CheckFailure, string> = {
    emptyTitle: 'batchTodo.emptyTitle',
    noDay: 'batchTodo.noDay',
    incompleteTime: 'batchTodo.incompleteTime',
    endNotAfterStart: 'batchTodo.endNotAfterStart',
  }
  const pendingCount = computed(() => items.value.filter((item) => !created.has(item.clientId)).length)

  async function create(onlyFailed = false): Promise<void> {
    if (creating.value) return
    const queue = items.value.filter(
      (item) => !created.has(item.clientId) && (!onlyFailed || item.status === 'error'),
    )
    if (!queue.length) return
    creating.value = true
    doneCount.value = 0
    runTotal.value = queue.length
    try {
      await ensureLibraryTags([...new Set(queue.flatMap((item) => item.tags))]).catch(() => undefined)
      await createItems(queue, created, {
        create: (item) => api.createTodo(itemDraft(item, zone.value, props.defaultStatus), { silent: true }),
        checkText: (failure) => t(FAILURE_KEYS[failure]),
        failureText: (failure) =>
          todoFailureText(
            failure,
            failure instanceof Error && failure.message ? failure.message : t('batchTodo.createFallback'),
          ),
        progressed: () => (doneCount.value += 1),
      })
    } finally {
      creating.value = false
    }
    step.value = 3
    emit('completed', [...created.values()])
  }

  const successCount = computed(() => items.value.filter((item) => item.status === 'success').length)
  const failedCount = computed(() => items.value.filter((item) => item.status === 'error').length)

  function again(): void {
    reset()
  }

  // ----- closing -----
  function requestClose(): void {
    if (creating.value) return
    const unsaved = step.value !== 3 && (text.value.trim() !== '' || items.value.length > 0)
    if (unsaved && !window.confirm(t('batchTodo.closeConfirm'))) return
    emit('close')
  }
  const dialogTitle = computed(() => (step.value === 3 ? t('batchTodo.resultTitle') : t('batchTodo.title')))
  return {
    auth,
    api,
    zone,
    step,
    text,
    items,
    warning,
    error,
    assisting,
    creating,
    doneCount,
    runTotal,
    created,
    commonLocation,
    commonDay,
    commonTags,
    textArea,
    tagChoices,
    FAILURE_KEYS,
    pendingCount,
    successCount,
    failedCount,
    dialogTitle,
    defaults,
    reset,
    preview,
    assist,
    assistantWallClock,
    onTextKey,
    editTitle,
    removeItem,
    changeLocation,
    changeDay,
    addTag,
    applyAll,
    dayText,
    timeText,
    create,
    again,
    requestClose,
    t,
    emit,
    props,
  }
}

export type BatchEntryState = ReturnType<typeof useBatchEntry>
