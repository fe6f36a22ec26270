import { describe, expect, it, vi } from 'vitest'
import { createRecentTags } from './recentTags'

const reply = (frequent: string[], recent: string[], recentlyUsed: string[]) => ({
  success: true,
  data: { all: [], frequent, recent, recentlyUsed, ranking: [] },
})

describe('recent tags holder', () => {
  it('shares one request between concurrent refreshes and skips a refresh once lists are known', async () => {
    const read = vi.fn(async () => reply([], ['旧常用'], ['最近']))
    const holder = createRecentTags(read)
    await Promise.all([holder.refresh(), holder.refresh()])
    await holder.refresh()
    expect(read).toHaveBeenCalledTimes(1)
    expect(holder.list('frequent')).toEqual(['旧常用'])
    expect(holder.list('recent')).toEqual(['最近'])
    await holder.refresh(true)
    expect(read).toHaveBeenCalledTimes(2)
  })

  it('keeps the lists when a forced refresh fails', async () => {
    const read = vi
      .fn()
      .mockResolvedValueOnce(reply(['工作'], [], []))
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValueOnce({ success: false })
    const holder = createRecentTags(read)
    await holder.refresh()
    await holder.refresh(true)
    await holder.refresh(true)
    expect(holder.list('frequent')).toEqual(['工作'])
  })
})
