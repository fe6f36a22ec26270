import { afterEach, describe, expect, it, vi } from 'vitest'
import { exportFixture } from './fixture'
import { useExportRunner } from './useExportRunner'

const saveBlob = vi.hoisted(() => vi.fn())
const logActivity = vi.hoisted(() => vi.fn())
vi.mock('@/core/saveBlob', () => ({ saveBlob }))
vi.mock('@/core/usage/activityLog', () => ({ logActivity }))

afterEach(() => {
  saveBlob.mockReset()
  logActivity.mockReset()
})

describe('export runner', () => {
  it('saves a finished file once and reports the export', async () => {
    const runner = useExportRunner()
    const outcome = await runner.run({
      format: 'markdown',
      input: exportFixture(),
      activity: { scope: 'week' },
    })
    expect(outcome).toEqual({ status: 'saved', fileName: '时间记录与复盘-2026-05-08 ~ 2026-05-10.md' })
    expect(saveBlob).toHaveBeenCalledTimes(1)
    expect(saveBlob.mock.calls[0][0].type).toBe('text/markdown;charset=utf-8')
    expect(logActivity).toHaveBeenCalledWith('export_data', { format: 'markdown', scope: 'week' })
    expect(runner.state.running).toBe(false)
  })

  it('a cancel while the input is read, or a failing writer, saves nothing', async () => {
    const runner = useExportRunner()
    let release: () => void = () => {}
    const pending = runner.run({
      format: 'zip',
      input: () => new Promise((resolve) => (release = () => resolve(exportFixture()))),
    })
    expect(runner.state.running).toBe(true)
    expect(runner.state.fraction).toBe(-1)
    runner.cancel()
    release()
    expect(await pending).toEqual({ status: 'cancelled' })

    const failed = await runner.run({ format: 'zip', zipFormat: 'pdf' as never, input: exportFixture() })
    expect(failed.status).toBe('failed')
    expect(failed.status === 'failed' && failed.error.message).toBe('不支持的批量导出格式: pdf')
    const unread = await runner.run({ format: 'json', input: () => Promise.reject(new Error('offline')) })
    expect(unread.status).toBe('failed')
    expect(saveBlob).not.toHaveBeenCalled()
    expect(logActivity).not.toHaveBeenCalled()
  })
})
