// @vitest-environment node
import { describe, expect, it } from 'vitest'
import {
  WORK_MS,
  advanceTimer,
  clockText,
  efficiencyOf,
  focusRecordBody,
  freshTimer,
  readStoredSession,
  restoredWork,
  resumedTimer,
  sameSubject,
  storedSessionOf,
  workHours,
  type TimerState,
} from './timerMath'
import { readFocusLine } from './focusLine'

const MIN = 60_000
const T0 = Date.UTC(2026, 10, 5, 1, 0)

/** Ticks every `step` ms up to `until`, as a page would, collecting phase ends. */
function run(state: TimerState, until: number, step = 200) {
  let s = state
  const ends = []
  for (let at = (s.lastTickAt ?? 0) + step; at <= until; at += step) {
    const next = advanceTimer(s, at)
    s = next.state
    ends.push(...next.ends)
    if (s.lastTickAt === null) break
  }
  return { state: s, ends }
}

describe('the timer follows the clock', () => {
  it('a free session with a 30-minute limit ends at exactly 30:00 even when the page slept past it', () => {
    const start = freshTimer('free', 25, 30, T0)
    // One tick 45 minutes later, as after a suspended machine.
    const { state, ends } = advanceTimer(start, T0 + 45 * MIN)
    expect(ends).toEqual([
      { reason: 'free-limit', workMs: 30 * MIN, sessionStart: T0, endedAt: T0 + 30 * MIN },
    ])
    expect(state.elapsedMs).toBe(30 * MIN)
    expect(state.lastTickAt).toBeNull()
  })

  it('irregular, throttled ticks add up to the clock time, not to the number of ticks', () => {
    let s = freshTimer('custom', 25, 180, T0)
    for (const at of [T0 + 200, T0 + 1_000, T0 + 61_000, T0 + 61_150, T0 + 10 * MIN])
      s = advanceTimer(s, at).state
    expect(s.elapsedMs).toBe(10 * MIN)
    expect(s.workAccMs).toBe(10 * MIN)
  })

  it('pomodoro: each work phase ends once with 25 minutes, the 4th is followed by a long break', () => {
    const { state, ends } = run(
      freshTimer('pomodoro', 25, 180, T0),
      T0 + 4 * 25 * MIN + 3 * 5 * MIN + MIN,
      1_000,
    )
    expect(ends.map((e) => e.workMs)).toEqual([WORK_MS, WORK_MS, WORK_MS, WORK_MS])
    expect(ends[1].sessionStart).toBe(T0 + 30 * MIN)
    expect(state.workCount).toBe(4)
    expect(state.pomodoroPhase).toBe('long-break')
    expect(state.elapsedMs).toBe(MIN)
    expect(state.workAccMs - state.recordedWorkMs).toBe(0)
  })

  it('pomodoro: one late tick walks through every phase the clock passed', () => {
    const { state, ends } = advanceTimer(freshTimer('pomodoro', 25, 180, T0), T0 + 32 * MIN)
    expect(ends).toEqual([
      { reason: 'pomodoro-work', workMs: WORK_MS, sessionStart: T0, endedAt: T0 + 25 * MIN },
    ])
    expect(state.pomodoroPhase).toBe('work')
    expect(state.sessionStartTime).toBe(T0 + 30 * MIN)
    expect(state.elapsedMs).toBe(2 * MIN)
  })
})

describe('the stored session', () => {
  it('resumes after a reload where the clock says, without counting the reload twice', () => {
    const running = run(freshTimer('pomodoro', 25, 180, T0), T0 + 10 * MIN).state
    const text = JSON.stringify(storedSessionOf(running, { id: 7, title: '写报告' }, T0 + 10 * MIN, 3))
    const read = readStoredSession(text, T0 + 12 * MIN)!
    expect(read.elapsedMs).toBe(12 * MIN)
    expect(read.session.todoId).toBe(7)
    const { state, ends } = run(resumedTimer(read.session), T0 + 26 * MIN)
    expect(ends).toEqual([
      { reason: 'pomodoro-work', workMs: WORK_MS, sessionStart: T0, endedAt: T0 + 25 * MIN },
    ])
    expect(state.pomodoroPhase).toBe('short-break')
  })

  it('a session stored while paused does not count the time it stood still', () => {
    const s = { ...run(freshTimer('free', 25, 60, T0), T0 + 5 * MIN).state, lastTickAt: null }
    const text = JSON.stringify({ ...storedSessionOf(s, null, T0 + 5 * MIN, 3), pausedAt: T0 + 5 * MIN })
    expect(readStoredSession(text, T0 + 50 * MIN)!.elapsedMs).toBe(5 * MIN)
  })

  it.each([
    ['unreadable JSON', '{', null],
    ['no phase start', JSON.stringify({ mode: 'free' }), null],
    ['a phase start in the future', JSON.stringify({ phaseStartMs: T0 + MIN }), null],
  ])('is dropped when it has %s', (_what, text, expected) => {
    expect(readStoredSession(text, T0)).toBe(expected)
  })

  it('takes an unknown free limit as 3 hours', () => {
    const read = readStoredSession(
      JSON.stringify({ phaseStartMs: T0, mode: 'free', freeLimitMinutes: 45 }),
      T0,
    )
    expect(read?.session.freeLimitMinutes).toBe(180)
  })

  it('saving instead of resuming caps the phase at its limit and subtracts recorded work', () => {
    const session = readStoredSession(
      JSON.stringify({ phaseStartMs: T0, mode: 'free', freeLimitMinutes: 30 }),
      T0,
    )!.session
    expect(restoredWork(session, 45 * MIN)).toEqual({ workMs: 30 * MIN, limitReached: true })
    const pomodoro = { ...session, mode: 'pomodoro' as const, workAccMs: WORK_MS, recordedWorkMs: WORK_MS }
    expect(restoredWork({ ...pomodoro, pomodoroPhase: 'short-break' }, 3 * MIN)).toEqual({
      workMs: 0,
      limitReached: false,
    })
  })
})

describe('subjects, records and efficiency', () => {
  it.each([
    [
      'same quick button',
      { title: 'a', source: 'quick_record' as const, sourceId: 1 },
      { title: 'b', source: 'quick_record' as const, sourceId: 1 },
      true,
    ],
    [
      'other quick button',
      { title: 'a', source: 'quick_record' as const, sourceId: 1 },
      { title: 'a', source: 'quick_record' as const, sourceId: 2 },
      false,
    ],
    ['same todo', { id: 4, title: 'x' }, { id: 4, title: 'y' }, true],
    ['other todo, same title', { id: 4, title: 'x' }, { id: 5, title: 'x' }, false],
    ['typed lines by trimmed title', { title: ' 读书 ' }, { title: '读书' }, true],
  ])('%s', (_what, a, b, same) => {
    expect(sameSubject(a, b)).toBe(same)
  })

  it.each([
    [1.5 + workHours(25 * MIN), 2, '高效'],
    [1.5 + workHours(25 * MIN), 1.6, '低效'],
    [1.1, 1, '正常'],
    [3, 0, null],
  ])('actual %s h against %s h is %s', (actual, estimated, expected) => {
    expect(efficiencyOf(actual, estimated)).toBe(expected)
  })

  it('names the record after its subject and marks it as focus work', () => {
    expect(focusRecordBody({ id: 9, title: '写报告', tags: ['工作/报告'] }, T0, T0 + 25 * MIN)).toMatchObject(
      {
        content: '待办：写报告',
        startTime: '2026-11-05T01:00:00.000Z',
        endTime: '2026-11-05T01:25:00.000Z',
        tags: ['工作/报告'],
        hierarchicalTags: [{ full: '工作/报告', primary: '工作', secondary: '报告', tertiary: '' }],
        todoId: 9,
        importSource: 'focus_timer',
      },
    )
    expect(
      focusRecordBody({ title: '读书', source: 'quick_record', tag: '学习' }, T0, T0 + MIN),
    ).toMatchObject({
      content: '专注：读书',
      tags: ['学习'],
      todoId: null,
    })
    expect(focusRecordBody(null, T0, T0 + MIN).content).toBe('专注')
  })

  it.each([
    [59_999, '00:59'],
    [25 * MIN, '25:00'],
    [3_600_000 + 61_000, '01:01:01'],
  ])('%s ms reads %s', (ms, text) => expect(clockText(ms)).toBe(text))
})

describe('the focus capture line', () => {
  it.each([
    ['  写  周报 #工作 #写作 #工作', { title: '写 周报', tags: ['工作', '写作'] }],
    ['#只有标签', { problem: 'empty' }],
    ['   ', { problem: 'empty' }],
    ['读书 ' + Array.from({ length: 11 }, (_, i) => `#t${i}`).join(' '), { problem: 'tooLong' }],
  ])('%j reads as %j', (line, expected) => {
    expect(readFocusLine(line)).toEqual(expected)
  })
})
