// The focus timer's arithmetic, free of Vue and of the clock: every function takes `now`.
// Time is always measured from the clock (never by counting ticks), so a throttled background
// page or a suspended machine catches up on its next tick instead of drifting.

export type FocusMode = 'free' | 'pomodoro' | 'custom'
export type PomodoroPhase = 'work' | 'short-break' | 'long-break'
export type CompletionReason = 'free-limit' | 'custom' | 'pomodoro-work'

export const WORK_MS = 25 * 60_000
export const SHORT_BREAK_MS = 5 * 60_000
export const LONG_BREAK_MS = 15 * 60_000
export const FREE_LIMITS = [30, 60, 180] as const
export const DEFAULT_FREE_LIMIT = 180
export const SAVE_EVERY_MS = 5_000
export const MIN_RECORD_MS = 60_000

/** What a session is about: a todo (with its id), a quick-record subject, or nothing. */
export interface FocusSubject {
  title: string
  id?: number
  tags?: string[]
  tag?: string
  source?: 'quick_record'
  sourceId?: number | string
  estimatedTime?: number
}

export interface TimerState {
  mode: FocusMode
  customMinutes: number
  freeLimitMinutes: number
  pomodoroPhase: PomodoroPhase
  workCount: number
  elapsedMs: number
  workAccMs: number
  recordedWorkMs: number
  /** Start of the session; in pomodoro mode of the current work phase. */
  sessionStartTime: number | null
  /** The clock reading the elapsed time was last brought up to; null while paused or stopped. */
  lastTickAt: number | null
}

export interface PhaseEnd {
  reason: CompletionReason
  workMs: number
  sessionStart: number
  endedAt: number
}

export function freshTimer(
  mode: FocusMode,
  customMinutes: number,
  freeLimitMinutes: number,
  now: number,
): TimerState {
  return {
    mode,
    customMinutes,
    freeLimitMinutes,
    pomodoroPhase: 'work',
    workCount: 0,
    elapsedMs: 0,
    workAccMs: 0,
    recordedWorkMs: 0,
    sessionStartTime: now,
    lastTickAt: now,
  }
}

export function phaseDurationMs(mode: FocusMode, phase: PomodoroPhase): number {
  if (mode !== 'pomodoro') return 0
  return phase === 'work' ? WORK_MS : phase === 'short-break' ? SHORT_BREAK_MS : LONG_BREAK_MS
}

export function targetMs(
  s: Pick<TimerState, 'mode' | 'customMinutes' | 'freeLimitMinutes' | 'pomodoroPhase'>,
): number {
  if (s.mode === 'free') return s.freeLimitMinutes * 60_000
  if (s.mode === 'custom') return s.customMinutes * 60_000
  return phaseDurationMs(s.mode, s.pomodoroPhase)
}

export function countsAsWork(mode: FocusMode, phase: PomodoroPhase): boolean {
  return mode !== 'pomodoro' || phase === 'work'
}

export function unrecordedWorkMs(s: TimerState): number {
  return Math.max(0, s.workAccMs - s.recordedWorkMs)
}

/** The work still to be saved when a session ends: in pomodoro mode what phase ends did not record. */
export function unsavedWorkMs(s: TimerState): number {
  return s.mode === 'pomodoro' ? unrecordedWorkMs(s) : s.workAccMs
}

/**
 * Brings the timer up to `now`. A phase that reaches its target ends at the moment it did (the
 * overshoot is not counted); in pomodoro mode the overshoot runs on into the next phases, so a
 * page woken after an hour lands in the phase the clock says.
 */
export function advanceTimer(state: TimerState, now: number): { state: TimerState; ends: PhaseEnd[] } {
  const s = { ...state }
  const ends: PhaseEnd[] = []
  if (s.lastTickAt === null) return { state: s, ends }
  let available = Math.max(0, now - s.lastTickAt)
  s.lastTickAt = now
  for (let guard = 0; guard < 10_000; guard += 1) {
    const target = targetMs(s)
    const room = target > 0 ? Math.max(0, target - s.elapsedMs) : available
    const step = Math.min(room, available)
    s.elapsedMs += step
    if (countsAsWork(s.mode, s.pomodoroPhase)) s.workAccMs += step
    available -= step
    if (target <= 0 || s.elapsedMs < target) break
    const endedAt = now - available
    if (s.mode !== 'pomodoro') {
      ends.push({
        reason: s.mode === 'free' ? 'free-limit' : 'custom',
        workMs: s.workAccMs,
        sessionStart: s.sessionStartTime ?? endedAt - s.workAccMs,
        endedAt,
      })
      s.lastTickAt = null
      break
    }
    if (s.pomodoroPhase === 'work') {
      const worked = Math.min(s.elapsedMs, WORK_MS)
      ends.push({ reason: 'pomodoro-work', workMs: worked, sessionStart: endedAt - worked, endedAt })
      s.recordedWorkMs += worked
      s.workCount += 1
      s.pomodoroPhase = s.workCount % 4 === 0 ? 'long-break' : 'short-break'
    } else {
      s.pomodoroPhase = 'work'
      s.sessionStartTime = endedAt
    }
    s.elapsedMs = 0
  }
  return { state: s, ends }
}

/** Ends the current pomodoro phase now, as if its time were up. */
export function skipPhase(state: TimerState, now: number): { state: TimerState; ends: PhaseEnd[] } {
  const advanced = advanceTimer(state, now)
  const s = advanced.state
  if (s.mode !== 'pomodoro') return advanced
  const ends = [...advanced.ends]
  if (s.pomodoroPhase === 'work') {
    const worked = Math.min(s.elapsedMs, WORK_MS)
    ends.push({ reason: 'pomodoro-work', workMs: worked, sessionStart: now - worked, endedAt: now })
    s.recordedWorkMs += worked
    s.workCount += 1
    s.pomodoroPhase = s.workCount % 4 === 0 ? 'long-break' : 'short-break'
  } else {
    s.pomodoroPhase = 'work'
    s.sessionStartTime = now
  }
  s.elapsedMs = 0
  return { state: s, ends }
}

// ----- the stored session -----

export const SESSION_KEY = 'qz_focus_session'
export const PENDING_KEY = 'qz_focus_pending'

export interface StoredSession {
  todoId: number | null
  todoTitle: string
  currentTodo: FocusSubject | null
  mode: FocusMode
  customMinutes: number
  freeLimitMinutes: number
  phaseStartMs: number
  workAccMs: number
  recordedWorkMs: number
  pomodoroPhase: PomodoroPhase
  workCount: number
  sessionStartMs: number | null
  /** The account the session belongs to, so another account never resumes it. */
  userId?: number | null
}

export function storedSessionOf(
  state: TimerState,
  subject: FocusSubject | null,
  now: number,
  userId: number | null,
): StoredSession {
  const work = countsAsWork(state.mode, state.pomodoroPhase)
  return {
    todoId:
      subject && subject.source !== 'quick_record' && typeof subject.id === 'number' ? subject.id : null,
    todoTitle: subject?.title ?? '',
    currentTodo: subject,
    mode: state.mode,
    customMinutes: state.customMinutes,
    freeLimitMinutes: state.freeLimitMinutes,
    phaseStartMs: now - state.elapsedMs,
    workAccMs: Math.max(0, state.workAccMs - (work ? state.elapsedMs : 0)),
    recordedWorkMs: state.recordedWorkMs,
    pomodoroPhase: state.pomodoroPhase,
    workCount: state.workCount,
    sessionStartMs: state.sessionStartTime,
    userId,
  }
}

const MODES: readonly string[] = ['free', 'pomodoro', 'custom']
const PHASES: readonly string[] = ['work', 'short-break', 'long-break']
const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v)

/**
 * Reads a stored session. Returns null (and the caller deletes it) when it is unreadable, has no
 * phase start, or starts in the future; a free limit outside the offered ones becomes 3 hours.
 */
export function readStoredSession(
  text: string | null,
  now: number,
): { session: StoredSession; elapsedMs: number } | null {
  if (!text) return null
  let raw: unknown
  try {
    raw = JSON.parse(text)
  } catch {
    return null
  }
  if (!raw || typeof raw !== 'object') return null
  const r = raw as Record<string, unknown>
  if (!finite(r.phaseStartMs) || r.phaseStartMs > now) return null
  // A session stored while paused did not run after its pause.
  const standstill =
    finite(r.pausedAt) && r.pausedAt >= r.phaseStartMs && r.pausedAt <= now ? now - r.pausedAt : 0
  const mode = MODES.includes(r.mode as string) ? (r.mode as FocusMode) : 'free'
  const limit = FREE_LIMITS.includes(r.freeLimitMinutes as 30)
    ? (r.freeLimitMinutes as number)
    : DEFAULT_FREE_LIMIT
  const subject = readSubject(r.currentTodo)
  const session: StoredSession = {
    todoId: finite(r.todoId) ? r.todoId : null,
    todoTitle: typeof r.todoTitle === 'string' ? r.todoTitle : '',
    currentTodo: subject,
    mode,
    customMinutes: finite(r.customMinutes) && r.customMinutes > 0 ? r.customMinutes : 25,
    freeLimitMinutes: limit,
    phaseStartMs: r.phaseStartMs + standstill,
    workAccMs: finite(r.workAccMs) && r.workAccMs > 0 ? r.workAccMs : 0,
    recordedWorkMs: finite(r.recordedWorkMs) && r.recordedWorkMs > 0 ? r.recordedWorkMs : 0,
    pomodoroPhase: PHASES.includes(r.pomodoroPhase as string) ? (r.pomodoroPhase as PomodoroPhase) : 'work',
    workCount: finite(r.workCount) && r.workCount > 0 ? Math.floor(r.workCount) : 0,
    sessionStartMs: finite(r.sessionStartMs) ? r.sessionStartMs + standstill : null,
    userId: finite(r.userId) ? r.userId : null,
  }
  return { session, elapsedMs: now - session.phaseStartMs }
}

function readSubject(value: unknown): FocusSubject | null {
  if (!value || typeof value !== 'object') return null
  const v = value as Record<string, unknown>
  if (typeof v.title !== 'string') return null
  const subject: FocusSubject = { title: v.title }
  if (finite(v.id)) subject.id = v.id
  if (Array.isArray(v.tags)) subject.tags = v.tags.filter((t): t is string => typeof t === 'string')
  if (typeof v.tag === 'string') subject.tag = v.tag
  if (v.source === 'quick_record') subject.source = 'quick_record'
  if (finite(v.sourceId) || typeof v.sourceId === 'string') subject.sourceId = v.sourceId as number | string
  if (finite(v.estimatedTime)) subject.estimatedTime = v.estimatedTime
  return subject
}

/** The timer a stored session resumes as: the phase start becomes its last tick, so advancing to now catches up. */
export function resumedTimer(session: StoredSession): TimerState {
  return {
    mode: session.mode,
    customMinutes: session.customMinutes,
    freeLimitMinutes: session.freeLimitMinutes,
    pomodoroPhase: session.pomodoroPhase,
    workCount: session.workCount,
    elapsedMs: 0,
    workAccMs: session.workAccMs,
    recordedWorkMs: session.recordedWorkMs,
    sessionStartTime: session.sessionStartMs ?? session.phaseStartMs,
    lastTickAt: session.phaseStartMs,
  }
}

/** "Save instead of resuming": the unsaved work of a stored session, its phase capped at its target. */
export function restoredWork(
  session: StoredSession,
  elapsedMs: number,
): { workMs: number; limitReached: boolean } {
  const target = targetMs(session)
  const phase = target > 0 ? Math.min(elapsedMs, target) : elapsedMs
  const work = session.workAccMs + (countsAsWork(session.mode, session.pomodoroPhase) ? phase : 0)
  return {
    workMs: Math.max(0, work - session.recordedWorkMs),
    limitReached: session.mode === 'free' && elapsedMs >= session.freeLimitMinutes * 60_000,
  }
}

// ----- subjects, records and efficiency -----

/** Whether two subjects are one: by quick-button source, else by id, else by trimmed title. */
export function sameSubject(a: FocusSubject | null, b: FocusSubject | null): boolean {
  if (!a || !b) return !a && !b
  if (a.source === 'quick_record' || b.source === 'quick_record') {
    if (a.sourceId !== undefined || b.sourceId !== undefined) return a.sourceId === b.sourceId
  }
  if (a.id !== undefined || b.id !== undefined) return a.id === b.id
  return a.title.trim() === b.title.trim()
}

export function isTodoSubject(subject: FocusSubject | null): subject is FocusSubject & { id: number } {
  return !!subject && subject.source !== 'quick_record' && typeof subject.id === 'number'
}

/** Hours of work rounded to 2 decimals, the unit of a todo's actual time. */
export function workHours(workMs: number): number {
  return Math.round((workMs / 3_600_000) * 100) / 100
}

export type Efficiency = '高效' | '正常' | '低效'

export function efficiencyOf(actualHours: number, estimatedHours: number | undefined): Efficiency | null {
  if (!estimatedHours || estimatedHours <= 0) return null
  const ratio = Math.round((actualHours / estimatedHours) * 1e9) / 1e9
  return ratio < 1 ? '高效' : ratio < 1.2 ? '正常' : '低效'
}

export interface FocusRecordBody {
  content: string
  startTime: string
  endTime: string
  tags: string[]
  hierarchicalTags: { full: string; primary: string; secondary: string; tertiary: string }[]
  images: string[]
  rating: number
  todoId: number | null
  importSource: 'focus_timer'
}

export function focusRecordBody(
  subject: FocusSubject | null,
  startMs: number,
  endMs: number,
): FocusRecordBody {
  const content = !subject
    ? '专注'
    : subject.source === 'quick_record'
      ? `专注：${subject.title}`
      : isTodoSubject(subject)
        ? `待办：${subject.title}`
        : `专注：${subject.title}`
  const tags = subject?.tags?.length ? [...subject.tags] : subject?.tag ? [subject.tag] : []
  return {
    content,
    startTime: new Date(startMs).toISOString(),
    endTime: new Date(endMs).toISOString(),
    tags,
    hierarchicalTags: tags
      .filter((t) => t.includes('/'))
      .map((full) => {
        const [primary, secondary = '', ...rest] = full.split('/')
        return { full, primary, secondary, tertiary: rest.join('/') }
      }),
    images: [],
    rating: 0,
    todoId: isTodoSubject(subject) ? subject.id : null,
    importSource: 'focus_timer',
  }
}

/** mm:ss, or hh:mm:ss from one hour on. */
export function clockText(ms: number): string {
  const total = Math.max(0, Math.floor(ms / 1000))
  const h = Math.floor(total / 3600)
  const m = Math.floor((total % 3600) / 60)
  const s = total % 60
  const two = (n: number) => String(n).padStart(2, '0')
  return h > 0 ? `${two(h)}:${two(m)}:${two(s)}` : `${two(m)}:${two(s)}`
}
