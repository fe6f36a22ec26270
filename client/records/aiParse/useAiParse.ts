// The "AI 解析" panel of the capture box: the free text goes to the service's reader in record
// mode, comes back as an editable draft (draftLines.ts), and is saved in one batch after every line
// passed its checks (draftChecks.ts), the overlaps among the lines and with stored records. A newer
// parse cancels an older one; a late reply, or one for another account, is dropped. Nothing is
// saved without the user's action and no missing time is filled in.

import { computed, ref, type Ref } from 'vue'
import { assistantClient } from '@/core/assistant/assistantClient'
import { useAuthStore } from '@/core/auth/store'
import { askConfirm } from '@/core/choice'
import { t, tn } from '@/core/i18n'
import { recordsApi } from '../api'
import type { WireRecordInput } from '../types'
import { checkDraft, type CheckResult } from './draftChecks'
import { formatDraft, readDraft, validTags, type DraftItem, type ReadResult } from './draftLines'
import { refusalText } from '@/core/api/failureText'

export const MAX_FREE_TEXT = 8000
export const MAX_ITEMS = 30
const WALL = /^(\d{4}-\d{2}-\d{2})[ T](\d{2}:\d{2})$/

export interface AiParseOptions {
  text: Ref<string>
  date: Ref<string>
  zone: Ref<string>
  library: Ref<readonly string[]>
  /** After a save: the dates of the saved records. */
  onSaved: (dates: string[]) => void
  confirm?: (request: { message: string; confirm: string; cancel: string }) => Promise<boolean>
  now?: () => number
}

export type PanelMessage = { kind: 'error' | 'info' | 'success'; text: string }

function wallOf(value: unknown): string {
  const match = typeof value === 'string' ? WALL.exec(value.trim()) : null
  return match ? `${match[1]}T${match[2]}` : ''
}

function serviceMessage(failure: unknown): string | null {
  const data = (failure as { response?: { data?: { message?: unknown } } })?.response?.data
  if (data && typeof data.message === 'string' && data.message) return refusalText(data) ?? data.message
  if (failure instanceof Error && failure.message) return failure.message
  return null
}

function lineText(line: number, key: string): string {
  return `${t('recordAiParse.linePrefix', { n: line })}${t(`recordAiParse.line.${key}`)}`
}

function checkText(result: Exclude<CheckResult, { records: unknown }>): string {
  if ('none' in result) return t('recordAiParse.noneSelected')
  if ('overlap' in result) return t('recordAiParse.overlap', { lines: result.overlap.join('、') })
  return t('recordAiParse.itemPrefix', { n: result.item }) + t(`recordAiParse.item.${result.problem}`)
}

export function useAiParse(options: AiParseOptions) {
  const auth = useAuthStore()
  const confirm = options.confirm ?? askConfirm
  const now = options.now ?? Date.now

  const draft = ref('')
  const written = ref('') // the draft as the last parse wrote it
  const parsing = ref(false)
  const saving = ref(false)
  const message = ref<PanelMessage | null>(null)
  const newTags = ref<{ name: string; ticked: boolean }[]>([])
  const lastParse = ref<{ date: string; zone: string; source: string } | null>(null)
  // What each line was read from, by its position in the parsed draft.
  let sources: string[] = []
  let controller: AbortController | null = null
  let parseSeq = 0

  const edited = computed(() => draft.value.trim() !== '' && draft.value !== written.value)
  const lineCount = computed(() => draft.value.split(/\r?\n/).filter((line) => line.trim()).length)
  const stale = computed(
    () =>
      !!lastParse.value &&
      (lastParse.value.source !== options.text.value || lastParse.value.date !== options.date.value),
  )
  const busy = computed(() => parsing.value || saving.value)

  function fail(text: string) {
    message.value = { kind: 'error', text }
  }

  async function parse(): Promise<void> {
    if (saving.value) return
    const source = options.text.value
    if ([...source].length > MAX_FREE_TEXT) return fail(t('recordAiParse.tooLong'))
    if (!source.trim()) return
    if (edited.value) {
      const go = await confirm({
        message: t('recordAiParse.replaceAsk'),
        confirm: t('recordAiParse.replaceConfirm'),
        cancel: t('recordAiParse.keepDraft'),
      })
      if (!go) return
    }
    controller?.abort()
    const mine = new AbortController()
    controller = mine
    const seq = ++parseSeq
    const scope = auth.captureAccountScope()
    const date = options.date.value
    const zone = options.zone.value
    parsing.value = true
    message.value = null
    try {
      const reply = await assistantClient.parseRecords(
        { text: source, referenceDate: date, timeZone: zone },
        mine.signal,
      )
      if (seq !== parseSeq || !auth.isAccountScopeCurrent(scope)) return
      const items = reply.items
      if (!Array.isArray(items) || items.length > MAX_ITEMS) return fail(t('recordAiParse.malformed'))
      const drafts: DraftItem[] = items
        .filter((item) => item && item.type === 'record')
        .map((item, id) => ({
          id,
          selected: true,
          content: typeof item.data?.content === 'string' ? item.data.content.trim() : '',
          start: wallOf(item.data?.startTime),
          end: wallOf(item.data?.endTime),
          tags: validTags(item.suggestedTags),
          newTags: validTags(item.newSuggestedTags),
          source: typeof item.source === 'string' ? item.source : '',
          note: typeof item.note === 'string' ? item.note : '',
        }))
      sources = drafts.map((d) => d.source)
      const text = formatDraft(drafts, date)
      draft.value = text
      written.value = text
      lastParse.value = { date, zone, source }
      const offered = [...new Set(drafts.flatMap((d) => d.newTags))]
      newTags.value = offered.map((name) => ({ name, ticked: false }))
      if (!drafts.length) {
        message.value = {
          kind: 'info',
          text: (typeof reply.reply === 'string' && reply.reply.trim()) || t('recordAiParse.nothing'),
        }
      } else if (typeof reply.reply === 'string' && reply.reply.trim()) {
        message.value = { kind: 'info', text: reply.reply }
      }
    } catch (failure) {
      if (seq !== parseSeq || mine.signal.aborted) return
      fail(serviceMessage(failure) ?? t('recordAiParse.failed'))
    } finally {
      if (seq === parseSeq) {
        parsing.value = false
        controller = null
      }
    }
  }

  function readProblem(result: Exclude<ReadResult, { lines: unknown }>): string {
    if ('tooMany' in result) return t('recordAiParse.tooManyLines')
    return lineText(result.line, result.problem)
  }

  async function save(): Promise<void> {
    if (saving.value || parsing.value) return
    const scope = auth.captureAccountScope()
    const read = readDraft(draft.value, lastParse.value?.date ?? options.date.value, MAX_ITEMS)
    if (!('lines' in read)) return fail(readProblem(read))
    const library = [...options.library.value]
    const ticked = newTags.value.filter((tag) => tag.ticked).map((tag) => tag.name)
    const checked = checkDraft(read.lines, {
      zone: options.zone.value,
      now: now(),
      library,
      tickedNewTags: ticked,
    })
    if (!('records' in checked)) return fail(checkText(checked))
    const lineTexts = draft.value.split(/\r?\n/)
    const originals = read.lines.map(
      (line, index) => sources[index] || (lineTexts[line.line - 1] ?? '').trim(),
    )
    saving.value = true
    message.value = null
    let sent = false
    try {
      const answer = await assistantClient.recordConflicts(
        checked.records.map((r) => ({ startTime: r.startTime, endTime: r.endTime, content: r.content })),
      )
      if (!auth.isAccountScopeCurrent(scope)) return
      const conflicts = answer?.conflicts
      if (!Array.isArray(conflicts) || conflicts.length !== checked.records.length)
        return fail(t('recordAiParse.conflictCheckFailed'))
      const hit = conflicts.find((c) => c && (c.duplicate || c.count > 0))
      if (hit) {
        const record = checked.records[hit.index] ?? checked.records[0]
        return fail(
          t('recordAiParse.linePrefix', { n: record.line }) +
            t(hit.duplicate ? 'recordAiParse.conflict.duplicate' : 'recordAiParse.conflict.overlap') +
            t('recordAiParse.conflict.tail'),
        )
      }
      const bodies = checked.records.map(
        (record, index) =>
          ({
            startTime: record.startTime,
            endTime: record.endTime,
            content: record.content,
            tags: record.tags,
            originalText: [...originals[index]].slice(0, 500).join(''),
            images: [],
            todoId: null,
            captureLocation: null,
          }) as unknown as WireRecordInput,
      )
      sent = true
      const reply = await recordsApi.createRecords(bodies)
      if (!auth.isAccountScopeCurrent(scope)) return
      if (!reply?.success) throw new Error(refusalText(reply) || t('recordAiParse.saveFailed'))
      const count = checked.records.length
      draft.value = ''
      written.value = ''
      newTags.value = []
      let text = tn('recordAiParse.saved', count)
      const dates = [...new Set(read.lines.map((line) => line.start?.date ?? '').filter(Boolean))]
      options.onSaved(dates)
      const learned = [...new Set(checked.records.flatMap((r) => r.tags))].filter(
        (tag) => !library.includes(tag),
      )
      if (learned.length) {
        try {
          await auth.updateProfile({ settings: { customTags: [...library, ...learned] } })
        } catch {
          text += t('recordAiParse.tagsNotLearned')
        }
      }
      message.value = { kind: 'success', text }
    } catch (failure) {
      if (!auth.isAccountScopeCurrent(scope)) return
      const base = serviceMessage(failure) ?? t('recordAiParse.failedGeneric')
      fail(sent ? base + t('recordAiParse.networkHint') : base)
    } finally {
      saving.value = false
    }
  }

  function clearPanel() {
    controller?.abort()
    controller = null
    parseSeq++
    parsing.value = false
    draft.value = ''
    written.value = ''
    newTags.value = []
    message.value = null
    lastParse.value = null
    sources = []
  }

  /** "清空重来": true when the user agreed and the panel (and the caller's box) should be emptied. */
  async function restart(): Promise<boolean> {
    if (saving.value) return false
    const go = await confirm({
      message: t('recordAiParse.restartAsk'),
      confirm: t('recordAiParse.restartConfirm'),
      cancel: t('recordAiParse.keepEditing'),
    })
    if (go) clearPanel()
    return go
  }

  /** Closing: asks first when a draft would be lost. */
  async function close(): Promise<boolean> {
    if (saving.value) return false
    if (draft.value.trim()) {
      const go = await confirm({
        message: t('recordAiParse.closeAsk'),
        confirm: t('recordAiParse.closeConfirm'),
        cancel: t('recordAiParse.keepEditing'),
      })
      if (!go) return false
    }
    clearPanel()
    return true
  }

  return {
    draft,
    parsing,
    saving,
    busy,
    message,
    newTags,
    lineCount,
    stale,
    edited,
    parse,
    save,
    restart,
    close,
  }
}
