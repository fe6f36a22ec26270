// Writing a day from the archive: opening the editor (kept in the address), saving with the
// day's title, leaving with or without the unsaved text, and the bar that leads back.
import { computed, nextTick, reactive, ref, shallowRef, watch, type Ref } from 'vue'
import { useI18n } from 'vue-i18n'
import { onBeforeRouteLeave, onBeforeRouteUpdate } from 'vue-router'
import { toast } from '@/core/toast'
import { isFullEntry } from '../../archive/archiveEntries'
import { useDiaryArchiveStore } from '../../archive/archiveStore'
import { useDayTitles, type TitleForm } from '../../composables/useDayTitle'
import { useDiaryLabels } from '../../composables/useDiaryLabels'
import { useDiaryNavigation } from '../../composables/useDiaryNavigation'
import type { ReviewSaveRequest } from '../../composables/useReviewSaving'
import type { DiaryAddress } from '../../diaryAddress'
import { useDailyReviewsStore } from '../../store'
import type { DailyReview, DayThemeLevel } from '../../types'

export interface EditorState {
  date: string
  review: DailyReview | null
  isNew: boolean
  returnTo: 'today' | null
  form: TitleForm
  initialTitle: string
  initialLevel: DayThemeLevel
  initialContent: string | null
}

/** What the editor piece offers the page: its current text and a save of it. */
export interface EditorHandle {
  getCurrentContent(): string
  requestSave(): Promise<unknown>
}

export function useArchiveEditor(options: {
  address: () => DiaryAddress
  selected: Ref<string | null>
  galleryReader: Ref<string | null>
  onEditing: (open: boolean) => void
}) {
  const { t } = useI18n()
  const archive = useDiaryArchiveStore()
  const reviews = useDailyReviewsStore()
  const titles = useDayTitles()
  const labels = useDiaryLabels()
  const nav = useDiaryNavigation()
  const { address, selected, galleryReader } = options

  const editor = shallowRef<EditorState | null>(null)
  const editorRef = ref<EditorHandle | null>(null)
  const saving = ref(false)
  let purposeful = false
  let lastSaved: DailyReview | null = null
  watch(editor, (e) => options.onEditing(Boolean(e)))

  async function openEditor(date: string, opts: { returnToday?: boolean } = {}) {
    const entry = archive.entryOf(date)
    let review: DailyReview | null = reviews.getReviewByDate(date)
    if (!review && entry && isFullEntry(entry)) review = { ...entry } as DailyReview
    if (!review || !review.content) review = await reviews.reloadReview(date).catch(() => null)
    const form = reactive(titles.formOf(date)) as TitleForm
    selected.value = date
    editor.value = {
      date,
      review,
      isNew: !review,
      returnTo: opts.returnToday ? 'today' : null,
      form,
      initialTitle: form.text,
      initialLevel: form.level,
      initialContent: null,
    }
    await nextTick()
    if (editor.value) editor.value.initialContent = editorRef.value?.getCurrentContent() ?? ''
  }

  function contentChanged(): boolean {
    const e = editor.value
    if (!e || !editorRef.value) return false
    return e.initialContent !== null && editorRef.value.getCurrentContent() !== e.initialContent
  }
  function titleChanged(): boolean {
    const e = editor.value
    return Boolean(e && (e.form.text !== e.initialTitle || e.form.level !== e.initialLevel))
  }

  async function saveAction(request: ReviewSaveRequest): Promise<DailyReview | null> {
    const saved = await reviews.saveReview(request.date, request.content, {
      baseRevision: request.baseRevision,
    })
    if (saved) {
      archive.merge(saved)
      lastSaved = saved
      if (editor.value?.date === request.date) editor.value.initialContent = request.content
    }
    return saved
  }

  async function closeEditor() {
    const e = editor.value
    purposeful = true
    try {
      if (address().step === 'edit') await nav.back()
      else if (e?.returnTo === 'today') await nav.tab('today', e.date)
      editor.value = null
    } finally {
      purposeful = false
    }
  }

  async function saveAndReturn() {
    const e = editor.value
    if (!e || !editorRef.value || saving.value) return
    saving.value = true
    const untitled = titles.isUntitled(e.date, e.form)
    lastSaved = null
    try {
      await editorRef.value.requestSave()
      if (!lastSaved) return
      const saved: DailyReview = lastSaved
      try {
        await titles.save(e.date, e.form)
      } catch {
        toast.error(t('diary.title.saveFailed'))
      }
      selected.value = e.date
      e.initialTitle = e.form.text
      e.initialLevel = e.form.level
      await closeEditor()
      toast.success(t('diary.saved'))
      if (untitled) void titles.autoTitle(e.date, saved.content)
    } finally {
      saving.value = false
    }
  }

  async function cancelEditor() {
    if (!editor.value || saving.value) return
    if (address().step === 'edit') {
      await nav.back()
      return
    }
    if ((titleChanged() || contentChanged()) && !window.confirm(t('diary.unsavedCancel'))) return
    purposeful = true
    await closeEditor()
  }

  function guard() {
    if (!editor.value || purposeful) return true
    if (saving.value) return false
    if ((contentChanged() || titleChanged()) && !window.confirm(t('diary.unsavedCancel'))) return false
    return true
  }
  onBeforeRouteLeave(guard)
  onBeforeRouteUpdate(guard)

  // ----- the bar that leads back -----

  const showNavBar = computed(
    () =>
      Boolean(editor.value) ||
      (!galleryReader.value && (address().surface !== null || address().origin !== null)) ||
      (Boolean(galleryReader.value) && address().surface === 'read'),
  )
  function stepLabel(step: string): string {
    return step === 'today'
      ? t('diary.nav.backToImprint')
      : step === 'read'
        ? t('diary.nav.backToReading')
        : t('diary.nav.backToArchive')
  }
  const backLabel = computed(() => {
    const e = editor.value
    if (address().step === 'edit') return stepLabel(nav.returnStep())
    if (e)
      return e.returnTo === 'today'
        ? t('diary.nav.backToImprint')
        : e.isNew
          ? t('diary.nav.backToArchive')
          : t('diary.nav.backToReading')
    return stepLabel(nav.returnStep())
  })
  const navDate = computed(() => editor.value?.date ?? address().date ?? address().origin)
  const longDateNav = computed(() => (navDate.value ? labels.longDateWithWeekday(navDate.value) : ''))
  function navBack() {
    if (editor.value) void cancelEditor()
    else void nav.back()
  }

  return {
    editor,
    editorRef,
    saving,
    openEditor,
    saveAction,
    saveAndReturn,
    showNavBar,
    backLabel,
    longDateNav,
    navBack,
  }
}
