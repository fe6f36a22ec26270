import { beforeEach, describe, expect, it, vi } from 'vitest'
import { recordsOfDay } from './useDayContext'

const getRecords = vi.fn()
vi.mock('@/records/api', () => ({ recordsApi: { getRecords: (q: unknown) => getRecords(q) } }))

const record = (id: string) => ({
  id,
  content: id,
  startTime: '2026-05-06T01:00:00.000Z',
  endTime: '2026-05-06T02:00:00.000Z',
})

beforeEach(() => getRecords.mockReset())

describe('the records of one day', () => {
  it.each([
    ['no pagination', { records: [record('a')] }],
    ['pages that are not a number', { records: [], pagination: { pages: '2' } }],
    ['a fractional page count', { records: [], pagination: { pages: 1.5 } }],
    ['a negative page count', { records: [], pagination: { pages: -1 } }],
  ])('fails on a first reply with %s', async (_case, data) => {
    getRecords.mockResolvedValueOnce({ success: true, data })
    await expect(recordsOfDay('2026-05-06', 'Asia/Shanghai')).rejects.toThrow('Invalid pagination')
  })

  it('reads every page of the account day once and skips repeats', async () => {
    getRecords
      .mockResolvedValueOnce({
        success: true,
        data: { records: [record('a'), record('b')], pagination: { pages: 2 } },
      })
      .mockResolvedValueOnce({ success: true, data: { records: [record('b'), record('c')] } })
    const list = await recordsOfDay('2026-05-06', 'Asia/Shanghai')
    expect(list.map((r) => r.id)).toEqual(['a', 'b', 'c'])
    expect(list[0].start_time).toBe('2026-05-06T01:00:00.000Z')
    expect(getRecords.mock.calls.map(([q]) => q)).toEqual([
      { startDate: '2026-05-05T16:00:00.000Z', endDate: '2026-05-06T15:59:59.999Z', page: 1, limit: 500 },
      { startDate: '2026-05-05T16:00:00.000Z', endDate: '2026-05-06T15:59:59.999Z', page: 2, limit: 500 },
    ])
  })
})
