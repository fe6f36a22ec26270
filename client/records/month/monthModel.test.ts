// @vitest-environment node
import { expect, it } from 'vitest'
import type { TimeRecord } from '../types'
import { monthGrid } from './monthModel'

const rec = (id: number, start: string, end: string) =>
  ({ id, start_time: start, end_time: end, content: '' }) as TimeRecord

it('lays out 42 days from the Monday before the 1st with records by local date and todos by planned start', () => {
  const records = [
    rec(1, '2026-03-10T06:00:00Z', '2026-03-10T07:30:00Z'),
    // 00:30 on 11 March in Shanghai, the evening before in UTC.
    rec(2, '2026-03-10T16:30:00Z', '2026-03-10T17:00:00Z'),
    rec(3, '2026-03-10T01:00:00Z', '2026-03-10T02:00:00Z'),
  ]
  const todos = [
    { id: 7, title: 'b', taskDate: '2026-03-10', plannedStartTime: '15:00:00' },
    { id: 8, title: 'a', taskDate: '2026-03-10', plannedStartTime: '09:00:00' },
    { id: 9, title: 'c', taskDate: '2026-03-10' },
  ]
  const days = monthGrid(2026, 3, records, todos, 'Asia/Shanghai')
  expect(days).toHaveLength(42)
  expect([days[0].date, days[0].inMonth, days[6].date, days[6].inMonth]).toEqual([
    '2026-02-23',
    false,
    '2026-03-01',
    true,
  ])
  const tenth = days.find((d) => d.date === '2026-03-10')!
  expect(tenth.records.map((r) => r.id)).toEqual([3, 1])
  expect(tenth.hours).toBe(2.5)
  expect(tenth.todos.map((t) => t.id)).toEqual([8, 7, 9])
  expect(days.find((d) => d.date === '2026-03-11')!.records.map((r) => r.id)).toEqual([2])
})
