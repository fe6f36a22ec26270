import { describe, expect, it, vi } from 'vitest'
import type { archiveApi, ImportReport } from './api'
import { summaryOf, totalOf, useArchive } from './useArchive'

const report = (added: Record<string, number>, preview = true): ImportReport => ({
  preview,
  added,
  skipped: {},
  conflicts: [],
  uploads: 0,
  unknownTables: [],
})

describe('the summary of an import', () => {
  it('names known kinds in a fixed order and counts the rest as other', () => {
    expect(summaryOf({ todos: 4, records: 2, journal_weeks: 1, stream_items: 2, home_checkins: 0 })).toEqual([
      { key: 'records', count: 2 },
      { key: 'todos', count: 4 },
      { key: 'other', count: 3 },
    ])
    expect(totalOf({ todos: 4, records: 2, x: -1 })).toBe(6)
  })
})

describe('taking an archive in', () => {
  it('reads the file without writing, then writes it only when confirmed', async () => {
    const importFile = vi
      .fn()
      .mockResolvedValueOnce({ success: true, data: report({ records: 2 }) })
      .mockResolvedValueOnce({ success: true, data: report({ records: 2 }, false) })
    const archive = useArchive({
      api: { importFile, download: vi.fn() } as unknown as typeof archiveApi,
      save: vi.fn(),
      today: () => '2027-01-04',
    })
    const file = new Blob(['zip'])
    await archive.choose(file)
    expect(importFile).toHaveBeenLastCalledWith(file, true)
    expect(archive.state.preview?.added).toEqual({ records: 2 })
    await archive.confirm()
    expect(importFile).toHaveBeenLastCalledWith(file, false)
    expect(archive.state.done?.added).toEqual({ records: 2 })
    expect(archive.state.pending).toBeNull()
  })

  it('a refused file says why and keeps nothing waiting; a later choice wins over an earlier one', async () => {
    let answerFirst!: (value: unknown) => void
    const importFile = vi
      .fn()
      .mockImplementationOnce(() => new Promise((resolve) => (answerFirst = resolve)))
      .mockResolvedValueOnce({ success: true, data: report({ todos: 1 }) })
      .mockRejectedValueOnce({ response: { status: 400, data: { message: '这不是可以导入的栗舟数据文件' } } })
    const archive = useArchive({
      api: { importFile, download: vi.fn() } as unknown as typeof archiveApi,
      save: vi.fn(),
      today: () => '2027-01-04',
    })
    const first = archive.choose(new Blob(['one']))
    await archive.choose(new Blob(['two']))
    answerFirst({ success: true, data: report({ records: 9 }) })
    await first
    expect(archive.state.preview?.added).toEqual({ todos: 1 })

    await archive.choose(new Blob(['not a zip']))
    expect(archive.state.problem).toBe('invalidFile')
    expect(archive.state.refusal).toBe('这不是可以导入的栗舟数据文件')
    expect(archive.state.pending).toBeNull()
    expect(archive.state.reading).toBe(false)
  })

  it('an export is saved under the day’s name; a failure says so', async () => {
    const save = vi.fn()
    const blob = new Blob(['zip'])
    const download = vi.fn().mockResolvedValueOnce(blob).mockRejectedValueOnce(new Error('Network Error'))
    const archive = useArchive({
      api: { download, importFile: vi.fn() } as unknown as typeof archiveApi,
      save,
      today: () => '2027-01-04',
    })
    await archive.exportAll()
    expect(save).toHaveBeenCalledWith(blob, 'velmoria-archive-2027-01-04.zip')
    await archive.exportAll()
    expect(archive.state.problem).toBe('exportFailed')
  })
})
