// What the person is typing in the "随手记" composer: the text, its pictures and the dictated
// originals, kept in a local draft per account and day, the id a moment keeps across retried
// saves, and the dictation that writes into it with the vocabulary words it suggests.
import { computed, onBeforeUnmount, ref, watch } from 'vue'
import { useI18n } from 'vue-i18n'
import { voiceApi } from '../api'
import {
  draftKey,
  newCaptureId,
  readComposer,
  readStored,
  signatureOf,
  voicePendingKey,
  writeComposer,
  writeStored,
} from './composerDraft'
import { useDictation, type DictationCode } from './useDictation'
import { mergeCandidates, readCandidates } from './voiceCandidates'

const stateKey: Record<string, string> = {
  starting: 'voiceStarting',
  listening: 'voiceListening',
  reconnecting: 'voiceReconnecting',
  stopping: 'voiceStopping',
  processing: 'voiceProcessing',
  paused: 'voicePending',
}

/** The composer of one account's day; the panel holding it is re-created per user and date. */
export function useImprintComposer(accountId: string, date: string) {
  const { t } = useI18n()

  const key = draftKey(accountId, date)
  const stored = readComposer(key)
  const text = ref(stored.text ?? '')
  const rawTranscripts = ref<string[]>(stored.rawTranscripts ?? [])
  const images = ref<string[]>(stored.images ?? [])
  const captureId = ref(stored.id ?? newCaptureId())
  const attemptedSignature = ref(stored.attemptedSignature ?? '')
  const saved = ref(false)

  const signature = () =>
    signatureOf({ text: text.value, rawTranscripts: rawTranscripts.value, images: images.value })
  const writeDraft = () =>
    writeComposer(key, {
      text: text.value,
      rawTranscripts: rawTranscripts.value,
      images: images.value,
      id: captureId.value,
      attemptedSignature: attemptedSignature.value,
    })

  watch(
    [text, rawTranscripts, images],
    () => {
      // A moment changed after a save attempt is another moment: it gets its own id.
      if (attemptedSignature.value && signature() !== attemptedSignature.value) {
        captureId.value = newCaptureId()
        attemptedSignature.value = ''
      }
      saved.value = false
    },
    { deep: true },
  )
  watch([text, rawTranscripts, images, captureId, attemptedSignature], writeDraft, { deep: true })

  // Dictation; a browser without speech recognition says so when the button is pressed, and a
  // dictation kept from before can still be tidied up there.
  const pendingKey = voicePendingKey(accountId, date)
  const recorder = useDictation({
    initialText: readStored(pendingKey) ?? '',
    preserve: (transcript) => writeStored(pendingKey, transcript.trim() ? transcript : null),
    message: (code: DictationCode) => t(`diary.todayGuide.${code}`),
    organize: (spoken, signal) => voiceApi.organizeDictation(spoken, date, signal),
    append: (tidied) => {
      text.value = text.value.trim() ? `${text.value}\n${tidied}` : tidied
      if (recorder.state.original.trim())
        rawTranscripts.value = [...rawTranscripts.value, recorder.state.original]
    },
  })
  onBeforeUnmount(() => recorder.discard())

  const voiceLabel = computed(() => {
    const s = recorder.state.state
    if (s === 'processing') return t('diary.todayGuide.voiceProcessingShort')
    if (s === 'paused') return t('diary.todayGuide.voiceRetry')
    if (s !== 'idle') return t('diary.todayGuide.voiceStop')
    return t('diary.todayGuide.voiceStart')
  })
  const voiceStatus = computed(
    () =>
      recorder.state.error ||
      (stateKey[recorder.state.state] ? t(`diary.todayGuide.${stateKey[recorder.state.state]}`) : ''),
  )
  function pressVoice() {
    if (recorder.busy.value) recorder.stop()
    else recorder.start()
  }

  // Words dictation heard that the vocabulary may want, and the vocabulary dialog.
  const candidates = ref<string[]>(accountId ? readCandidates(accountId) : [])
  watch(
    () => recorder.state.candidateTerms,
    (terms) => {
      if (terms.length && accountId) candidates.value = mergeCandidates(accountId, terms)
    },
  )
  const vocabularyOpen = ref(false)
  const vocabularySeed = ref('')
  function openVocabulary(seed = '') {
    vocabularySeed.value = seed
    vocabularyOpen.value = true
  }
  function onVocabularySaved(word: string) {
    candidates.value = candidates.value.filter((entry) => entry !== word && entry !== vocabularySeed.value)
  }

  const hasMoment = computed(() => text.value.trim() !== '' || images.value.length > 0)

  /** The moment to store, noted as attempted so a retry of it keeps its id. */
  function capture(): Record<string, unknown> {
    attemptedSignature.value = signature()
    writeDraft()
    return {
      happened: text.value.trim(),
      insight: '',
      next: '',
      id: captureId.value,
      source: rawTranscripts.value.length ? 'voice' : 'text',
      ...(rawTranscripts.value.length ? { rawTranscript: rawTranscripts.value.join('\n') } : {}),
      ...(images.value.length ? { images: [...images.value] } : {}),
    }
  }

  /** After the page stored the moment: an empty composer with a fresh id. */
  function clearSavedDraft() {
    attemptedSignature.value = ''
    writeStored(key, null)
    text.value = ''
    rawTranscripts.value = []
    images.value = []
    captureId.value = newCaptureId()
    recorder.forgetCompleted()
    // Set after the watchers above have seen the emptied composer.
    queueMicrotask(() => (saved.value = true))
  }

  function addMaterial(activity: string) {
    text.value = text.value.trim() ? `${text.value}\n${activity}` : activity
  }

  return {
    text,
    rawTranscripts,
    images,
    saved,
    hasMoment,
    recorder,
    voiceLabel,
    voiceStatus,
    pressVoice,
    candidates,
    vocabularyOpen,
    vocabularySeed,
    openVocabulary,
    onVocabularySaved,
    capture,
    clearSavedDraft,
    addMaterial,
  }
}
