import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import { i18n } from '@/core/i18n'
import { voicePendingKey } from './composerDraft'
import TodayImprintPanel from './TodayImprintPanel.vue'

const DATE = '2026-05-06'

let pinia: ReturnType<typeof createPinia>
beforeEach(() => {
  localStorage.clear()
  pinia = createPinia()
  setActivePinia(pinia)
  const auth = useAuthStore()
  auth.user = { id: 7, email: 'a@example.com' }
  auth.token = 'tok'
  const w = window as unknown as Record<string, unknown>
  delete w.SpeechRecognition
  delete w.webkitSpeechRecognition
})

function panel() {
  return mount(TodayImprintPanel, {
    props: {
      date: DATE,
      dateLabel: DATE,
      accountId: '7',
      isToday: true,
      maxDate: DATE,
      loading: false,
      loadError: false,
      contextError: false,
      ready: true,
      recordCount: 0,
      todoCount: 0,
      topActivities: [],
      memoryEchoes: [],
      captures: [],
      diaryHtml: '',
      captureSaving: '',
      diaryDraft: null,
      previousDiary: null,
      saving: false,
      composing: false,
      applyingDraft: false,
      restoringDiary: false,
      streamError: '',
      autoStatus: null,
      autoSettings: { enabled: false, time: '23:30', timezone: 'Asia/Shanghai' },
    },
    global: { plugins: [pinia, i18n] },
  })
}

describe('dictation in the today panel on a browser without speech recognition', () => {
  it.each([
    [
      'nothing kept',
      '',
      '语音记录',
      '当前浏览器无法使用语音识别，请换用支持语音识别的浏览器，或直接输入文字。',
    ],
    [
      'a dictation kept from before',
      '下午去了书店',
      '重新整理',
      '有一段语音等待 AI 整理，可以继续说或点击整理。',
    ],
  ])('with %s, the voice button is offered and says what it can do', async (_, kept, label, status) => {
    if (kept) localStorage.setItem(voicePendingKey('7', DATE), kept)
    const view = panel()
    const voice = view.get('[data-testid=imprint-voice]')
    expect(voice.text()).toBe(label)
    if (!kept) {
      await voice.trigger('click')
      await flushPromises()
    }
    expect(view.get('.voice-status').text()).toContain(status)
    expect(view.text()).toContain('词汇库')
  })
})
