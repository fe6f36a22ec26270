import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import type { User } from '@/core/auth/types'
import { isAccountSwitched, useTagLibraryStore } from './store'
import { replyGate } from '@/testing/replyGate'

const server = setupServer()
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => server.resetHandlers())
afterAll(() => server.close())

const userA = {
  id: 1,
  email: 'a@example.com',
  settings: { customTags: ['工作', '工作/项目A'] },
  tagColors: {},
} as User
const userB = { id: 2, email: 'b@example.com', settings: { customTags: ['学习'] }, tagColors: {} } as User

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
  const auth = useAuthStore()
  auth.user = userA
  auth.token = 'tok-a'
})

describe('tag library changes', () => {
  it('a move answered after an account switch leaves the new account untouched', async () => {
    const gate = replyGate()
    const authHeaders: (string | null)[] = []
    server.use(
      http.put('*/users/tags/move', async ({ request }) => {
        authHeaders.push(request.headers.get('Authorization'))
        await gate.pass()
        return HttpResponse.json({
          success: true,
          data: { customTags: ['工作', '工作/项目B'], tagColors: {}, updatedRecords: 4 },
        })
      }),
    )
    const store = useTagLibraryStore()
    const running = store.executeChange({ kind: 'rename', oldPath: '工作/项目A', newPath: '工作/项目B' })
    await gate.arrived()
    const auth = useAuthStore()
    auth.user = userB
    auth.token = 'tok-b'
    gate.open()
    const failure = await running.catch((error: unknown) => error)
    expect(isAccountSwitched(failure)).toBe(true)
    expect(authHeaders).toEqual(['Bearer tok-a'])
    expect(store.customTags).toEqual(['学习'])
    expect(store.busy).toBe(false)
  })

  it('only one change runs at a time; a second one while busy sends nothing', async () => {
    const gate = replyGate()
    let deletes = 0
    server.use(
      http.delete('*/users/tags', async () => {
        deletes += 1
        await gate.pass()
        return HttpResponse.json({
          success: true,
          data: { customTags: ['工作'], tagColors: {}, updatedRecords: 0 },
        })
      }),
      http.get('*/analytics/tag-usage', () =>
        HttpResponse.json({ success: true, data: { usage: {}, untaggedThisMonth: 0 } }),
      ),
    )
    const store = useTagLibraryStore()
    const first = store.deleteTag('工作/项目A')
    await expect(store.deleteTag('工作')).resolves.toBeUndefined()
    gate.open()
    await expect(first).resolves.toBe(0)
    expect(deletes).toBe(1)
    expect(store.customTags).toEqual(['工作'])
  })

  it('archiving from a window that has not seen the newest library sends only the archive and keeps newer tags', async () => {
    // The service as another window left it: two more tags and a setting this window never saw.
    let stored: Record<string, unknown> = {
      customTags: ['工作', '工作/项目A', '写作', '阅读/小说'],
      timezone: 'Asia/Tokyo',
      darkMode: true,
    }
    const sent: Record<string, unknown>[] = []
    server.use(
      http.get('*/auth/me', () =>
        HttpResponse.json({ success: true, data: { user: { ...userA, settings: stored } } }),
      ),
      http.put('*/auth/profile', async ({ request }) => {
        const changes = ((await request.json()) as { settings: Record<string, unknown> }).settings
        sent.push(changes)
        stored = { ...stored, ...changes }
        return HttpResponse.json({ success: true, data: { user: { ...userA, settings: stored } } })
      }),
    )
    const store = useTagLibraryStore()
    await expect(store.setArchived(['工作/项目A'], true)).resolves.toBe(1)
    expect(sent).toEqual([
      { autoSave: true, reminder: false, reminderInterval: 60, archivedTags: ['工作/项目A'] },
    ])
    expect(stored).toMatchObject({
      customTags: ['工作', '工作/项目A', '写作', '阅读/小说'],
      timezone: 'Asia/Tokyo',
      darkMode: true,
    })
    expect(store.customTags).toEqual(['工作', '工作/项目A', '写作', '阅读/小说'])
    expect(store.archivedTags).toEqual(['工作/项目A'])
  })

  it('a failed usage load counts every tag as never used, silently', async () => {
    server.use(
      http.get('*/analytics/tag-usage', () => HttpResponse.json({ success: false }, { status: 500 })),
    )
    const store = useTagLibraryStore()
    store.usage = { 工作: { count180: 3, count365: 3, lastUsed: 1, weeks: [] } }
    await store.loadUsage()
    expect(store.usage).toEqual({})
  })

  it('the coach sends the library profile and fails with the service message', async () => {
    let profile: Record<string, unknown> = {}
    server.use(
      http.post('*/ai/tag-coach', async ({ request }) => {
        profile = ((await request.json()) as { profile: Record<string, unknown> }).profile
        return HttpResponse.json({ success: false, message: '今日次数已用完' })
      }),
    )
    const store = useTagLibraryStore()
    await expect(store.runCoach(Date.parse('2026-06-01T00:00:00Z'))).rejects.toThrow('今日次数已用完')
    expect(profile).toMatchObject({ tagCount: 2, rootCount: 1, duplicateLeafCount: 0, matchedTemplate: '' })
  })
})
