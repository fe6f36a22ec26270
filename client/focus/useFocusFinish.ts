// What happens when focus work ends: automatic phase ends from the store's queue, ending by hand,
// and saving a session found after a reload. Each turns into a record through saveFocusWork and a
// result the panel shows; saves run one at a time.
import { ref, watch } from 'vue'
import { t } from '@/core/i18n'
import { toast } from '@/core/toast'
import { useTimeRecordStore } from '@/records/store'
import { todoEndpoints } from '@/todos/api'
import { signalTodosChanged } from '@/core/api/todoChanges'
import { useFocusStore } from './store'
import { saveFocusWork, type FocusSaveDeps, type SaveOutcome } from './focusSave'
import { MIN_RECORD_MS, type FocusSubject, type PhaseEnd } from './timerMath'
import { refusalText } from '@/core/api/failureText'

const EFFICIENCY_KEYS = { 高效: 'high', 正常: 'normal', 低效: 'low' } as const

export interface FocusResult {
  title: string
  lines: string[]
  /** The free limit was reached: offer the next round with the same limit and subject. */
  offerNextRound: { subject: FocusSubject | null; limit: number } | null
}

export function useFocusFinish() {
  const focus = useFocusStore()
  const records = useTimeRecordStore()
  const result = ref<FocusResult | null>(null)

  const deps: FocusSaveDeps = {
    saveRecord: (body) => records.saveFocusRecord(body),
    async readTodo(id) {
      const reply = await todoEndpoints.get(id)
      if (!reply?.success) throw new Error(refusalText(reply) || t('focus.todoUpdateFailed'))
      return reply.data ?? null
    },
    todosChanged: signalTodosChanged,
  }

  function failureText(outcome: Extract<SaveOutcome, { kind: 'failed' }>): string {
    if (outcome.message) return t('focus.saveFailed', { reason: outcome.message })
    return t('focus.refused', { status: outcome.status ?? 0 })
  }

  function resultOf(outcome: SaveOutcome, limitReached: boolean): FocusResult {
    const title = limitReached ? t('focus.limitDone') : t('focus.done')
    switch (outcome.kind) {
      case 'short':
        return { title, lines: [t('focus.tooShort', { seconds: outcome.seconds })], offerNextRound: null }
      case 'pending':
        return {
          title,
          lines: [t(limitReached ? 'focus.limitPending' : 'focus.pending')],
          offerNextRound: null,
        }
      case 'failed':
        return { title, lines: [failureText(outcome)], offerNextRound: null }
      case 'saved': {
        const lines = [t('focus.saved', { minutes: outcome.minutes })]
        if (outcome.efficiency)
          lines.push(
            t('focus.efficiency', {
              value: t(`focus.efficiencyText.${EFFICIENCY_KEYS[outcome.efficiency]}`),
            }),
          )
        if (outcome.todoFailed !== null) lines.push(outcome.todoFailed || t('focus.todoUpdateFailed'))
        return { title, lines, offerNextRound: null }
      }
    }
  }

  async function guarded<T>(work: () => Promise<T>): Promise<T | null> {
    if (focus.saving) return null
    focus.saving = true
    try {
      return await work()
    } finally {
      focus.saving = false
    }
  }

  /** One finished pomodoro work phase, saved as its own record. */
  async function autoRecord(end: PhaseEnd, subject: FocusSubject | null): Promise<void> {
    if (end.workMs < MIN_RECORD_MS) return
    const outcome = await saveFocusWork({ subject, workMs: end.workMs, endMs: end.endedAt }, deps)
    if (outcome.kind === 'saved') {
      toast.success(t('focus.roundSaved', { minutes: outcome.minutes }))
      if (outcome.todoFailed !== null) toast.warning(t('focus.roundTodoFailed'))
    } else if (outcome.kind === 'pending') toast.warning(t('focus.roundPending'))
    else if (outcome.kind === 'failed')
      toast.error(t('focus.roundFailed', { reason: outcome.message || String(outcome.status ?? '') }))
  }

  /** A free or countdown session that ended by itself. */
  async function finishAutomatic(end: PhaseEnd, subject: FocusSubject | null, limit: number): Promise<void> {
    const limitReached = end.reason === 'free-limit'
    focus.stopTimer()
    const outcome = await saveFocusWork(
      { subject, workMs: end.workMs, endMs: end.sessionStart + end.workMs },
      deps,
    )
    const shown = resultOf(outcome, limitReached)
    if (limitReached) shown.offerNextRound = { subject, limit }
    result.value = shown
    focus.isModalOpen = true
  }

  let draining = false
  async function drain(): Promise<void> {
    if (draining) return
    draining = true
    try {
      for (let end = focus.consumeCompletion(); end; end = focus.consumeCompletion()) {
        const subject = focus.currentTodo
        const limit = focus.freeLimitMinutes
        await guarded(() =>
          end!.reason === 'pomodoro-work' ? autoRecord(end!, subject) : finishAutomatic(end!, subject, limit),
        )
      }
    } finally {
      draining = false
    }
  }
  watch(
    () => focus.completions.length,
    (length) => length > 0 && void drain(),
    { immediate: true },
  )

  /** "结束并记录". */
  async function endAndRecord(): Promise<void> {
    if (focus.saving || !focus.isRunning) return
    focus.catchUp()
    await drain()
    if (!focus.isRunning) return
    const inBreak = focus.mode === 'pomodoro' && focus.pomodoroPhase !== 'work'
    const unsaved = focus.mode === 'pomodoro' ? focus.unrecordedWorkMs : focus.workAccMs
    const subject = focus.currentTodo
    const hadStart = focus.sessionStartTime !== null
    focus.stopTimer()
    if (inBreak && unsaved < MIN_RECORD_MS) {
      result.value = { title: t('focus.done'), lines: [t('focus.breakEnded')], offerNextRound: null }
      return
    }
    if (!hadStart || unsaved < MIN_RECORD_MS) {
      result.value = {
        title: t('focus.done'),
        lines: [t('focus.tooShort', { seconds: Math.floor(unsaved / 1000) })],
        offerNextRound: null,
      }
      return
    }
    await guarded(async () => {
      const outcome = await saveFocusWork({ subject, workMs: unsaved, endMs: Date.now() }, deps)
      result.value = resultOf(outcome, false)
    })
  }

  /** "结束并保存" on a session found after a reload. */
  async function saveRestored(): Promise<void> {
    const taken = focus.takeRestoredForSave()
    if (!taken) return
    if (taken.workMs < MIN_RECORD_MS) {
      toast.info(t('focus.restoreTooShort'))
      return
    }
    // Work ran from the (pause-adjusted) start without a break; a phase that hit its target ended there.
    const end = Math.min(Date.now(), taken.sessionStart + taken.workMs)
    await guarded(async () => {
      const outcome = await saveFocusWork({ subject: taken.todo, workMs: taken.workMs, endMs: end }, deps)
      if (outcome.kind === 'saved') toast.success(t('focus.restoreSaved', { minutes: outcome.minutes }))
      else if (outcome.kind === 'pending')
        toast.warning(t(taken.limitReached ? 'focus.limitPending' : 'focus.pending'))
      else if (outcome.kind === 'failed') toast.error(failureText(outcome))
      if (taken.limitReached && outcome.kind !== 'failed') {
        result.value = {
          ...resultOf(outcome, true),
          offerNextRound: { subject: taken.todo, limit: taken.freeLimitMinutes },
        }
        focus.isModalOpen = true
      }
    })
  }

  return { result, endAndRecord, saveRestored }
}
