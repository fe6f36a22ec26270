// The capture box's state and its save transaction. The text is mirrored into a per-scope draft on
// every change; a save marks the draft as sent first, so a crash or a lost reply is remembered and
// the next save asks before sending the same records again. Every step after an await checks that
// the account, its token and the service address are still those the save started with.

import { computed, ref, watch, type Ref } from 'vue'
import { apiEnvironment } from '@/core/api/apiEnvironment'
import { serviceAnswers } from '@/core/api/serviceReachability'
import { useAuthStore } from '@/core/auth/store'
import { askConfirm } from '@/core/choice'
import { t } from '@/core/i18n'
import { toast } from '@/core/toast'
import { generateTags, type HierarchicalTag } from '@/tags/tagRules'
import { recordLinks, type RecordTodo, type RecordTodoStatus } from '../links'
import { useTimeRecordStore } from '../store'
import type { TimeRecord, TimeRecordDraft } from '../types'
import { useOpenRecord, useSessionIdentity, type OpenRecordController } from '../openRecord/useOpenRecord'
import { buildPreview, saveButtonKey, summaryOf, type PreviewRow } from './capturePreview'
import {
  clearPending,
  draftKey,
  draftStorage,
  markPending,
  readDraft,
  removeIfRevision,
  storeText,
  type CaptureDraft,
} from './captureDraft'
import { classifyFailure, saveFailureText } from './saveOutcome'
import type { CaptureSaveRequest } from './saveRequest'

export { saveFailureText }

export interface LinkedTodo {
  id: number
  title: string
  tags?: string[]
  tag?: string
  status?: RecordTodoStatus
  progress?: number
}

export interface CaptureOptions {
  date: Ref<string>
  zone: Ref<string>
  /** The page's records of the selected day. */
  dayRecords: Ref<readonly TimeRecord[]>
  /** What the day canvas shows, when it holds records the page list does not (yet). */
  canvasRecords?: Ref<readonly TimeRecord[]>
  writable: Ref<boolean>
  entryOpen: Ref<boolean>
  /** Shared with the page's open-record card; one is made when not given. */
  openRecord?: OpenRecordController
  /** The question before resending a save whose outcome is unknown; the in-app dialog by default. */
  confirm?: (message: string) => Promise<boolean>
  storage?: Storage
  online?: () => boolean | Promise<boolean>
  /** Closes the canvas entry before the box is emptied after a save. */
  clearCanvasSelection?: () => void
  /** After a successful save: merge the records into the month lists and reload the day. */
  onSaved?: (saved: TimeRecord[]) => void
}

/** Whether any record of a batch overlaps an existing record; both given as instant ranges. */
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

/** Tag paths the entries use that the library does not hold yet, as their preview rows count them. */
export function newTagPaths(rows: readonly PreviewRow[]): string[] {
  return [...new Set(rows.flatMap((row) => row.newTags))]
}

/**
 * What joins the library: each new path, and for a nested path also its first level, unless the
 * library already has that level or something under it.
 */
export function learnedTags(paths: readonly string[], library: readonly string[]): string[] {
  const known = new Set(library)
  const learned: string[] = []
  const add = (path: string) => {
    if (path !== '' && !known.has(path) && !learned.includes(path)) learned.push(path)
  }
  for (const path of paths) {
    add(path)
    if (!path.includes('/')) continue
    const first = path.split('/')[0]
    if (!library.some((entry) => entry === first || entry.startsWith(`${first}/`))) add(first)
  }
  return learned
}

/** A linked todo's tags as record tags, or null when it has none. */
export function todoRecordTags(
  todo: Pick<LinkedTodo, 'tags' | 'tag'> | null,
): { tags: string[]; hierarchicalTags: HierarchicalTag[] } | null {
  if (!todo) return null
  const list = todo.tags?.length ? todo.tags : todo.tag ? [todo.tag] : []
  const tags = list.filter((tag) => typeof tag === 'string' && tag !== '')
  if (tags.length === 0) return null
  return { tags, hierarchicalTags: tags.map((full) => ({ primary: full.split('/')[0], full })) }
}

function settingsOf(user: { settings?: Record<string, unknown> } | null): Record<string, unknown> {
  return user?.settings ?? {}
}

function flag(value: unknown, fallback: boolean): boolean {
  return typeof value === 'boolean' ? value : fallback
}

function browserStorage(): Storage | null {
  return typeof window === 'undefined' ? null : window.localStorage
}

const RANGE_ONLY = /^\s*\d{1,2}:\d{2}\s*(?:[-–—~～]|到|至)\s*\d{1,2}:\d{2}\s*$/

export function useCapture(options: CaptureOptions) {
  const auth = useAuthStore()
  const store = useTimeRecordStore()
  const session = useSessionIdentity()
  const given = options.storage
  const storage = draftStorage(() => given ?? browserStorage())
  const online = options.online ?? (() => serviceAnswers())
  const openRecord = options.openRecord ?? useOpenRecord({ zone: options.zone, onSaved: options.onSaved })
  const confirmPending =
    options.confirm ??
    ((message: string) =>
      askConfirm({
        message,
        confirm: t('recordPage.capture.pendingContinue'),
        cancel: t('recordPage.capture.pendingCancel'),
      }))

  const text = ref('')
  const saving = ref(false)
  const linkedTodo = ref<LinkedTodo | null>(null)
  let lastWritten: string | null = null

  const library = computed<string[]>(() => {
    const tags = settingsOf(auth.user).customTags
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
      const draft = readDraft(storage, k)
      lastWritten = draft?.revision ?? null
      text.value = draft?.text ?? ''
    },
    { immediate: true },
  )

  function setText(value: string): void {
    text.value = value
    // A range the canvas wrote into the entry is not worth keeping on its own.
    const kept = options.entryOpen.value && RANGE_ONLY.test(value) ? '' : value
    const draft = storeText(storage, key.value, kept, lastWritten)
    if (draft) lastWritten = draft.revision
  }

  function clear(): void {
    setText('')
    linkedTodo.value = null
  }

  /** Empties the box after its text was saved, unless it shows something else by now. */
  function emptyAfterSave(k: string, sent: CaptureDraft): void {
    removeIfRevision(storage, k, sent.revision)
    if (key.value !== k || text.value !== sent.text) return
    options.clearCanvasSelection?.()
    text.value = ''
    lastWritten = null
    linkedTodo.value = null
  }

  /** Adds the entries' new tags to the library in the background; a failure only skips the notice. */
  function learnNewTags(rows: readonly PreviewRow[], started: ReturnType<typeof session.capture>): void {
    const paths = newTagPaths(rows)
    if (learnedTags(paths, library.value).length === 0) return
    void (async () => {
      // The list is written whole: read it fresh first, so tags another window added meanwhile stay.
      await auth.fetchProfile().catch(() => undefined)
      if (!session.isCurrent(started)) return
      const current = library.value
      const learned = learnedTags(paths, current)
      if (learned.length === 0) return
      const settings = settingsOf(auth.user)
      const interval = settings.reminderInterval
      const user = await auth.updateProfile({
        settings: {
          darkMode: flag(settings.darkMode, false),
          autoSave: flag(settings.autoSave, true),
          reminder: flag(settings.reminder, false),
          reminderInterval: typeof interval === 'number' && Number.isFinite(interval) ? interval : 60,
          customTags: [...current, ...learned],
        },
      })
      if (!user || !session.isCurrent(started)) return
      await auth.fetchProfile()
      if (session.isCurrent(started)) {
        toast.success(t('recordPage.capture.learnedTags', { tags: learned.join(', ') }))
      }
    })().catch(() => {
      /* the records do not depend on it; the tags are offered again next time */
    })
  }

  /** The linked todo as the service has it now, for its tags and status. */
  async function readLinkedTodo(
    id: number,
    title: string | null,
    started: ReturnType<typeof session.capture>,
  ): Promise<LinkedTodo> {
    try {
      const links = await recordLinks()
      const todo = await links.todos.read(id, { token: started.token ?? undefined, baseURL: started.apiUrl })
      if (todo && todo.id === id) return todo
    } catch {
      /* fall back to what the page knows */
    }
    if (linkedTodo.value?.id === id) return linkedTodo.value
    return { id, title: title ?? '' }
  }

  function buildRecords(
    rows: readonly PreviewRow[],
    request: CaptureSaveRequest,
    todo: LinkedTodo | null,
  ): TimeRecordDraft[] {
    const fromTodo = todoRecordTags(todo)
    const createdAt = new Date().toISOString()
    const rating = Number.isInteger(request.rating) ? Math.min(5, Math.max(0, request.rating)) : 0
    return rows.map((row) => {
      const own = generateTags(row.result.content, library.value)
      const tags = fromTodo ?? { tags: own.tags, hierarchicalTags: own.hierarchicalTags }
      const record: TimeRecordDraft = {
        start_time: (row.result.startTime as Date).toISOString(),
        end_time: (row.result.endTime as Date).toISOString(),
        content: row.activity,
        tags: [...tags.tags],
        hierarchicalTags: [...tags.hierarchicalTags],
        original_text: row.result.original,
        images: [...request.images],
        rating,
        created_at: createdAt,
      }
      if (request.linkedTodoId !== null) record.todo_id = request.linkedTodoId
      return record
    })
  }

  /** Records the save would add must not overlap what the day already shows. */
  function existingRecords(): readonly TimeRecord[] {
    const day = options.dayRecords.value
    return [...(options.canvasRecords?.value ?? []), ...(day.length > 0 ? day : store.records)]
  }

  async function startTodo(todo: LinkedTodo, started: ReturnType<typeof session.capture>): Promise<void> {
    if (todo.status !== 'pending' || !session.isCurrent(started)) return
    try {
      const links = await recordLinks()
      await links.todos.setStatus(todo as RecordTodo, 'in-progress', options.date.value)
    } catch {
      /* the records are saved; the todo keeps its status and can be started by hand */
    }
  }

  function requestFromBox(): CaptureSaveRequest {
    return {
      text: text.value,
      images: [],
      rating: 0,
      linkedTodoId: linkedTodo.value?.id ?? null,
      linkedTodoTitle: linkedTodo.value?.title ?? null,
    }
  }

  /**
   * The page's save action for the editor's `save`. Resolves true when records were saved or an
   * open record was started; false when the save was refused, stopped or ignored.
   */
  async function save(request: CaptureSaveRequest = requestFromBox()): Promise<boolean> {
    if (saving.value) return false
    if (options.entryOpen.value && !options.writable.value) {
      toast.warning(t('recordPage.capture.canvasSyncing'))
      return false
    }
    const k = key.value
    const draft = readDraft(storage, k)
    if (!k || !auth.user || !auth.token || !draft || draft.text !== request.text) return false
    const started = session.capture()
    // Busy from here: a second press while the service is being asked must not start a second save.
    saving.value = true
    try {
      if (!(await online())) {
        toast.warning(
          t(
            storage.isPersisted(k) ? 'recordPage.capture.offlineKept' : 'recordPage.capture.offlineNoStorage',
          ),
        )
        return false
      }
      return await runSave(k, draft, request, started)
    } finally {
      saving.value = false
    }
  }

  async function runSave(
    k: string,
    draft: CaptureDraft,
    request: CaptureSaveRequest,
    started: ReturnType<typeof session.capture>,
  ): Promise<boolean> {
    if (draft.pendingRevision) {
      const go = await confirmPending(t('recordPage.capture.confirmPending'))
      if (!go || !session.isCurrent(started)) return false
    }

    const date = options.date.value
    const zone = options.zone.value
    const parsed = buildPreview(request.text, date, zone, library.value)
    const rows = parsed.ready

    if (rows.length === 0) {
      if (!parsed.openStart) return false
      const entry = parsed.rows[0].result
      const begun = await openRecord.start(entry.content, entry.startTime as Date)
      if (!begun || !session.isCurrent(started)) return false
      emptyAfterSave(k, draft)
      return true
    }

    const running = openRecord.current.value
    if (running) {
      const earliest = Math.min(...rows.map((row) => (row.result.startTime as Date).getTime()))
      if (earliest > Date.parse(running.startTime)) {
        const outcome = await openRecord.askToEnd(earliest, true)
        if (!session.isCurrent(started)) return false
        if (outcome !== 'ended' && outcome !== 'continued') return false
      }
    }

    learnNewTags(rows, started)

    const todo =
      request.linkedTodoId !== null
        ? await readLinkedTodo(request.linkedTodoId, request.linkedTodoTitle, started)
        : null
    if (!session.isCurrent(started)) return false
    const records = buildRecords(rows, request, todo)

    if (overlapping(records, existingRecords())) {
      toast.error(t('recordPage.capture.overlap'), { title: t('recordPage.capture.overlapTitle') })
      return false
    }

    // The box may have changed while a question was open; what is sent must be what is marked.
    const current = readDraft(storage, k)
    if (!current || current.text !== request.text) return false
    const sent = markPending(storage, k, current)
    try {
      const saved = await store.saveRecords(records)
      if (!session.isCurrent(started)) return false
      if (saved.length === 0) throw new Error(t('recordPage.capture.notConfirmed'))
      emptyAfterSave(k, sent)
      if (todo) await startTodo(todo, started)
      if (!session.isCurrent(started)) return false
      const images = request.images.length
      toast.success(
        images > 0
          ? t('recordPage.capture.savedImages', { count: saved.length, images })
          : t('recordPage.capture.saved', { count: saved.length }),
      )
      options.onSaved?.(saved)
      return true
    } catch (error) {
      const kind = classifyFailure(error, true)
      // A refusal proves nothing was stored, also when it arrives after a switch.
      if (kind === 'refused') clearPending(storage, k, sent.revision)
      if (!session.isCurrent(started)) return false
      if (kind === 'refused') toast.error(saveFailureText(error))
      else toast.error(t('recordPage.capture.outcomeUnknown'), { persistent: true })
      return false
    }
  }

  return {
    text,
    setText,
    clear,
    save,
    saving,
    preview,
    summary,
    buttonKey,
    linkedTodo,
    library,
    openRecord,
  }
}
