// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { focusTasks } from './checks'
import type { FocusRecord } from './types'

let nextId = 1
function session(
  start: string,
  minutes: number,
  content: string,
  more: Partial<FocusRecord> = {},
): FocusRecord {
  return {
    id: nextId++,
    startTime: start,
    endTime: new Date(Date.parse(start) + minutes * 60000).toISOString(),
    content,
    todoId: null,
    importSource: 'focus_timer',
    todoTitle: null,
    ...more,
  }
}

describe('focus tasks', () => {
  const linked = { importSource: null, todoId: 7, todoTitle: '写周报' }
  const records = [
    // Two sessions on one todo on one local day are one occurrence.
    session('2026-11-02T08:00:00.000Z', 25, '待办：写周报', linked),
    session('2026-11-02T10:00:00.000Z', 25, '专注: 写周报', linked),
    // The todo's title when the content names none; the same task by its title.
    session('2026-11-03T08:00:00.000Z', 30, '随手记', { todoId: 7, todoTitle: ' 写周报\n' }),
    // Same title in another case: one task, one occurrence per day.
    session('2026-11-03T09:00:00.000Z', 20, '专注：读书'),
    session('2026-11-03T10:00:00.000Z', 10, '专注：读书 '),
    session('2026-11-04T09:00:00.000Z', 10, '专注：READ'),
    session('2026-11-04T10:00:00.000Z', 10, '专注：read'),
    // Standalone timer sessions each count as one occurrence.
    session('2026-11-04T11:00:00.000Z', 16, ''),
    session('2026-11-04T12:00:00.000Z', 16, ''),
    // Not counted: no todo without a timer origin, a broken span.
    session('2026-11-04T13:00:00.000Z', 60, '专注：写周报', { importSource: null }),
    session('2026-11-04T14:00:00.000Z', 0, '专注：读书'),
  ]

  it('merges sessions by title and occurrences by todo and local day', () => {
    const result = focusTasks(records, 'Europe/Berlin', '独立专注')
    expect(result.tasks.map((t) => [t.title, t.occurrences, t.sessions, t.minutes, t.average])).toEqual([
      ['写周报', 2, 3, 80, 40],
      ['独立专注', 2, 2, 32, 16],
      ['读书', 1, 2, 30, 30],
      ['READ', 1, 2, 20, 20],
    ])
    expect(result).toMatchObject({ minutes: 162, occurrences: 6, sessions: 9, average: 27 })
  })

  it('has no tasks and an average of 0 without sessions', () => {
    expect(focusTasks([], 'Europe/Berlin', '独立专注')).toMatchObject({ tasks: [], average: 0 })
  })
})
