import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { toast } from '@/core/toast'
import { useVoiceInput, voiceSupported } from './useVoiceInput'

class FakeRecognition {
  static last: FakeRecognition | null = null
  lang = ''
  continuous = false
  interimResults = false
  maxAlternatives = 0
  starts = 0
  onresult: ((event: unknown) => void) | null = null
  onerror: ((event: { error: string }) => void) | null = null
  onend: (() => void) | null = null
  constructor() {
    FakeRecognition.last = this
  }
  start() {
    this.starts++
  }
  stop() {}
  say(results: [string, boolean][], from = 0) {
    const list = results.map(([transcript, isFinal]) => ({ isFinal, 0: { transcript } }))
    this.onresult?.({ resultIndex: from, results: list })
  }
}

const CHROME =
  'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36'

function setup(initial: string) {
  let text = initial
  let voice!: ReturnType<typeof useVoiceInput>
  const wrapper = mount(
    defineComponent({
      setup() {
        voice = useVoiceInput({
          read: () => text,
          write: (value) => (text = value),
          resized: () => undefined,
        })
        return () => h('div')
      },
    }),
  )
  return { voice, text: () => text, wrapper }
}

beforeEach(() => {
  vi.stubGlobal('webkitSpeechRecognition', FakeRecognition)
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(CHROME)
})
afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

describe('voice input', () => {
  it.each([
    [CHROME, true],
    [`${CHROME} Edg/120.0`, false],
    ['Mozilla/5.0 Firefox/120.0', false],
  ])('is offered for %s: %s', (agent, offered) => {
    expect(voiceSupported(agent)).toBe(offered)
  })

  it('shows the earlier text, the final results and the current interim one, and restarts when it ends by itself', () => {
    const { voice, text } = setup('先写')
    voice.start()
    const rec = FakeRecognition.last!
    expect([rec.lang, rec.continuous, rec.interimResults, rec.maxAlternatives]).toEqual([
      'zh-CN',
      true,
      true,
      1,
    ])
    rec.say([['上午开会', false]])
    expect(text()).toBe('先写上午开会')
    rec.say([
      ['上午开会了', true],
      ['下午', false],
    ])
    expect(text()).toBe('先写上午开会了下午')
    rec.onend?.()
    expect(rec.starts).toBe(2)
    voice.stop()
    rec.onend?.()
    expect(rec.starts).toBe(2)
  })

  it.each([
    ['not-allowed', '麦克风权限被拒绝，请在浏览器设置中允许麦克风访问'],
    ['network', '语音识别出错，请重试'],
    ['no-speech', null],
  ])('stops on the error %s with its message', (error, message) => {
    const shown = vi.spyOn(toast, 'error').mockImplementation(() => undefined as never)
    const { voice } = setup('')
    voice.start()
    FakeRecognition.last!.onerror?.({ error })
    expect(voice.listening.value).toBe(false)
    if (message) expect(shown).toHaveBeenCalledWith(message)
    else expect(shown).not.toHaveBeenCalled()
  })
})
