import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { toast } from '@/core/toast'
import { useDayTitles, type TitleForm } from './useDayTitle'

const server = setupServer()
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => {
  server.resetHandlers()
  vi.restoreAllMocks()
})
afterAll(() => server.close())

const DAY = '2026-05-03'

/** A service holding `stored` as the day's theme; answers `suggestion` to a title request. */
function service(stored: { theme: string; level: number | null } | null, suggestion: string) {
  const calls = { generate: 0, set: [] as unknown[] }
  server.use(
    http.get(`*/day-themes/${DAY}`, () =>
      HttpResponse.json({
        success: true,
        data: { date: DAY, theme: stored?.theme ?? '', is_ai_generated: false, level: stored?.level ?? null },
      }),
    ),
    http.post(`*/day-themes/${DAY}/generate-ai`, async () => {
      calls.generate += 1
      return HttpResponse.json({ success: true, data: { theme: suggestion, suggestion } })
    }),
    http.put(`*/day-themes/${DAY}`, async ({ request }) => {
      const body = await request.json()
      calls.set.push(body)
      return HttpResponse.json({ success: true, data: { date: DAY, ...(body as object) } })
    }),
  )
  return calls
}

beforeEach(() => {
  setActivePinia(createPinia())
  const auth = useAuthStore()
  auth.user = { id: 1, email: 'a@example.com' }
  auth.token = 'token'
  localStorage.setItem('auth_token', 'token')
})

describe('day titles', () => {
  it('an untitled day is given the suggested title with the AI mark, also in an open editor of that day', async () => {
    const calls = service({ theme: '', level: 2 }, '  整理书架  ')
    const success = vi.spyOn(toast, 'success')
    const titles = useDayTitles()
    const form = reactive<TitleForm>({ text: '', level: 2, ai: false })
    titles.register(DAY, form)
    await titles.autoTitle(DAY, '<p>整理书架，读完一本小说。</p>')
    expect(calls.set).toEqual([{ theme: '整理书架', is_ai_generated: true, level: 2 }])
    expect(form).toMatchObject({ text: '整理书架', ai: true })
    expect(success).toHaveBeenCalledWith('AI 已为这篇印记生成标题')
  })

  it('a day whose theme turns out to be stored keeps it and asks for no title', async () => {
    const calls = service({ theme: '团圆', level: null }, '别的')
    const titles = useDayTitles()
    await titles.autoTitle(DAY, '<p>x</p>')
    expect(calls.generate).toBe(0)
    expect(calls.set).toEqual([])
  })

  it('an empty suggestion stores nothing and warns that the title was not made', async () => {
    const calls = service(null, '   ')
    const warning = vi.spyOn(toast, 'warning')
    await useDayTitles().autoTitle(DAY, '')
    expect(calls.set).toEqual([])
    expect(warning).toHaveBeenCalledWith('印记已保存，但 AI 标题暂时没有生成')
  })

  it('asking again while a suggestion for the day runs does nothing', async () => {
    const calls = service(null, '一天')
    const titles = useDayTitles()
    const form = reactive<TitleForm>({ text: '旧', level: 0, ai: false })
    const first = titles.suggest(DAY, form, 'x')
    const second = titles.suggest(DAY, form, 'x')
    expect(titles.isSuggesting(DAY)).toBe(true)
    await Promise.all([first, second])
    expect(calls.generate).toBe(1)
    expect(form).toMatchObject({ text: '一天', ai: true })
    expect(calls.set).toEqual([])
  })

  it.each([
    [
      'a text is stored with its level and mark',
      { text: ' 春游 ', level: 3, ai: false },
      null,
      [{ theme: '春游', is_ai_generated: false, level: 3 }],
    ],
    ['an empty text with nothing stored stores nothing', { text: '', level: 2, ai: false }, null, []],
  ] as const)('saving a title: %s', async (_name, form, stored, expected) => {
    const calls = service(stored, '')
    await useDayTitles().save(DAY, { ...form })
    expect(calls.set).toEqual(expected)
  })
})
