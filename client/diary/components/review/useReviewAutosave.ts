// Storing the open review: the quiet autosave and its note, the explicit save (Ctrl+S), leaving
// with the unsaved text asked about, storing it before the host replaces the editor, and the
// choices when another window saved the day meanwhile.
import { computed, ref } from 'vue'
import { useI18n } from 'vue-i18n'
import { toast } from '@/core/toast'
import { useReviewSaving, type ReviewSaveRequest } from '../../composables/useReviewSaving'
import { absoluteImages, htmlForSaving, isBlankHtml } from '../../reviewHtml'
import type { DailyReview } from '../../types'
import type { ReviewDocument } from './useReviewDocument'

export type ReviewSaveAction = (request: ReviewSaveRequest) => Promise<DailyReview | null>

export interface ReviewAutosaveOptions {
  date: () => string
  /** Saves through the host; without it there is no autosave and saving tells the host. */
  saveAction: () => ReviewSaveAction | null
  loadLatest: () => ((date: string) => Promise<DailyReview | null>) | null
  saveOnUnload: () => ((request: ReviewSaveRequest) => Promise<DailyReview | null> | false) | null
  /** Hands the text to the host, when there is no save action. */
  handOver: (payload: { date: string; content: string }) => void
  /** Closes the editor. */
  leave: () => void
}

export function useReviewAutosave(doc: ReviewDocument, options: ReviewAutosaveOptions) {
  const { t } = useI18n()
  const k = (key: string, values?: Record<string, unknown>) => t(`dailyReviewEditor.${key}`, values ?? {})
  const { editor, mode, editorHtml } = doc
  const savingNow = ref(false)

  const saving = useReviewSaving({
    date: options.date,
    currentHtml: () => {
      const current = editorHtml()
      return isBlankHtml(current) ? null : current
    },
    prepare: htmlForSaving,
    save: (request) => options.saveAction()?.(request) ?? Promise.resolve(null),
    loadLatest: (date) => options.loadLatest()?.(date) ?? Promise.resolve(null),
    saveOnUnload: (request) => {
      const unload = options.saveOnUnload()
      return options.saveAction() && unload ? unload(request) : false
    },
  })

  const autosaveNote = computed(() => {
    switch (saving.state.value) {
      case 'saving':
        return k('autosaving')
      case 'saved': {
        const at = saving.savedAt.value
        const time = at
          ? `${String(at.getHours()).padStart(2, '0')}:${String(at.getMinutes()).padStart(2, '0')}`
          : ''
        return k('autosaved', { time })
      }
      case 'failed':
        return k('autosaveFailed')
      default:
        return ''
    }
  })

  /** A change the user made: autosaved when the host saves for the editor. */
  function changed() {
    if (options.saveAction()) saving.changed()
  }

  async function save() {
    if (!editor.value || savingNow.value) return
    if (isBlankHtml(editorHtml())) {
      toast.error(k('emptyContent'))
      return
    }
    savingNow.value = true
    try {
      if (options.saveAction()) {
        if (await saving.saveNow(false)) options.leave()
        else if (saving.state.value !== 'conflict') toast.error(k('saveFailed'))
      } else {
        options.handOver({ date: options.date(), content: htmlForSaving(editorHtml()) })
        options.leave()
      }
    } catch {
      toast.error(k('saveFailed'))
    } finally {
      savingNow.value = false
    }
  }

  /** Leaves the editor, after asking when text would be lost; false when the user stays. */
  function mayCancel(): boolean {
    return !(editor.value && saving.isDirty() && !window.confirm(k('unsavedCancel')))
  }

  /** Stores unsaved text before the host leaves the editor; true when nothing is left unsaved. */
  function flushPending(): Promise<boolean> {
    return editor.value && options.saveAction() ? saving.flush() : Promise.resolve(true)
  }

  function takeTheirs() {
    if (!window.confirm(k('takeTheirsConfirm'))) return
    if (mode.value === 'markdown') doc.switchMode('richtext')
    const theirs = saving.takeTheirs()
    editor.value?.commands.setContent(absoluteImages(theirs), { emitUpdate: false })
    doc.refresh()
    saving.markClean(doc.html.value)
    // The pressed button goes away with the conflict bar: the editor takes the focus back, so
    // typing and Ctrl+S go on where they were.
    editor.value?.commands.focus('end')
  }

  async function keepBoth() {
    if (mode.value === 'markdown') doc.switchMode('richtext')
    const theirs = saving.theirs.value?.content ?? ''
    editor.value?.commands.setContent(absoluteImages(theirs) + '<hr>' + editorHtml(), { emitUpdate: false })
    doc.html.value = editorHtml()
    await saving.keepMine()
  }

  return {
    saving,
    savingNow,
    autosaveNote,
    changed,
    save,
    mayCancel,
    flushPending,
    keepMine: () => saving.keepMine(),
    keepBoth,
    takeTheirs,
  }
}
