import { flushPromises, mount } from '@vue/test-utils'
import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import { i18n } from '@/core/i18n'
import { mergeCandidates, readCandidates } from './voiceCandidates'
import VoiceVocabularyPanel from './VoiceVocabularyPanel.vue'

const server = setupServer()
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => server.resetHandlers())
afterAll(() => server.close())

let pinia: ReturnType<typeof createPinia>
beforeEach(() => {
  localStorage.clear()
  pinia = createPinia()
  setActivePinia(pinia)
  const auth = useAuthStore()
  auth.user = { id: 7, email: 'a@example.com' }
  auth.token = 'tok'
})

describe('the vocabulary dialog', () => {
  it('refuses six misrecognitions and sends a seeded word with the revision and account it read', async () => {
    mergeCandidates('7', ['Anna', 'Velmoria'])
    const sent: unknown[] = []
    server.use(
      http.get('*/users/voice-vocabulary', () =>
        HttpResponse.json({ success: true, data: { revision: 4, entries: [] } }),
      ),
      http.post('*/users/voice-vocabulary', async ({ request }) => {
        sent.push(await request.json())
        return HttpResponse.json({
          success: true,
          data: { revision: 5, entries: [{ id: '1', term: 'Anna', aliases: ['安娜'], note: '' }] },
        })
      }),
    )
    const dialog = mount(VoiceVocabularyPanel, {
      props: { open: true, seed: 'Anna' },
      global: { plugins: [pinia, i18n] },
      attachTo: document.body,
    })
    await flushPromises()
    const inputs = () => document.querySelectorAll<HTMLInputElement>('[data-testid=voice-vocabulary] input')
    expect(inputs()[0].value).toBe('Anna')
    const aliases = inputs()[1]
    aliases.value = '一、二、三、四、五、六'
    aliases.dispatchEvent(new Event('input'))
    document.querySelector<HTMLFormElement>('[data-testid=voice-vocabulary] form')!.requestSubmit()
    await flushPromises()
    expect(document.body.textContent).toContain('最多填写5个常见误识别写法。')
    expect(sent).toEqual([])

    aliases.value = '安娜, '
    aliases.dispatchEvent(new Event('input'))
    document.querySelector<HTMLFormElement>('[data-testid=voice-vocabulary] form')!.requestSubmit()
    await flushPromises()
    expect(sent).toEqual([{ term: 'Anna', aliases: ['安娜'], note: '', revision: 4, accountId: '7' }])
    expect(document.body.textContent).toContain('已记住这个词，下次整理语音时会参考。')
    expect(dialog.emitted('saved')).toEqual([['Anna']])
    expect(readCandidates('7')).toEqual(['Velmoria'])
    dialog.unmount()
  })

  it('keeps what is typed when a newer record of the same account arrives', async () => {
    server.use(
      http.get('*/users/voice-vocabulary', () =>
        HttpResponse.json({ success: true, data: { revision: 1, entries: [] } }),
      ),
    )
    const dialog = mount(VoiceVocabularyPanel, {
      props: { open: true },
      global: { plugins: [pinia, i18n] },
      attachTo: document.body,
    })
    await flushPromises()
    const term = document.querySelector<HTMLInputElement>('[data-testid=voice-vocabulary] input')!
    term.value = '栗舟'
    term.dispatchEvent(new Event('input'))
    const auth = useAuthStore()
    auth.user = { ...auth.user!, nickname: 'renamed' }
    await flushPromises()
    expect(document.querySelector<HTMLInputElement>('[data-testid=voice-vocabulary] input')!.value).toBe(
      '栗舟',
    )
    dialog.unmount()
  })

  it.each([
    ['while the list is still being read', () => new Promise<Response>(() => {})],
    ['after the list could not be read', () => HttpResponse.json({ success: false }, { status: 500 })],
  ])('sends no word %s', async (_when, answer) => {
    const sent: unknown[] = []
    server.use(
      http.get('*/users/voice-vocabulary', answer),
      http.post('*/users/voice-vocabulary', async ({ request }) => {
        sent.push(await request.json())
        return HttpResponse.json({ success: true, data: { revision: 1, entries: [] } })
      }),
    )
    const dialog = mount(VoiceVocabularyPanel, {
      props: { open: true, seed: 'Anna' },
      global: { plugins: [pinia, i18n] },
      attachTo: document.body,
    })
    await flushPromises()
    const submit = document.querySelector<HTMLButtonElement>(
      '[data-testid=voice-vocabulary] button[type=submit]',
    )!
    expect(submit.disabled).toBe(true)
    document.querySelector<HTMLFormElement>('[data-testid=voice-vocabulary] form')!.requestSubmit()
    await flushPromises()
    expect(sent).toEqual([])
    dialog.unmount()
  })
})
