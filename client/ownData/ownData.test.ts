import { describe, expect, it, vi } from 'vitest'
import type { ownDataApi } from './api'
import { useBackups } from './useBackups'
import { useCalendarFeed } from './useCalendarFeed'

type Api = typeof ownDataApi

function fakeApi(overrides: Partial<Record<keyof Api, unknown>>): Api {
  return overrides as unknown as Api
}

const copy = { name: 'daily-2027-01-02.db', kind: 'daily', day: '2027-01-02', bytes: 2048 } as const

describe('putting a copy back', () => {
  it('asks first, sends nothing when the answer is no, and starts the page over after a restore', async () => {
    const restore = vi.fn().mockResolvedValue({ success: true, data: { restored: copy.name } })
    const reload = vi.fn()
    const confirm = vi.fn().mockResolvedValueOnce(false).mockResolvedValueOnce(true)
    const backups = useBackups({
      api: fakeApi({
        backups: vi.fn().mockResolvedValue({
          success: true,
          data: { available: true, restoreAllowed: true, copies: [copy] },
        }),
        restore,
      }),
      confirm,
      reload,
    })
    await backups.load()
    expect(backups.state.copies).toEqual([copy])
    expect(await backups.restore(copy)).toBe(false)
    expect(restore).not.toHaveBeenCalled()
    expect(await backups.restore(copy)).toBe(true)
    expect(restore).toHaveBeenCalledWith(copy.name)
    expect(reload).toHaveBeenCalledTimes(1)
  })

  it('a refused restore shows the service’s words and keeps the page', async () => {
    const reload = vi.fn()
    const backups = useBackups({
      api: fakeApi({
        backups: vi.fn().mockResolvedValue({
          success: true,
          data: { available: true, restoreAllowed: true, copies: [copy] },
        }),
        restore: vi
          .fn()
          .mockRejectedValue({ response: { status: 500, data: { message: '备份无法恢复，数据保持原样' } } }),
      }),
      confirm: async () => true,
      reload,
    })
    await backups.load()
    expect(await backups.restore(copy)).toBe(false)
    expect(backups.state.problem).toBe('restoreFailed')
    expect(backups.state.refusal).toBe('备份无法恢复，数据保持原样')
    expect(backups.state.restoring).toBeNull()
    expect(reload).not.toHaveBeenCalled()
  })

  it('offers no restore on a store shared over the network', async () => {
    const confirm = vi.fn()
    const backups = useBackups({
      api: fakeApi({
        backups: vi.fn().mockResolvedValue({
          success: true,
          data: { available: true, restoreAllowed: false, copies: [copy] },
        }),
      }),
      confirm,
      reload: vi.fn(),
    })
    await backups.load()
    expect(await backups.restore(copy)).toBe(false)
    expect(confirm).not.toHaveBeenCalled()
  })
})

describe('the calendar address', () => {
  it('is shown once after it is made, replaced only after a yes, and gone when ended', async () => {
    const create = vi
      .fn()
      .mockResolvedValueOnce({
        success: true,
        data: { active: true, includeRecords: true, url: 'http://x/calendar/vcal_1.ics' },
      })
      .mockResolvedValueOnce({
        success: true,
        data: { active: true, includeRecords: true, url: 'http://x/calendar/vcal_2.ics' },
      })
    const confirm = vi
      .fn()
      .mockResolvedValueOnce(false)
      .mockResolvedValueOnce(true)
      .mockResolvedValueOnce(true)
    const feed = useCalendarFeed({
      api: fakeApi({
        calendarFeed: vi.fn().mockResolvedValue({ success: true, data: { active: false } }),
        createCalendarFeed: create,
        revokeCalendarFeed: vi.fn().mockResolvedValue({ success: true, data: { revoked: true } }),
      }),
      confirm,
    })
    await feed.load()
    feed.state.includeRecords = true
    await feed.create()
    expect(confirm).not.toHaveBeenCalled()
    expect(create).toHaveBeenLastCalledWith(true)
    expect(feed.state.url).toBe('http://x/calendar/vcal_1.ics')

    await feed.create()
    expect(confirm).toHaveBeenLastCalledWith('regenerate')
    expect(create).toHaveBeenCalledTimes(1)
    await feed.create()
    expect(feed.state.url).toBe('http://x/calendar/vcal_2.ics')

    await feed.revoke()
    expect(confirm).toHaveBeenLastCalledWith('revoke')
    expect(feed.state.feed.active).toBe(false)
    expect(feed.state.url).toBe('')
  })

  it('a failed request says so and shows no address', async () => {
    const feed = useCalendarFeed({
      api: fakeApi({
        calendarFeed: vi.fn().mockRejectedValue(new Error('Network Error')),
        createCalendarFeed: vi.fn().mockResolvedValue({ success: false, message: 'x' }),
      }),
      confirm: async () => true,
    })
    await feed.load()
    expect(feed.state.problem).toBe('loadFailed')
    await feed.create()
    expect(feed.state.problem).toBe('actionFailed')
    expect(feed.state.url).toBe('')
  })
})
