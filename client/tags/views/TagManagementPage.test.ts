import { flushPromises, mount } from '@vue/test-utils'
import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { useAuthStore } from '@/core/auth/store'
import { answerChoice, choiceQueue } from '@/core/choice'
import { i18n } from '@/core/i18n'
import type { User } from '@/core/auth/types'
import TagManagementPage from './TagManagementPage.vue'

const server = setupServer()
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => {
  server.resetHandlers()
  document.body.innerHTML = ''
})
afterAll(() => server.close())

const DAY = 24 * 60 * 60 * 1000
const library = ['工作', '工作/项目A', '工作/项目A/开发', '学习', '学习/英语/单词', '生活/阅读', '阅读']

interface MoveBody {
  oldPath: string
  newPath: string
  merge: boolean
  dryRun?: boolean
}

function baseHandlers(moves: MoveBody[]) {
  return [
    http.get('*/analytics/tag-usage', () =>
      HttpResponse.json({
        success: true,
        data: {
          usage: { 工作: { count180: 40, count365: 80, lastUsed: Date.now() - DAY, weeks: [1, 2, 3] } },
          untaggedThisMonth: 3,
        },
      }),
    ),
    http.get('*/ai/tag-coach/reports', () => HttpResponse.json({ success: true, data: { reports: [] } })),
    http.put('*/users/tags/move', async ({ request }) => {
      const body = (await request.json()) as MoveBody
      moves.push(body)
      if (body.dryRun) {
        return HttpResponse.json({
          success: true,
          data: { updatedRecords: 12, updatedTodos: 3, updatedQuickButtons: 1, movedTagCount: 2 },
        })
      }
      const customTags = library.map((p) =>
        p === body.oldPath || p.startsWith(body.oldPath + '/')
          ? body.newPath + p.slice(body.oldPath.length)
          : p,
      )
      return HttpResponse.json({ success: true, data: { customTags, tagColors: {}, updatedRecords: 12 } })
    }),
    http.get('*/auth/me', () => HttpResponse.json({ success: false, error: 'offline in this test' })),
  ]
}

async function mountPage() {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/:any(.*)*', component: { template: '<div />' } }],
  })
  const wrapper = mount(TagManagementPage, {
    attachTo: document.body,
    global: { plugins: [router, i18n] },
  })
  await flushPromises()
  return wrapper
}

beforeEach(() => {
  localStorage.clear()
  choiceQueue.splice(0)
  setActivePinia(createPinia())
  const auth = useAuthStore()
  auth.user = { id: 1, email: 'a@example.com', settings: { customTags: library }, tagColors: {} } as User
  auth.token = 'tok'
})

// Mounting the whole page with its chunks takes seconds on a busy machine.
describe('tag page', { timeout: 30_000 }, () => {
  it('shows the summary and selects the most used root with its detail', async () => {
    server.use(...baseHandlers([]))
    const wrapper = await mountPage()
    expect(wrapper.get('[data-testid="tag-summary"]').text()).toBe(
      '共 7 个标签 · 近 14 天用了 1 个 · 6 个超过 90 天没用 · 有 4 类可以整理',
    )
    expect(wrapper.get('[data-testid="tag-detail"] .tg-detail-name').text()).toBe('工作')
    expect(wrapper.get('[data-testid="tag-count180"]').text()).toBe('40')
  })

  it('a move that would exceed three levels is refused before any request', async () => {
    const moves: MoveBody[] = []
    server.use(...baseHandlers(moves))
    const wrapper = await mountPage()
    await wrapper.get('[data-col="1"] [data-path="学习"]').trigger('click')
    await wrapper.findAll('.tg-action')[1].trigger('click')
    const targets = wrapper.findAll('.tg-pick').map((b) => b.attributes('data-target'))
    // 学习 spans three levels, so it can go nowhere below another tag.
    expect(targets).toEqual([])
    expect(moves).toEqual([])
  })

  it('a rename previews its impact, runs on confirmation and selects the new path', async () => {
    const moves: MoveBody[] = []
    server.use(...baseHandlers(moves))
    const wrapper = await mountPage()
    await wrapper.get('[data-col="2"] [data-path="工作/项目A"]').trigger('click')
    await wrapper.findAll('.tg-action')[0].trigger('click')
    await wrapper.get('.tg-subpanel input').setValue('项目B')
    await wrapper.get('.tg-subpanel form').trigger('submit')
    await flushPromises()
    expect(moves).toEqual([{ oldPath: '工作/项目A', newPath: '工作/项目B', merge: false, dryRun: true }])
    const dialog = document.querySelector('[data-testid="tag-change-dialog"]')!
    expect(dialog.textContent).toContain('12条记录')
    expect(dialog.textContent).toContain('3个待办')
    ;(document.querySelector('[data-testid="tag-change-confirm"]') as HTMLButtonElement).click()
    await flushPromises()
    expect(moves[1]).toEqual({ oldPath: '工作/项目A', newPath: '工作/项目B', merge: false })
    expect(useAuthStore().user?.settings?.customTags).toContain('工作/项目B/开发')
    expect(wrapper.get('[data-testid="tg-toast"]').text()).toContain('完成，已同步 12 条记录')
    expect(wrapper.get('[data-testid="tag-detail"] .tg-detail-name').text()).toBe('项目B')
  })

  it('a refused preview closes the dialog with the service message and changes nothing', async () => {
    server.use(
      http.put('*/users/tags/move', () =>
        HttpResponse.json({ success: false, message: '目标标签被锁定' }, { status: 409 }),
      ),
      ...baseHandlers([]),
    )
    const wrapper = await mountPage()
    await wrapper.get('[data-col="1"] [data-path="阅读"]').trigger('click')
    await wrapper.findAll('.tg-action')[2].trigger('click')
    await wrapper.get('.tg-subpanel [data-target="生活/阅读"]').trigger('click')
    await flushPromises()
    expect(document.querySelector('[data-testid="tag-change-dialog"]')).toBeNull()
    expect(wrapper.get('[data-testid="tg-toast"]').text()).toContain('目标标签被锁定')
    expect(useAuthStore().user?.settings?.customTags).toEqual(library)
  })

  it('creating a path with four levels is refused with the level limit', async () => {
    server.use(...baseHandlers([]))
    const wrapper = await mountPage()
    await wrapper.get('[data-testid="tag-new"]').trigger('click')
    await wrapper.get('[data-testid="tag-new-input"]').setValue('工作/项目A/开发/前端')
    await wrapper.get('[data-testid="tag-new-input"]').trigger('keydown', { key: 'Enter' })
    await flushPromises()
    expect(wrapper.get('[data-testid="tg-toast"]').text()).toContain('标签最多三级')
  })
})

describe('archiving long-unused tags', { timeout: 30_000 }, () => {
  /** Answers profile updates as the service does and keeps the archive lists it was sent. */
  function serveProfile(archives: string[][]) {
    server.use(
      http.put('*/auth/profile', async ({ request }) => {
        const { settings } = (await request.json()) as { settings: { archivedTags: string[] } }
        archives.push(settings.archivedTags)
        return HttpResponse.json({ success: true, data: { user: { ...useAuthStore().user, settings } } })
      }),
    )
  }

  async function openTidy() {
    const wrapper = await mountPage()
    await wrapper.get('[data-testid="tag-tab-tidy"]').trigger('click')
    return wrapper
  }

  const archiveAll = (wrapper: Awaited<ReturnType<typeof openTidy>>) =>
    wrapper.findAll('[data-testid="tag-tidy"] button').filter((b) => b.text() === '全部归档')

  it('offers no archiving while the usage is unknown, since every tag would look unused', async () => {
    server.use(
      http.get('*/analytics/tag-usage', () => HttpResponse.json({ success: false }, { status: 500 })),
      ...baseHandlers([]),
    )
    const wrapper = await openTidy()
    expect(wrapper.get('[data-testid="tag-tidy"]').text()).toContain('很久没用')
    expect(archiveAll(wrapper)).toEqual([])
  })

  it.each([
    ['archives six after the user agrees', 'confirm', [library.slice(1)]],
    ['archives nothing when the user declines', 'cancel', []],
  ])('asks before archiving more than a few: %s', async (_name, answer, archived) => {
    const archives: string[][] = []
    server.use(...baseHandlers([]))
    serveProfile(archives)
    const wrapper = await openTidy()
    await archiveAll(wrapper)[0].trigger('click')
    await flushPromises()
    expect(choiceQueue[0].message).toContain('6 个超过 90 天没用的标签')
    answerChoice(choiceQueue[0].id, answer)
    await flushPromises()
    expect(archives).toEqual(archived)
  })

  it('archives a few without asking', async () => {
    useAuthStore().user!.settings!.customTags = ['工作', '阅读', '生活']
    const archives: string[][] = []
    server.use(...baseHandlers([]))
    serveProfile(archives)
    const wrapper = await openTidy()
    await archiveAll(wrapper)[0].trigger('click')
    await flushPromises()
    expect(choiceQueue).toEqual([])
    expect(archives).toEqual([['阅读', '生活']])
    expect(wrapper.get('[data-testid="tg-toast"]').text()).toContain('已归档 2 个标签')
  })
})
