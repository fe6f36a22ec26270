import { effectScope } from 'vue'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from '@/core/api/apiClient'
import { useDictation, type DictationOptions } from './useDictation'

// A recogniser the test drives by hand: every session is one instance.
class FakeRecognition {
  static sessions: FakeRecognition[] = []
  lang = ''
  continuous = false
  interimResults = false
  onstart: (() => void) | null = null
  onresult: ((e: { resultIndex: number; results: unknown[] }) => void) | null = null
  onerror: ((e: { error: string }) => void) | null = null
  onend: (() => void) | null = null
  stopped = false
  constructor() {
    FakeRecognition.sessions.push(this)
  }
  start() {}
  stop() {
    this.stopped = true
  }
  abort() {}
  hear(text: string) {
    this.onresult?.({ resultIndex: 0, results: [Object.assign([{ transcript: text }], { isFinal: true })] })
  }
}
const last = () => FakeRecognition.sessions[FakeRecognition.sessions.length - 1]

function recorder(overrides: Partial<DictationOptions> = {}) {
  const kept: string[] = []
  const appended: string[] = []
  const options: DictationOptions = {
    initialText: '',
    preserve: (text) => kept.push(text),
    message: (code) => code,
    organize: vi.fn(async (text: string) => ({
      text: ` ${text}。 `,
      terms: ['Anna', 3 as unknown as string],
    })),
    append: (text) => appended.push(text),
    ...overrides,
  }
  const scope = effectScope()
  const r = scope.run(() => useDictation(options))!
  return { r, kept, appended, options, scope }
}

beforeEach(() => {
  vi.useFakeTimers()
  FakeRecognition.sessions = []
  ;(window as unknown as Record<string, unknown>).SpeechRecognition = FakeRecognition
})
afterEach(() => {
  vi.useRealTimers()
  delete (window as unknown as Record<string, unknown>).SpeechRecognition
})

describe('the dictation recorder', () => {
  it('ends with voiceInterrupted after five silent sessions in a row, and a heard word resets the count', async () => {
    const { r } = recorder()
    r.start()
    const silentEnd = async () => {
      last().onend?.()
      await vi.advanceTimersByTimeAsync(300)
    }
    for (let i = 0; i < 4; i += 1) await silentEnd()
    last().hear('你好')
    last().onend?.()
    await vi.advanceTimersByTimeAsync(300)
    for (let i = 0; i < 4; i += 1) await silentEnd()
    expect(r.state.state).toBe('starting')
    await silentEnd()
    expect(r.state.state).toBe('paused')
    expect(r.state.error).toBe('voiceInterrupted')
    expect(r.state.transcript).toBe('你好')
  })

  it('tidies up 2.5 s after stop when the recogniser never reports its end, and takes the service words', async () => {
    const { r, appended, options, kept } = recorder()
    r.start()
    last().onstart?.()
    last().hear('今天 下雨')
    r.stop()
    expect(r.state.state).toBe('stopping')
    await vi.advanceTimersByTimeAsync(2499)
    expect(options.organize).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    expect(options.organize).toHaveBeenCalledWith('今天 下雨', expect.any(AbortSignal))
    expect(appended).toEqual(['今天 下雨。'])
    expect(r.state).toMatchObject({
      state: 'idle',
      completed: true,
      transcript: '',
      candidateTerms: ['Anna'],
    })
    expect(kept[kept.length - 1]).toBe('')
  })

  it.each([
    ['DICTATION_BUSY', 'voiceRetryLater'],
    ['TOO_MANY_DICTATIONS', 'voiceRetryLater'],
    ['DICTATION_CLOSED', 'voiceClosed'],
    ['SOMETHING_ELSE', 'voiceAiFailed'],
  ])('a refusal %s keeps the words in paused with %s', async (code, message) => {
    const organize = vi.fn(async () => {
      throw new ApiError('refused', { response: { status: 429, data: { code } } })
    })
    const { r } = recorder({ initialText: '留下来的话', organize })
    expect(r.state.state).toBe('paused')
    r.stop()
    await vi.runAllTimersAsync()
    expect(r.state).toMatchObject({ state: 'paused', transcript: '留下来的话', error: message })
  })

  it('a denied microphone stops at once, and without a recogniser dictation is unsupported', () => {
    const { r } = recorder()
    r.start()
    last().onerror?.({ error: 'not-allowed' })
    expect(r.state).toMatchObject({ state: 'idle', error: 'voiceDenied' })
    delete (window as unknown as Record<string, unknown>).SpeechRecognition
    r.start()
    expect(r.state.error).toBe('voiceUnsupported')
  })

  it('a reply that arrives after the recorder was discarded changes nothing', async () => {
    let answer: (value: { text: string; terms: string[] }) => void = () => {}
    const organize = vi.fn(
      () => new Promise<{ text: string; terms: string[] }>((resolve) => (answer = resolve)),
    )
    const { r, appended, scope } = recorder({ initialText: '一句话', organize })
    r.stop()
    expect(r.state.state).toBe('processing')
    scope.stop()
    answer({ text: '整理好的', terms: [] })
    await vi.runAllTimersAsync()
    expect(appended).toEqual([])
  })
})
