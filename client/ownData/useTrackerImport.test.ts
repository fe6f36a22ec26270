import { describe, expect, it, vi } from 'vitest'
import { IMPORT_CHUNK, useTrackerImport } from './useTrackerImport'

const line = (i: number) => {
  const start = new Date(Date.UTC(2027, 0, 1) + i * 3_600_000).toISOString()
  const end = new Date(Date.UTC(2027, 0, 1) + i * 3_600_000 + 1_800_000).toISOString()
  return `${start},${end},entry ${i},`
}
const csv = (count: number) =>
  ['start,end,description,tags', ...Array.from({ length: count }, (_, i) => line(i))].join('\n')

function fakeApi(stored: { startTime: string; endTime: string }[] = []) {
  return {
    getRecords: vi.fn().mockResolvedValue({ success: true, data: { records: stored } }),
    importRecords: vi.fn().mockResolvedValue({ success: true, data: {} }),
  }
}

describe('importing another tracker’s entries', () => {
  it('leaves out what overlaps a stored record and writes the rest in chunks, all or nothing each', async () => {
    const api = fakeApi([{ startTime: '2027-01-01T00:10:00.000Z', endTime: '2027-01-01T00:20:00.000Z' }])
    const tracker = useTrackerImport({ api, zone: () => 'UTC' })
    await tracker.choose('plain.csv', csv(IMPORT_CHUNK + 5))
    expect(api.getRecords).toHaveBeenCalledWith(
      expect.objectContaining({ startDate: '2027-01-01T00:00:00.000Z', overlap: true }),
    )
    expect(tracker.state.entries[0].mark).toBe('overlapsStored')
    expect(tracker.fresh.value).toHaveLength(IMPORT_CHUNK + 4)
    await tracker.save()
    expect(api.importRecords).toHaveBeenCalledTimes(2)
    expect(api.importRecords.mock.calls[0][0]).toHaveLength(IMPORT_CHUNK)
    expect(api.importRecords.mock.calls[1][0][0]).toMatchObject({
      content: `entry ${IMPORT_CHUNK + 1}`,
      importSource: 'plain',
    })
    expect(tracker.state.saved).toBe(IMPORT_CHUNK + 4)
    expect(tracker.state.done).toBe(true)
  })

  it('a failed chunk says so and counts only what was written', async () => {
    const api = fakeApi()
    api.importRecords
      .mockResolvedValueOnce({ success: true, data: {} })
      .mockRejectedValueOnce(new Error('Network Error'))
    const tracker = useTrackerImport({ api, zone: () => 'UTC' })
    await tracker.choose('plain.csv', csv(IMPORT_CHUNK + 1))
    await tracker.save()
    expect(tracker.state.problem).toBe('saveFailed')
    expect(tracker.state.saved).toBe(IMPORT_CHUNK)
    expect(tracker.state.done).toBe(false)
  })

  it('another zone reads the same file again; an unknown layout is named as such', async () => {
    const api = fakeApi()
    const tracker = useTrackerImport({ api, zone: () => 'UTC' })
    await tracker.choose('plain.csv', 'start,end,description\n2027-01-04 09:00,2027-01-04 10:00,a')
    expect(new Date(tracker.state.entries[0].startMs).toISOString()).toBe('2027-01-04T09:00:00.000Z')
    await tracker.setZone('Asia/Shanghai')
    expect(new Date(tracker.state.entries[0].startMs).toISOString()).toBe('2027-01-04T01:00:00.000Z')
    await tracker.choose('notes.csv', 'name,amount\nx,1')
    expect(tracker.state.problem).toBe('unknownFormat')
    expect(tracker.state.entries).toEqual([])
  })
})
