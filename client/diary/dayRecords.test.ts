import { describe, expect, it } from 'vitest'
import { recordTags, recordedMinutesByDay } from './dayRecords'

describe('records of a diary day', () => {
  it('counts minutes on the start day of the account zone', () => {
    const minutes = recordedMinutesByDay(
      [
        { start_time: '2026-05-04T15:30:00.000Z', end_time: '2026-05-04T16:35:00.000Z' }, // 23:30 Shanghai, 4 May
        { start_time: '2026-05-04T16:30:00.000Z', end_time: '2026-05-04T17:00:00.000Z' }, // 00:30 Shanghai, 5 May
        { start_time: 'broken', end_time: '2026-05-04T17:00:00.000Z' },
      ],
      'Asia/Shanghai',
    )
    expect([...minutes]).toEqual([
      ['2026-05-04', 65],
      ['2026-05-05', 30],
    ])
  })

  it('lists hierarchical tag paths first and plain tags they do not cover after', () => {
    expect(
      recordTags({
        hierarchicalTags: [{ full: '学习/英语', primary: '学习', secondary: '英语' }] as never,
        tags: ['英语', '运动', '学习/英语'],
      }),
    ).toEqual(['学习/英语', '运动'])
  })
})
