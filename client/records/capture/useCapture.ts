// The capture box's state and its save transaction. The text is mirrored into a per-scope draft on
// every change; a save marks the draft as sent first, so a crash or a lost reply is remembered and
// the next save asks before sending the same records again.

import { computed, ref, watch, type Ref } from 'vue'
import { t } from '@/core/i18n'
import { toast } from '@/core/toast'
import { useAuthStore } from '@/core/auth/store'
import { apiEnvironment } from '@/core/api/apiEnvironment'
import { useTimeRecordStore } from '../store'
import type { TimeRecord, TimeRecordDraft } from '../types'
import { toHierarchicalTag } from '@/tags/tagRules'
import { generateTags } from '@/tags/tagRules'
import { buildPreview, saveButtonKey, summaryOf } from './capturePreview'
import {
  clearPending,
  draftKey,
  markPending,
  readDraft,
  removeIfRevision,
  storeText,
  type CaptureDraft,
} from './captureDraft'
import { classifyFailure, failureStatus, serviceMessage } from './saveOutcome'

export interface LinkedTodo {
  id: number
  title: string
  tags?: string[]
  tag?: string
}

export interface CaptureOptions {
  date: Ref<string>
  zone: Ref<string>
  dayRecords: Ref<readonly TimeRecord[]>
  writable: Ref<boolean>
  entryOpen: Ref<boolean>
  confirm: (message: string) => Promise<boolean>
  storage?: Storage
  online?: () => boolean
  onSaved?: (saved: TimeRecord[]) => void
}

/** Records of a batch that overlap an existing record; both given as instant ranges. */
export function overlapping(
  drafts: readonly { start_time: string; end_time: string }[],
  existing: readonly { start_time: string; end_time: string }[],
): boolean {
  return drafts.some((d) => {
    const s = Date.parse(d.start_time)
    const e = Date.parse(d.end_time)
    return existing.some((r) => Date.parse(r.start_time) < e && Date.parse(r.end_time) > s)
  })
}

export function saveFailureText(error: unknown): string {
  const status = failureStatus(error)
  const message = serviceMessage(error)
  if (status === 408) return t('recordPage.capture.timeout408')
  if (status === 413) return t('recordPage.capture.tooLarge413')
  if (status === 400) return message ?? t('recordPage.capture.invalid400')
  if (status === 409) return message ?? t('recordPage.capture.overlap')
  if (status !== null) return message ?? t('recordPage.capture.failedCode', { code: status, msg: '' })
  const code = (error as { code?: unknown } | null)?.code
  if (code === 'ECONNABORTED' || code === 'TIMEOUT') return t('recordPage.capture.clientTimeout')
  const text = (error as { message?: unknown } | null)?.message
  return typeof text === 'string' && text
    ? t('recordPage.capture.failedMsg', { msg: text })
    : t('recordPage.capture.failed')
}

export function useCapture(options: CaptureOptions) {
  const auth = useAuthStore()
  const store = useTimeRecordStore()
  const storage = options.storage ?? window.localStorage
  const online = options.online ?? (() => navigator.onLine !== false)

  const text = ref('')
  const saving = ref(false)
  const linkedTodo = ref<LinkedTodo | null>(null)
  let lastWritten: string | null = null
  let draft: CaptureDraft | null = null

  const library = computed<string[]>(() => {
    const tags = (auth.user?.settings as { customTags?: unknown } | undefined)?.customTags
    return Array.isArray(tags) ? tags.filter((x): x is string => typeof x === 'string') : []
  })
  const key = computed(() =>
    draftKey({
      baseUrl: apiEnvironment.getCurrentApiUrl(),
      userId: auth.user?.id,
      date: options.date.value,
      timeZone: options.zone.value || null,
    }),
  )
  const preview = computed(() =>
    buildPreview(text.value, options.date.value, options.zone.value, library.value),
  )
  const summary = computed(() => summaryOf(preview.value))
  const buttonKey = computed(() => saveButtonKey(text.value, preview.value, saving.value))

  // A change of scope shows that scope's own draft.
  watch(
    key,
    (k) => {
      draft = readDraft(storage, k)
      lastWritten = draft?.revision ?? null
      text.value = draft?.text ?? ''
    },
    { immediate: true },
  )

  function setText(value: string): void {
    text.value = value
    draft = storeText(storage, key.value, value, lastWritten)
    if (draft) lastWritten = draft.revision
  }

  function clear(): void {
    setText('')
    linkedTodo.value = null
  }

  function draftsToSave(): TimeRecordDraft[] {
    const todoTags = linkedTodo.value
      ? linkedTodo.value.tags?.length
        ? linkedTodo.value.tags
        : linkedTodo.value.tag
          ? [linkedTodo.value.tag]
          : []
      : null
    return preview.value.ready.map((row) => {
      const own = generateTags(row.result.content, library.value)
      const hierarchicalTags = todoTags ? todoTags.map(toHierarchicalTag) : own.hierarchicalTags
      return {
        start_time: (row.result.startTime as Date).toISOString(),
        end_time: (row.result.endTime as Date).toISOString(),
        content: row.activity,
        tags: todoTags ? [...new Set(hierarchicalTags.map((h) => h.primary))] : own.tags,
        hierarchicalTags,
        original_text: row.result.original,
        images: [],
        rating: 0,
        todo_id: linkedTodo.value?.id,
        created_at: new Date().toISOString(),
      }
    })
  }

  async function save(): Promise<boolean> {
    if (saving.value) return false
    if (options.entryOpen.value && !options.writable.value) {
      toast.warning(t('recordPage.capture.canvasSyncing'))
      return false
    }
    const k = key.value
    const current = readDraft(storage, k)
    if (!k || !auth.token || !current || current.text !== text.value) return false
    if (!online()) {
      toast.warning(t('recordPage.capture.offlineKept'))
      return false
    }
    if (current.pendingRevision && !(await options.confirm(t('recordPage.capture.confirmPending'))))
      return false
    const drafts = draftsToSave()
    if (drafts.length === 0) return false
    if (overlapping(drafts, options.dayRecords.value)) {
      toast.error(t('recordPage.capture.overlap'), { title: t('recordPage.capture.overlapTitle') })
      return false
    }
    saving.value = true
    const sent = markPending(storage, k, current)
    try {
      const saved = await store.saveRecords(drafts)
      if (saved.length === 0) throw new Error(t('recordPage.capture.notConfirmed'))
      removeIfRevision(storage, k, sent.revision)
      if (text.value === sent.text) {
        text.value = ''
        lastWritten = null
      }
      linkedTodo.value = null
      toast.success(t('recordPage.capture.saved', { count: saved.length }))
      options.onSaved?.(saved)
      return true
    } catch (error) {
      const kind = classifyFailure(error, true)
      if (kind === 'refused') {
        clearPending(storage, k, sent.revision)
        toast.error(saveFailureText(error))
      } else {
        toast.error(t('recordPage.capture.outcomeUnknown'), { persistent: true })
      }
      return false
    } finally {
      saving.value = false
    }
  }

  return { text, setText, clear, save, saving, preview, summary, buttonKey, linkedTodo, library }
}
