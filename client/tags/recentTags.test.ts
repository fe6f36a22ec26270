import { createPinia, setActivePinia } from 'pinia'
import { describe, expect, it, vi } from 'vitest'
import { ref } from 'vue'
import { TAG_HISTORY_CHANGED_EVENT } from '@/core/api/windowEvents'
import { useAuthStore } from '@/core/auth/store'
import { createRecentTags, type RecentTagsOptions } from './recentTags'

const reply = (frequent: string[], recent: string[], recentlyUsed: string[]) => ({
  success: true,
  data: { all: [], frequent, recent, recentlyUsed, ranking: [] },
})

const alicesTags = reply(['甲的秘密'], [], ['甲的日记'])
const bobsTags = reply(['乙的工作'], [], [])

/** A holder for a switchable account that hears no window events. */
function holderFor(read: RecentTagsOptions['read'], who = ref<string | null>('1|tok-a')) {
  const holder = createRecentTags({
    read,
    identity: () => who.value,
    onHistoryChanged: () => undefined,
  })
  return { holder, who }
}

const shown = (holder: ReturnType<typeof createRecentTags>) => [
  holder.list('frequent'),
  holder.list('recent'),
]

describe('recent tags holder', () => {
  it('shares one request between concurrent refreshes and skips a refresh once lists are known', async () => {
    const read = vi.fn(async () => reply([], ['旧常用'], ['最近']))
    const { holder } = holderFor(read)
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
    const { holder } = holderFor(read)
    await holder.refresh()
    await holder.refresh(true)
    await holder.refresh(true)
    expect(holder.list('frequent')).toEqual(['工作'])
  })
})

describe('recent tags never outlive their account', () => {
  it.each([
    ['signing out', null],
    ['switching to another account', '2|tok-b'],
    ['a new token of the same account', '1|tok-a2'],
  ])('%s empties the lists at once; the next use reads them again', async (_name, next) => {
    const read = vi.fn().mockResolvedValueOnce(alicesTags).mockResolvedValueOnce(bobsTags)
    const { holder, who } = holderFor(read)
    await holder.refresh()
    expect(shown(holder)).toEqual([['甲的秘密'], ['甲的日记']])

    who.value = next
    expect(shown(holder)).toEqual([[], []])
    await holder.refresh()
    if (next === null) {
      expect(read).toHaveBeenCalledTimes(1)
    } else {
      expect(read).toHaveBeenCalledTimes(2)
      expect(shown(holder)).toEqual([['乙的工作'], []])
    }
  })

  it('a reply that was on its way when the account changed is dropped', async () => {
    let answer!: (body: unknown) => void
    const read = vi
      .fn()
      .mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)))
      .mockResolvedValueOnce(bobsTags)
    const { holder, who } = holderFor(read)
    const first = holder.refresh()
    await Promise.resolve()
    who.value = '2|tok-b'
    await holder.refresh()
    answer(alicesTags)
    await first
    expect(read).toHaveBeenCalledTimes(2)
    expect(shown(holder)).toEqual([['乙的工作'], []])
  })

  it('written records empty the lists, and a read still running then is dropped', async () => {
    let answer!: (body: unknown) => void
    const read = vi
      .fn()
      .mockResolvedValueOnce(reply(['读书'], [], []))
      .mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)))
      .mockResolvedValueOnce(reply(['读书', '新标签'], [], []))
    const holder = createRecentTags({ read, identity: () => '1|tok-a' })
    await holder.refresh()
    const stale = holder.refresh(true)
    await Promise.resolve()
    window.dispatchEvent(new Event(TAG_HISTORY_CHANGED_EVENT))
    expect(holder.list('frequent')).toEqual([])
    answer(reply(['读书'], [], []))
    await stale
    expect(holder.list('frequent')).toEqual([])
    await holder.refresh()
    expect(holder.list('frequent')).toEqual(['读书', '新标签'])
  })

  it("the window's holder follows the signed-in account of the auth store", async () => {
    setActivePinia(createPinia())
    const auth = useAuthStore()
    auth.user = { id: 1, email: 'a@example.com' }
    auth.token = 'tok-a'
    const read = vi.fn().mockResolvedValueOnce(alicesTags).mockResolvedValueOnce(bobsTags)
    const holder = createRecentTags({ read, onHistoryChanged: () => undefined })
    await holder.refresh()
    expect(holder.list('frequent')).toEqual(['甲的秘密'])

    auth.$patch({ user: null, token: null })
    expect(shown(holder)).toEqual([[], []])
    auth.$patch({ user: { id: 2, email: 'b@example.com' }, token: 'tok-b' })
    await holder.refresh()
    expect(holder.list('frequent')).toEqual(['乙的工作'])
  })
})
