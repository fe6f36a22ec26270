/**
 * The dictation recorder: the browser's speech recognition heard in sessions that reconnect on
 * their own, the transcript kept through `preserve` at every step, and the service's tidy-up of
 * what was said. Only the newest tidy-up may change the state; a failure keeps the words heard.
 */
import { computed, onScopeDispose, reactive } from 'vue'
import { isApiError } from '@/core/api/apiClient'
import { speechRecognitionConstructor, type RecognitionLike } from '../speechRecognition'

export type DictationState =
  'idle' | 'paused' | 'starting' | 'listening' | 'reconnecting' | 'stopping' | 'processing'

export type DictationCode =
  | 'voiceEmpty'
  | 'voiceUnsupported'
  | 'voiceDenied'
  | 'voiceInterrupted'
  | 'voiceFailed'
  | 'voiceClosed'
  | 'voiceRetryLater'
  | 'voiceAiFailed'

export interface DictationOptions {
  initialText: string
  preserve: (transcript: string) => void
  message: (code: DictationCode) => string
  organize: (text: string, signal: AbortSignal) => Promise<{ text: string; terms: string[] }>
  append: (text: string) => void
}

const RECONNECT_MS = 300
const STOP_GRACE_MS = 2500
const SILENT_ENDS = 5

type Started = RecognitionLike & { onstart?: (() => void) | null }

export function useDictation(options: DictationOptions) {
  const initial = options.initialText.trim()
  const state = reactive({
    state: (initial ? 'paused' : 'idle') as DictationState,
    transcript: initial,
    original: '',
    completed: false,
    candidateTerms: [] as string[],
    error: '',
  })
  const busy = computed(() => state.state !== 'idle')
  const blocksSave = computed(() =>
    ['starting', 'listening', 'reconnecting', 'stopping', 'processing'].includes(state.state),
  )

  let recognizer: Started | null = null
  let wanted = false
  let stopAsked = false
  let silentEnds = 0
  let reconnectTimer: ReturnType<typeof setTimeout> | null = null
  let stopTimer: ReturnType<typeof setTimeout> | null = null
  let tidyNumber = 0
  let tidyAbort: AbortController | null = null
  let discarded = false

  function clearTimers() {
    if (reconnectTimer) clearTimeout(reconnectTimer)
    if (stopTimer) clearTimeout(stopTimer)
    reconnectTimer = stopTimer = null
  }
  function dropRecognizer() {
    const r = recognizer
    recognizer = null
    if (!r) return
    r.onresult = r.onerror = r.onend = null
    r.onstart = null
    try {
      r.abort()
    } catch {
      // Already gone.
    }
  }

  function stopWith(code: DictationCode) {
    wanted = false
    clearTimers()
    dropRecognizer()
    options.preserve(state.transcript)
    state.state = state.transcript.trim() ? 'paused' : 'idle'
    state.error = options.message(code)
  }

  function session() {
    dropRecognizer()
    const Recognition = speechRecognitionConstructor()
    if (!Recognition) {
      stopWith('voiceUnsupported')
      return
    }
    const base = state.transcript.trim()
    let heard = ''
    const kept: string[] = []
    state.state = 'starting'
    const r = new Recognition() as Started
    recognizer = r
    r.lang = 'zh-CN'
    r.continuous = true
    r.interimResults = true
    r.onstart = () => {
      if (recognizer === r && wanted) state.state = 'listening'
    }
    r.onresult = (event) => {
      if (recognizer !== r) return
      for (let i = event.resultIndex; i < event.results.length; i += 1)
        kept[i] = event.results[i][0].transcript
      heard = kept
        .filter((part) => part !== undefined)
        .join(' ')
        .trim()
      state.transcript = [base, heard].filter(Boolean).join(' ')
      if (heard) silentEnds = 0
      if (state.state === 'starting' || state.state === 'reconnecting') state.state = 'listening'
      options.preserve(state.transcript)
    }
    r.onerror = (event) => {
      if (recognizer !== r) return
      if (stopAsked) return void tidy()
      if (!wanted || event.error === 'no-speech') return
      if (event.error === 'not-allowed' || event.error === 'service-not-allowed') stopWith('voiceDenied')
      else stopWith('voiceInterrupted')
    }
    r.onend = () => {
      if (recognizer !== r) return
      if (stopAsked) return void tidy()
      if (!wanted) return
      if (!heard && ++silentEnds >= SILENT_ENDS) {
        stopWith('voiceInterrupted')
        return
      }
      state.state = 'reconnecting'
      reconnectTimer = setTimeout(() => {
        reconnectTimer = null
        if (wanted) session()
      }, RECONNECT_MS)
    }
    try {
      r.start()
    } catch {
      stopWith('voiceFailed')
    }
  }

  function start() {
    if (state.state !== 'idle' && state.state !== 'paused') return
    state.error = ''
    state.completed = false
    silentEnds = 0
    wanted = true
    stopAsked = false
    session()
  }

  function stop() {
    if (state.state === 'idle' || state.state === 'stopping' || state.state === 'processing') return
    wanted = false
    if (reconnectTimer) clearTimeout(reconnectTimer)
    reconnectTimer = null
    state.state = 'stopping'
    if (!recognizer) return void tidy()
    stopAsked = true
    try {
      recognizer.stop()
    } catch {
      return void tidy()
    }
    stopTimer = setTimeout(() => {
      stopTimer = null
      if (state.state === 'stopping') void tidy()
    }, STOP_GRACE_MS)
  }

  async function tidy() {
    stopAsked = false
    clearTimers()
    dropRecognizer()
    const text = state.transcript.trim()
    if (!text) {
      state.state = 'idle'
      state.error = options.message('voiceEmpty')
      return
    }
    options.preserve(state.transcript)
    state.original = text
    state.completed = false
    state.state = 'processing'
    const mine = ++tidyNumber
    tidyAbort?.abort()
    const controller = new AbortController()
    tidyAbort = controller
    try {
      const reply = await options.organize(text, controller.signal)
      if (mine !== tidyNumber || discarded) return
      const tidied = reply.text.trim()
      if (!tidied) throw new Error('blank')
      options.append(tidied)
      state.candidateTerms = reply.terms.filter((term) => typeof term === 'string').slice(0, 5)
      state.completed = true
      state.transcript = ''
      options.preserve('')
      state.state = 'idle'
      state.error = ''
    } catch (failure) {
      if (mine !== tidyNumber || discarded) return
      const data = isApiError(failure)
        ? (failure.response?.data as { code?: unknown } | undefined)
        : undefined
      const code = typeof data?.code === 'string' ? data.code : ''
      state.state = 'paused'
      options.preserve(state.transcript)
      state.error = options.message(
        code === 'DICTATION_CLOSED'
          ? 'voiceClosed'
          : code === 'TOO_MANY_DICTATIONS' || code === 'DICTATION_BUSY'
            ? 'voiceRetryLater'
            : 'voiceAiFailed',
      )
    } finally {
      if (tidyAbort === controller) tidyAbort = null
    }
  }

  /** Stops everything; the transcript is kept through `preserve`. */
  function discard() {
    if (discarded) return
    discarded = true
    wanted = false
    tidyAbort?.abort()
    clearTimers()
    dropRecognizer()
    options.preserve(state.transcript)
  }
  onScopeDispose(discard)

  function forgetCompleted() {
    state.original = ''
    state.completed = false
  }

  return { state, busy, blocksSave, start, stop, discard, forgetCompleted }
}

export type DictationRecorder = ReturnType<typeof useDictation>
