// Dictation into the assistant's input, only where the browser has speech recognition and is
// Chrome (not Edge): zh-CN, continuous, interim results. The input shows what was there before,
// the final results and the current interim result; an end that the user did not ask for restarts.

import { onBeforeUnmount, ref } from 'vue'
import { t } from '@/core/i18n'
import { toast } from '@/core/toast'

interface RecognitionResult {
  isFinal: boolean
  0: { transcript: string }
}
interface RecognitionEvent {
  resultIndex: number
  results: ArrayLike<RecognitionResult>
}
interface Recognition {
  lang: string
  continuous: boolean
  interimResults: boolean
  maxAlternatives: number
  onresult: ((event: RecognitionEvent) => void) | null
  onerror: ((event: { error: string }) => void) | null
  onend: (() => void) | null
  start(): void
  stop(): void
}
type RecognitionConstructor = new () => Recognition

function recognitionConstructor(): RecognitionConstructor | null {
  const w = window as unknown as {
    SpeechRecognition?: RecognitionConstructor
    webkitSpeechRecognition?: RecognitionConstructor
  }
  return w.SpeechRecognition ?? w.webkitSpeechRecognition ?? null
}

export function voiceSupported(userAgent = navigator.userAgent): boolean {
  const agent = userAgent.toLowerCase()
  return !!recognitionConstructor() && agent.includes('chrome') && !agent.includes('edg/')
}

export function useVoiceInput(options: {
  read: () => string
  write: (text: string) => void
  resized: () => void
}) {
  const supported = voiceSupported()
  const listening = ref(false)
  let recognition: Recognition | null = null
  let before = ''
  let finals = ''
  let lastResize = 0

  function show(interim: string) {
    options.write(before + finals + interim)
    const now = Date.now()
    if (now - lastResize >= 120) {
      lastResize = now
      options.resized()
    }
  }

  function start() {
    const Ctor = recognitionConstructor()
    if (!supported || !Ctor || listening.value) return
    before = options.read()
    finals = ''
    recognition = new Ctor()
    recognition.lang = 'zh-CN'
    recognition.continuous = true
    recognition.interimResults = true
    recognition.maxAlternatives = 1
    recognition.onresult = (event) => {
      let interim = ''
      for (let i = event.resultIndex; i < event.results.length; i++) {
        const result = event.results[i]
        if (result.isFinal) finals += result[0].transcript
        else interim += result[0].transcript
      }
      show(interim)
    }
    recognition.onerror = (event) => {
      if (event.error === 'not-allowed') toast.error(t('assistant.voice.denied'))
      else if (event.error !== 'no-speech' && event.error !== 'aborted')
        toast.error(t('assistant.voice.failed'))
      stop()
    }
    recognition.onend = () => {
      if (listening.value && recognition) {
        try {
          recognition.start()
        } catch {
          stop()
        }
      }
    }
    listening.value = true
    try {
      recognition.start()
    } catch {
      stop()
    }
  }

  function stop() {
    listening.value = false
    const current = recognition
    recognition = null
    try {
      current?.stop()
    } catch {
      // Already stopped.
    }
  }

  const toggle = () => (listening.value ? stop() : start())
  onBeforeUnmount(stop)
  return { supported, listening, start, stop, toggle }
}
