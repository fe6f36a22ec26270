// Text written for the user: the summary of the day's records and the organised dictation. Each
// is shown first, and the user chooses to replace the text, add it at the end or drop it.
import { ref } from 'vue'
import { useI18n } from 'vue-i18n'
import { refusalText } from '@/core/api/failureText'
import { toast } from '@/core/toast'
import { diaryWritersApi } from '../../api'
import { localDateText } from '../../composables/useReviewDates'
import { summaryRecordsOf } from '../../dayRecords'
import { countWords, isBlankHtml, linesToParagraphs } from '../../reviewHtml'
import { speechRecognitionConstructor } from '../../speechRecognition'
import type { ReviewDocument } from './useReviewDocument'

export type PreviewChoice = 'replace' | 'append' | 'cancel'

/** The written text on show, waiting for the user's choice. */
export interface PreviewState {
  message: string
  html: string
  answer: (choice: PreviewChoice) => void
}

function failureMessage(failure: unknown): string | null {
  const data = (failure as { response?: { data?: { message?: string } } })?.response?.data
  if (data?.message) return refusalText(data) ?? data.message
  return failure instanceof Error && failure.message ? failure.message : null
}

export function useReviewWriters(doc: ReviewDocument, date: () => string) {
  const { t } = useI18n()
  const k = (key: string, values?: Record<string, unknown>) => t(`dailyReviewEditor.${key}`, values ?? {})
  const { editor, mode, editorHtml } = doc
  const aiRunning = ref(false)
  const voiceOpen = ref(false)
  const voiceOrganizing = ref(false)
  const preview = ref<PreviewState | null>(null)
  const voiceAvailable = speechRecognitionConstructor() !== null

  function askPreview(message: string, previewHtml: string): Promise<PreviewChoice> {
    return new Promise((resolve) => {
      preview.value = {
        message,
        html: previewHtml,
        answer: (choice) => {
          preview.value = null
          resolve(choice)
        },
      }
    })
  }

  function applyGenerated(generated: string, choice: 'replace' | 'append') {
    if (!editor.value) return
    if (mode.value === 'markdown') {
      doc.putMarkdown(generated, choice === 'replace')
      return
    }
    if (choice === 'replace' || isBlankHtml(editorHtml())) editor.value.commands.setContent(generated)
    else editor.value.chain().insertContentAt(editor.value.state.doc.content.size, generated).run()
    doc.onUpdate()
  }

  async function runAiSummary() {
    if (!editor.value || aiRunning.value) return
    aiRunning.value = true
    try {
      const records = await summaryRecordsOf(date())
      if (records.length === 0) {
        toast.warning(k('noRecords'))
        return
      }
      const body = await diaryWritersApi.dailySummary(date(), records, localDateText())
      if (!body.success || typeof body.data?.summary !== 'string') throw new Error(refusalText(body) || '')
      const generated = linesToParagraphs(body.data.summary)
      const message = isBlankHtml(editorHtml()) ? k('aiPreviewEmpty') : k('aiPreviewWithContent')
      const choice = await askPreview(message, generated)
      if (choice === 'cancel') return
      applyGenerated(generated, choice)
      toast.success(k('aiSuccess'))
    } catch (failure) {
      toast.error(failureMessage(failure) || k('aiFailed'))
    } finally {
      aiRunning.value = false
    }
  }

  function openVoice() {
    if (!voiceAvailable) {
      toast.info(k('browserTip'))
      return
    }
    voiceOpen.value = true
  }

  async function organiseVoice(text: string) {
    voiceOrganizing.value = true
    try {
      const body = await diaryWritersApi.organizeVoiceReview(text, date())
      if (!body.success || typeof body.data?.organizedContent !== 'string')
        throw new Error(refusalText(body) || '')
      const generated = linesToParagraphs(body.data.organizedContent)
      voiceOpen.value = false
      const message = isBlankHtml(editorHtml()) ? k('voicePreviewEmpty') : k('voicePreviewWithContent')
      const choice = await askPreview(message, generated)
      if (choice === 'cancel') return
      applyGenerated(generated, choice)
      toast.success(
        k('voiceSuccess', {
          input: text.replace(/\s/g, '').length,
          output: body.data.wordCount ?? countWords(text),
        }),
      )
    } catch (failure) {
      toast.error(failureMessage(failure) || k('voiceFailed'))
    } finally {
      voiceOrganizing.value = false
    }
  }

  return {
    aiRunning,
    voiceOpen,
    voiceOrganizing,
    voiceAvailable,
    preview,
    runAiSummary,
    openVoice,
    organiseVoice,
  }
}
