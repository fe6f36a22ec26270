import { flushPromises, mount } from '@vue/test-utils'
import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import { i18n } from '@/core/i18n'
import ImprintSettings from './ImprintSettings.vue'

const server = setupServer()
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => {
  server.resetHandlers()
  vi.useRealTimers()
})
afterAll(() => server.close())

let pinia: ReturnType<typeof createPinia>
beforeEach(() => {
  // 23:50 in New York is already the next day in Shanghai: the stream read is the account's day.
  vi.useFakeTimers({ toFake: ['Date'] })
  vi.setSystemTime(new Date('2027-01-05T04:50:00Z'))
  pinia = createPinia()
  setActivePinia(pinia)
  const auth = useAuthStore()
  auth.user = { id: 7, email: 'a@example.com', settings: { timezone: 'America/New_York' } }
  auth.token = 'tok'
})

function stream(autoSettings: object) {
  return HttpResponse.json({
    success: true,
    data: { entries: [], diaryHtml: '', revision: 3, draft: null, autoStatus: null, autoSettings },
  })
}

describe('the nightly draft settings', () => {
  it('shows what the service holds, sends the whole setting on a change and keeps it after a refusal', async () => {
    const read: string[] = []
    const sent: unknown[] = []
    let refuse = false
    server.use(
      http.get('*/daily-reviews/:date/captures', ({ params }) => {
        read.push(String(params.date))
        return stream({ enabled: false, time: '23:30', timezone: 'America/New_York' })
      }),
      http.put('*/daily-reviews/imprint-auto-settings', async ({ request }) => {
        const body = (await request.json()) as Record<string, unknown>
        sent.push(body)
        if (refuse)
          return HttpResponse.json(
            { success: false, code: 'INTERNAL_ERROR', message: '服务出错了' },
            { status: 500 },
          )
        return HttpResponse.json({ success: true, data: body })
      }),
    )
    const panel = mount(ImprintSettings, { global: { plugins: [pinia, i18n] } })
    await flushPromises()
    expect(read).toEqual(['2027-01-04'])
    const toggle = panel.get<HTMLInputElement>('[data-testid=imprint-nightly-enabled]')
    const time = panel.get<HTMLInputElement>('[data-testid=imprint-nightly-time]')
    expect(toggle.element.checked).toBe(false)
    expect(time.element.disabled).toBe(true)

    await toggle.setValue(true)
    await flushPromises()
    expect(sent).toEqual([{ enabled: true, time: '23:30', timezone: 'America/New_York' }])
    expect(time.element.disabled).toBe(false)

    refuse = true
    await time.setValue('22:15')
    await flushPromises()
    expect(sent[1]).toEqual({ enabled: true, time: '22:15', timezone: 'America/New_York' })
    expect(panel.get('[role=alert]').text()).not.toBe('')
    expect(panel.vm.$el.querySelector('[data-testid=imprint-nightly-time]').value).toBe('23:30')
  })

  it('offers a retry when the settings cannot be read', async () => {
    let fail = true
    server.use(
      http.get('*/daily-reviews/:date/captures', () =>
        fail
          ? HttpResponse.json({ success: false }, { status: 500 })
          : stream({ enabled: true, time: '21:00', timezone: '' }),
      ),
    )
    const panel = mount(ImprintSettings, { global: { plugins: [pinia, i18n] } })
    await flushPromises()
    expect(panel.find('[data-testid=imprint-nightly-enabled]').exists()).toBe(false)
    fail = false
    await panel.get('[role=alert] button').trigger('click')
    await flushPromises()
    expect(panel.get<HTMLInputElement>('[data-testid=imprint-nightly-time]').element.value).toBe('21:00')
    expect(panel.text()).toContain('America/New_York')
  })
})
