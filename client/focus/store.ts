/**
 * The `focus` store: the one focus session of this page — its subject, mode and timer — and the
 * copy of it in local storage that survives a reload. Elapsed time is read from the clock on
 * every 200 ms tick, never counted from ticks. Phase ends are queued as completions; the panel
 * saves them (see useFocusFinish), so a save never runs inside the store's tick.
 */
import { defineStore } from 'pinia'
import { computed, ref, shallowRef, watch } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import {
  DEFAULT_FREE_LIMIT,
  FREE_LIMITS,
  SAVE_EVERY_MS,
  SESSION_KEY,
  advanceTimer,
  countsAsWork,
  freshTimer,
  isTodoSubject,
  phaseDurationMs,
  readStoredSession,
  restoredWork,
  resumedTimer,
  sameSubject,
  skipPhase,
  storedSessionOf,
  targetMs,
  unrecordedWorkMs,
  type FocusMode,
  type FocusSubject,
  type PhaseEnd,
  type StoredSession,
  type TimerState,
} from './timerMath'

export const TICK_MS = 200

export interface PendingRestore {
  session: StoredSession
  elapsedMs: number
}

export interface RestoredForSave {
  todo: FocusSubject | null
  workMs: number
  sessionStart: number
  freeLimitMinutes: number
  limitReached: boolean
}

function storage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage
  } catch {
    return null
  }
}

export const useFocusStore = defineStore('focus', () => {
  const auth = useAuthStore()
  const userId = computed<number | null>(() => (typeof auth.user?.id === 'number' ? auth.user.id : null))

  const timer = shallowRef<TimerState>(freshTimer('free', 25, DEFAULT_FREE_LIMIT, 0))
  const isRunning = ref(false)
  const isMinimized = ref(false)
  const isModalOpen = ref(false)
  const currentTodo = ref<FocusSubject | null>(null)
  const mode = ref<FocusMode>('free')
  const customMinutes = ref(25)
  const freeLimitMinutes = ref<number>(DEFAULT_FREE_LIMIT)
  const completions = ref<PhaseEnd[]>([])
  const pendingRestore = shallowRef<PendingRestore | null>(null)
  /** Goes up at every phase end and phase change, so the panel can chime. */
  const phaseChanges = ref(0)
  /** Set while a finished session's save runs: ending, saving and abandoning wait for it. */
  const saving = ref(false)
  /** What the panel shows after a session ended (a result, or a question). */
  const now = ref(Date.now())

  let interval: ReturnType<typeof setInterval> | null = null

  const todoId = computed(() => (isTodoSubject(currentTodo.value) ? currentTodo.value.id : null))
  const todoTitle = computed(() => currentTodo.value?.title ?? '')
  const isTicking = computed(() => isRunning.value && timer.value.lastTickAt !== null)
  const isPaused = computed(() => isRunning.value && timer.value.lastTickAt === null)
  const elapsedMs = computed(() => timer.value.elapsedMs)
  const workAccMs = computed(() => timer.value.workAccMs)
  const recordedWorkMs = computed(() => timer.value.recordedWorkMs)
  const pomodoroPhase = computed(() => timer.value.pomodoroPhase)
  const workCount = computed(() => timer.value.workCount)
  const sessionStartTime = computed(() => timer.value.sessionStartTime)
  const elapsedSeconds = computed(() => Math.floor(timer.value.elapsedMs / 1000))
  const workAccSeconds = computed(() => Math.floor(timer.value.workAccMs / 1000))
  const unrecorded = computed(() => unrecordedWorkMs(timer.value))
  const phaseDuration = computed(() => phaseDurationMs(timer.value.mode, timer.value.pomodoroPhase))
  const target = computed(() => (isRunning.value ? targetMs(timer.value) : 0))
  const remainingMs = computed(() => Math.max(0, target.value - timer.value.elapsedMs))
  const justCompleted = computed(() => completions.value.length > 0)
  const pendingRestoreReachedFreeLimit = computed(() => {
    const p = pendingRestore.value
    return !!p && p.session.mode === 'free' && p.elapsedMs >= p.session.freeLimitMinutes * 60_000
  })

  // ----- persistence -----

  function persist(at: number = Date.now()): void {
    const store = storage()
    if (!store || !isRunning.value) return
    try {
      // A paused session is stored as of its pause, so the time it stood still is not counted later.
      const session = storedSessionOf(timer.value, currentTodo.value, at, userId.value)
      const paused = timer.value.lastTickAt === null
      store.setItem(SESSION_KEY, JSON.stringify(paused ? { ...session, pausedAt: at } : session))
    } catch {
      // Without storage the session simply is not kept.
    }
  }

  function forgetStored(): void {
    try {
      storage()?.removeItem(SESSION_KEY)
    } catch {
      // nothing kept, nothing to remove
    }
  }

  // ----- ticking -----

  function startTicking(): void {
    if (interval === null) interval = setInterval(tick, TICK_MS)
  }
  function stopTicking(): void {
    if (interval !== null) clearInterval(interval)
    interval = null
  }

  function apply(next: TimerState, ends: PhaseEnd[], at: number): void {
    const before = timer.value
    timer.value = next
    now.value = at
    if (ends.length > 0) {
      completions.value = [...completions.value, ...ends]
      phaseChanges.value += 1
    }
    if (next.lastTickAt === null && next.mode !== 'pomodoro' && ends.length > 0) {
      // A free or countdown session is over; the panel saves it and clears the stored copy.
      stopTicking()
      forgetStored()
      return
    }
    const crossed =
      Math.floor(before.elapsedMs / SAVE_EVERY_MS) !== Math.floor(next.elapsedMs / SAVE_EVERY_MS)
    if (crossed || ends.length > 0 || before.pomodoroPhase !== next.pomodoroPhase) persist(at)
  }

  function tick(): void {
    if (!isRunning.value || timer.value.lastTickAt === null) return
    const at = Date.now()
    const { state, ends } = advanceTimer(timer.value, at)
    apply(state, ends, at)
  }

  // ----- operations -----

  function startTimer(
    subject: FocusSubject | null,
    chosenMode: FocusMode = mode.value,
    minutes?: number,
  ): void {
    const at = Date.now()
    if (minutes !== undefined && minutes > 0) customMinutes.value = minutes
    mode.value = chosenMode
    currentTodo.value = subject
    completions.value = []
    timer.value = freshTimer(chosenMode, customMinutes.value, freeLimitMinutes.value, at)
    isRunning.value = true
    isModalOpen.value = true
    isMinimized.value = false
    startTicking()
    persist(at)
  }

  function pauseTimer(): void {
    if (!isRunning.value || timer.value.lastTickAt === null) return
    const at = Date.now()
    const { state, ends } = advanceTimer(timer.value, at)
    apply({ ...state, lastTickAt: null }, ends, at)
    stopTicking()
    persist(at)
  }

  function resumeTimer(): void {
    if (!isRunning.value || timer.value.lastTickAt !== null) return
    const at = Date.now()
    timer.value = { ...timer.value, lastTickAt: at }
    startTicking()
    persist(at)
  }

  function skipPomodoroPhase(): boolean {
    if (!isRunning.value || timer.value.mode !== 'pomodoro') return false
    const at = Date.now()
    const paused = timer.value.lastTickAt === null
    const { state, ends } = skipPhase(paused ? { ...timer.value, lastTickAt: at } : timer.value, at)
    apply(paused ? { ...state, lastTickAt: null } : state, ends, at)
    if (ends.length === 0) phaseChanges.value += 1
    persist(at)
    return true
  }

  /** Ends the session without saving anything; the caller saved what was to be saved. */
  function stopTimer(): void {
    stopTicking()
    isRunning.value = false
    isMinimized.value = false
    timer.value = freshTimer(mode.value, customMinutes.value, freeLimitMinutes.value, 0)
    timer.value = { ...timer.value, lastTickAt: null, sessionStartTime: null }
    forgetStored()
  }

  /** Brings the timer up to now (before ending a session by hand). */
  function catchUp(): void {
    tick()
  }

  /**
   * Shows the panel. With a subject: taken over when idle; while a session runs, a different
   * subject leaves the session alone and answers "busy".
   */
  function openModal(subject?: FocusSubject | null): 'ok' | 'busy' {
    isModalOpen.value = true
    isMinimized.value = false
    if (subject === undefined) return 'ok'
    if (isRunning.value) return sameSubject(subject, currentTodo.value) ? 'ok' : 'busy'
    if (pendingRestore.value) return 'busy'
    currentTodo.value = subject
    return 'ok'
  }

  function closeModal(): void {
    isModalOpen.value = false
    isMinimized.value = isRunning.value
  }

  function switchMode(next: FocusMode): boolean {
    if (isRunning.value) return false
    mode.value = next
    return true
  }

  function setFreeLimit(minutes: number): void {
    if (!isRunning.value && (FREE_LIMITS as readonly number[]).includes(minutes))
      freeLimitMinutes.value = minutes
  }

  function setCustomMinutes(minutes: number): void {
    if (!isRunning.value && minutes > 0) customMinutes.value = minutes
  }

  function clearSubject(): void {
    if (!isRunning.value) currentTodo.value = null
  }

  /** The oldest phase end not yet handled, removed from the queue. */
  function consumeCompletion(): PhaseEnd | null {
    const [first, ...rest] = completions.value
    completions.value = rest
    return first ?? null
  }

  // ----- restore after a reload -----

  function checkRestore(): PendingRestore | null {
    if (isRunning.value) return null
    const store = storage()
    let text: string | null
    try {
      text = store?.getItem(SESSION_KEY) ?? null
    } catch {
      return null
    }
    if (text === null) return null
    const read = readStoredSession(text, Date.now())
    if (!read) {
      forgetStored()
      return null
    }
    // Another account's session stays stored for that account.
    if (read.session.userId != null && read.session.userId !== userId.value) return null
    pendingRestore.value = read
    return read
  }

  function resumeRestored(): void {
    const pending = pendingRestore.value
    if (!pending) return
    pendingRestore.value = null
    const s = pending.session
    currentTodo.value =
      s.currentTodo ?? (s.todoTitle ? { title: s.todoTitle, ...(s.todoId ? { id: s.todoId } : {}) } : null)
    mode.value = s.mode
    customMinutes.value = s.customMinutes
    freeLimitMinutes.value = s.freeLimitMinutes
    completions.value = []
    timer.value = resumedTimer(s)
    isRunning.value = true
    isModalOpen.value = false
    isMinimized.value = true
    startTicking()
    tick()
    persist()
  }

  function discardRestored(): void {
    pendingRestore.value = null
    forgetStored()
  }

  function takeRestoredForSave(): RestoredForSave | null {
    const pending = pendingRestore.value
    if (!pending) return null
    pendingRestore.value = null
    forgetStored()
    const s = pending.session
    const { workMs, limitReached } = restoredWork(s, pending.elapsedMs)
    return {
      todo: s.currentTodo,
      workMs,
      sessionStart: s.sessionStartMs ?? s.phaseStartMs,
      freeLimitMinutes: s.freeLimitMinutes,
      limitReached,
    }
  }

  // Another account never sees this account's session; its stored copy stays for it.
  watch([userId, () => auth.token], ([id], [oldId]) => {
    if (id === oldId) return
    stopTicking()
    isRunning.value = false
    isModalOpen.value = false
    isMinimized.value = false
    currentTodo.value = null
    completions.value = []
    pendingRestore.value = null
  })

  return {
    isRunning,
    isMinimized,
    isModalOpen,
    currentTodo,
    todoId,
    todoTitle,
    mode,
    customMinutes,
    freeLimitMinutes,
    elapsedMs,
    workAccMs,
    recordedWorkMs,
    sessionStartTime,
    pomodoroPhase,
    workCount,
    completions,
    justCompleted,
    pendingRestore,
    phaseChanges,
    saving,
    isTicking,
    isPaused,
    elapsedSeconds,
    workAccSeconds,
    unrecordedWorkMs: unrecorded,
    phaseDurationMs: phaseDuration,
    targetMs: target,
    remainingMs,
    pendingRestoreReachedFreeLimit,
    timer,
    startTimer,
    pauseTimer,
    resumeTimer,
    skipPomodoroPhase,
    stopTimer,
    catchUp,
    openModal,
    closeModal,
    switchMode,
    setFreeLimit,
    setCustomMinutes,
    clearSubject,
    consumeCompletion,
    checkRestore,
    resumeRestored,
    discardRestored,
    takeRestoredForSave,
    countsAsWork: computed(() => countsAsWork(timer.value.mode, timer.value.pomodoroPhase)),
  }
})
