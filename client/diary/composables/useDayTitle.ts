/**
 * A day's title form (text, level, AI mark) over the `dayTheme` store: the
 * form takes the stored theme, suggests a title through the service on
 * request (one request per day at a time), saves the title, and gives an
 * untitled day its automatic title after its first save.
 */
import { reactive, ref } from 'vue'
import { t } from '@/core/i18n'
import { toast } from '@/core/toast'
import { useDayThemeStore } from '../dayThemeStore'
import type { DayThemeLevel } from '../types'

export const TITLE_MAX = 50

export interface TitleForm {
  text: string
  level: DayThemeLevel
  ai: boolean
}

const suggesting = reactive(new Set<string>())
/** Forms open on a day; an automatic title that arrives is put into them. */
const openForms = new Map<string, Set<TitleForm>>()

function suggestionOf(reply: { data?: { theme?: string; suggestion?: string } } | undefined): string {
  return (reply?.data?.theme || reply?.data?.suggestion || '').trim().slice(0, TITLE_MAX)
}

export function useDayTitles() {
  const themes = useDayThemeStore()

  function formOf(date: string): TitleForm {
    const info = themes.getThemeInfoByDate(date)
    return {
      text: info?.theme ?? '',
      level: (info?.level ?? 0) as DayThemeLevel,
      ai: Boolean(info?.is_ai_generated),
    }
  }

  function register(date: string, form: TitleForm): () => void {
    let set = openForms.get(date)
    if (!set) openForms.set(date, (set = new Set()))
    set.add(form)
    return () => set!.delete(form)
  }

  const isSuggesting = (date: string) => suggesting.has(date)

  /** "AI 标题": fills the form with a suggestion; nothing is stored. */
  async function suggest(date: string, form: TitleForm, content: string): Promise<void> {
    if (suggesting.has(date)) return
    suggesting.add(date)
    try {
      const title = suggestionOf(await themes.generateAITheme(date, content))
      if (!title) throw new Error('empty')
      form.text = title
      form.ai = true
      toast.success(t('diary.title.aiDone'))
    } catch {
      toast.error(t('diary.title.aiFailed'))
    } finally {
      suggesting.delete(date)
    }
  }

  /** Whether the day has no title: the field is empty and no theme is stored. */
  function isUntitled(date: string, form: TitleForm): boolean {
    return !form.text.trim() && !themes.getThemeByDate(date)
  }

  /** Stores the form: a text is set, an empty text removes a stored theme. */
  async function save(date: string, form: TitleForm): Promise<void> {
    const text = form.text.trim().slice(0, TITLE_MAX)
    if (text) await themes.setTheme(date, text, form.ai, form.level)
    else if (themes.getThemeByDate(date)) await themes.deleteTheme(date)
  }

  /** The automatic title after the first save of an untitled day; never holds up the save. */
  async function autoTitle(date: string, content: string): Promise<void> {
    try {
      if (!themes.getThemeInfoByDate(date)) await themes.fetchTheme(date).catch(() => null)
      if (themes.getThemeByDate(date)) return
      const title = suggestionOf(await themes.generateAITheme(date, content))
      if (!title) throw new Error('empty')
      const level = (themes.getThemeLevelByDate(date) ?? 0) as DayThemeLevel
      await themes.setTheme(date, title, true, level)
      for (const form of openForms.get(date) ?? []) {
        form.text = title
        form.ai = true
      }
      toast.success(t('diary.title.autoDone'))
    } catch {
      toast.warning(t('diary.title.autoFailed'))
    }
  }

  /** Typing replaces the text and clears the AI mark. */
  function type(form: TitleForm, text: string): void {
    form.text = text
    form.ai = false
  }
  function setLevel(form: TitleForm, level: DayThemeLevel): void {
    form.level = level
  }

  return { formOf, register, suggest, isSuggesting, isUntitled, save, autoTitle, type, setLevel }
}

/** A reactive title form for one open editor or day view. */
export function useTitleForm() {
  return ref<TitleForm>({ text: '', level: 0, ai: false })
}
