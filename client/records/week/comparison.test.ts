import { describe, expect, it } from 'vitest'
import type { TimeRecord } from '../types'
import { comparisonLabel, comparisonRequest } from './comparison'

describe('the comparison request', () => {
  it('labels a day and a week', () => {
    expect(comparisonLabel(['2026-03-08'])).toBe('2026年3月8日')
    expect(comparisonLabel(['2026-03-08', '2026-03-09', '2026-03-14'])).toBe('2026-03-08 ~ 2026-03-14')
  })

  it('sends the records that overlap the day and its plans as instants of the account zone', () => {
    const record = (id: number, start: string, end: string) =>
      ({ id, start_time: start, end_time: end, content: `r${id}`, tags: ['工作'] }) as unknown as TimeRecord
    const request = comparisonRequest(
      ['2026-03-10'],
      [
        record(2, '2026-03-10T06:00:00.000Z', '2026-03-10T07:00:00.000Z'),
        record(1, '2026-03-09T15:30:00.000Z', '2026-03-09T16:30:00.000Z'), // 23:30–00:30 local
        record(3, '2026-03-09T10:00:00.000Z', '2026-03-09T11:00:00.000Z'), // the day before
      ],
      [
        {
          id: 7,
          title: '周报',
          taskDate: '2026-03-10',
          plannedStartTime: '2026-03-10T14:00',
          plannedEndTime: '2026-03-10T15:00',
          tag: '工作',
        },
        {
          id: 8,
          title: '明天',
          taskDate: '2026-03-11',
          plannedStartTime: '2026-03-11T14:00',
          plannedEndTime: '2026-03-11T15:00',
        },
      ],
      'Asia/Shanghai',
      { start: '2026-03-09T16:00:00.000Z', end: '2026-03-10T16:00:00.000Z' },
    )
    expect(request.viewType).toBe('day')
    expect(request.actualRecords.map((r) => r.content)).toEqual(['r1', 'r2'])
    expect(request.plannedTodos).toEqual([
      {
        title: '周报',
        plannedStartTime: '2026-03-10T06:00:00.000Z',
        plannedEndTime: '2026-03-10T07:00:00.000Z',
        tags: [],
        tag: '工作',
      },
    ])
  })
})
