// Starting, ending and discarding the in-progress record. It lives in the user's settings on the
// service, so every change goes through the profile update; records are saved before the setting
// is cleared, so a failure can never lose the time already spent.

import { computed, ref, type Ref } from 'vue'
import { apiEnvironment } from '@/core/api/apiEnvironment'
import { useAuthStore } from '@/core/auth/store'
import { askChoice, askConfirm } from '@/core/choice'
import { t } from '@/core/i18n'
import { toast } from '@/core/toast'
import { RecordStoreError, RECORD_SESSION_CHANGED, useTimeRecordStore } from '../store'
import { formatTime } from '../timeParserPreview'
import type { TimeRecord } from '../types'
import { serviceMessage } from '../capture/saveOutcome'
import { endRefusal, readOpenRecord, recordsForEnd, type OpenRecord } from './openRecord'

/** Who a multi-step operation runs for: it stops silently once any of these changed. */
export interface SessionIdentity {
  token: string | null
  userId: number | null
  apiUrl: string
}

export function useSessionIdentity() {
  const auth = useAuthStore()
  const current = (): SessionIdentity => ({
    token: auth.token ?? null,
    userId: typeof auth.user?.id === 'number' ? auth.user.id : null,
    apiUrl: apiEnvironment.getCurrentApiUrl(),
  })
  return {
    capture: current,
    isCurrent(session: SessionIdentity): boolean {
      const now = current()
      return now.token === session.token && now.userId === session.userId && now.apiUrl === session.apiUrl
    },
  }
}

/** How an end question was answered and carried out. `stale`: the session changed meanwhile. */
export type EndOutcome = 'ended' | 'continued' | 'cancelled' | 'failed' | 'stale'

export interface OpenRecordOptions {
  /** The account time zone. */
  zone: Ref<string>
  /** Called with the records an end saved, so the page reloads its day. */
  onSaved?: (saved: TimeRecord[]) => void
  now?: () => number
}

function customTagsOf(settings: unknown): string[] {
  const tags = (settings as { customTags?: unknown } | null | undefined)?.customTags
  return Array.isArray(tags) ? tags.filter((x): x is string => typeof x === 'string') : []
}

export function useOpenRecord(options: OpenRecordOptions) {
  const auth = useAuthStore()
  const store = useTimeRecordStore()
  const session = useSessionIdentity()
  const now = options.now ?? (() => Date.now())

  const current = computed<OpenRecord | null>(() => readOpenRecord(auth.user?.settings))
  const busy = ref(false)

  // One question or change at a time: a second press while one runs is ignored.
  async function exclusive<T>(ignored: T, work: () => Promise<T>): Promise<T> {
    if (busy.value) return ignored
    busy.value = true
    try {
      return await work()
    } finally {
      busy.value = false
    }
  }

  async function writeSetting(value: OpenRecord | null): Promise<'done' | 'stale'> {
    // Only this key is sent: the service merges settings key by key and keeps all others.
    const user = await auth.updateProfile({ settings: { openRecord: value } })
    return user ? 'done' : 'stale'
  }

  function endFailureText(error: unknown): string {
    const fromService = serviceMessage(error)
    if (fromService) return fromService
    if (error instanceof RecordStoreError && error.code !== RECORD_SESSION_CHANGED && error.message) {
      return error.message
    }
    return t('recordPage.open.endFailed')
  }

  /** Saves the record's span up to `endMs` and clears the setting. */
  async function endAt(endMs: number): Promise<EndOutcome> {
    const record = current.value
    if (!record) return 'failed'
    const refusal = endRefusal(record, endMs)
    if (refusal) {
      toast.error(t(`recordPage.open.${refusal}`))
      return 'failed'
    }
    const started = session.capture()
    const zone = options.zone.value
    const drafts = recordsForEnd(record, endMs, zone, customTagsOf(auth.user?.settings), new Date(now()))
    if (drafts.length === 0) {
      toast.error(t('recordPage.open.endFailed'))
      return 'failed'
    }
    let saved: TimeRecord[]
    try {
      saved = await store.saveRecords(drafts)
      if (!session.isCurrent(started)) return 'stale'
      if (saved.length === 0) throw new Error(t('recordPage.open.endFailed'))
    } catch (error) {
      if (!session.isCurrent(started)) return 'stale'
      toast.error(endFailureText(error))
      return 'failed'
    }
    toast.success(
      t('recordPage.open.ended', {
        content: record.content,
        start: formatTime(Date.parse(record.startTime), zone),
        end: formatTime(endMs, zone),
      }),
    )
    options.onSaved?.(saved)
    try {
      if ((await writeSetting(null)) === 'stale' || !session.isCurrent(started)) return 'stale'
    } catch {
      // The span is saved; only the card is left behind, and "放弃" removes it.
      if (session.isCurrent(started)) toast.error(t('recordPage.open.actionFailed'))
    }
    return 'ended'
  }

  /**
   * Asks whether to end the open record at `endMs` and does so when told. `allowContinue` offers
   * "继续进行" (leave it running and go on with what the caller was doing).
   */
  async function askAndEnd(endMs: number, allowContinue: boolean): Promise<EndOutcome> {
    const record = current.value
    if (!record) return 'continued'
    const started = session.capture()
    const time = formatTime(endMs, options.zone.value)
    const answer = await askChoice<'cancel' | 'continue' | 'end'>({
      message: t('recordPage.open.endPrompt', { time, content: record.content }),
      options: [
        { id: 'cancel', label: t('recordPage.open.cancel'), kind: 'plain' },
        ...(allowContinue
          ? [{ id: 'continue' as const, label: t('recordPage.open.continue'), kind: 'plain' as const }]
          : []),
        { id: 'end', label: t('recordPage.open.endAt', { time }), kind: 'primary' },
      ],
    })
    if (!session.isCurrent(started)) return 'stale'
    if (answer === 'continue' && allowContinue) return 'continued'
    if (answer !== 'end') return 'cancelled'
    // The record may have been ended or replaced in another window while the question was open.
    if (current.value?.startTime !== record.startTime) return 'failed'
    return endAt(endMs)
  }

  /** The card's "结束": ends now. */
  function endNow(): Promise<EndOutcome> {
    return exclusive<EndOutcome>('cancelled', () => askAndEnd(now(), false))
  }

  function askToEnd(endMs: number, allowContinue: boolean): Promise<EndOutcome> {
    return exclusive<EndOutcome>('cancelled', () => askAndEnd(endMs, allowContinue))
  }

  /**
   * Makes a line with only a start time the open record. An open record already running must be
   * ended first (at the new start when that is later, else now); only then the new one starts.
   */
  function start(content: string, startTime: Date): Promise<boolean> {
    return exclusive(false, () => startOpen(content, startTime))
  }

  async function startOpen(content: string, startTime: Date): Promise<boolean> {
    const started = session.capture()
    const running = current.value
    if (running) {
      const startMs = startTime.getTime()
      const endMs = startMs > Date.parse(running.startTime) ? startMs : now()
      if ((await askAndEnd(endMs, false)) !== 'ended') return false
    }
    if (!session.isCurrent(started)) return false
    const record: OpenRecord = {
      content,
      startTime: startTime.toISOString(),
      createdAt: new Date(now()).toISOString(),
    }
    try {
      if ((await writeSetting(record)) === 'stale' || !session.isCurrent(started)) return false
    } catch {
      if (session.isCurrent(started)) toast.error(t('recordPage.open.actionFailed'))
      return false
    }
    toast.success(t('recordPage.open.started', { content, time: formatTime(startTime, options.zone.value) }))
    return true
  }

  /** The card's "放弃": after confirmation, drops the open record without saving anything. */
  function discard(): Promise<boolean> {
    return exclusive(false, discardOpen)
  }

  async function discardOpen(): Promise<boolean> {
    if (!current.value) return false
    const started = session.capture()
    const confirmed = await askConfirm({
      message: t('recordPage.open.discardPrompt'),
      cancel: t('recordPage.open.keep'),
      confirm: t('recordPage.open.discard'),
      danger: true,
    })
    if (!confirmed || !session.isCurrent(started)) return false
    try {
      return (await writeSetting(null)) === 'done' && session.isCurrent(started)
    } catch {
      if (session.isCurrent(started)) toast.error(t('recordPage.open.actionFailed'))
      return false
    }
  }

  return { current, busy, start, askToEnd, endNow, discard }
}

export type OpenRecordController = ReturnType<typeof useOpenRecord>
