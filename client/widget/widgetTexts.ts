/**
 * The widget's texts: only the widget's own area of the message catalogue, in the language the
 * main window stored, with Simplified Chinese as the fallback. A dozen lines instead of the full
 * message-catalogue library keep the widget's bundle small.
 */
import { shallowRef } from 'vue'
import { DEFAULT_LANGUAGE, LANGUAGE_STORAGE_KEY, documentLanguageOf, findLanguage } from '@/core/languages'
import type { MessageTree } from '@/messages/types'
import fallback from '@/messages/zh-CN/widget'

const loaders = import.meta.glob<MessageTree>(['../messages/*/widget.ts', '!../messages/zh-CN/widget.ts'], {
  import: 'default',
})

type WidgetMessages = Record<string, string>

const fallbackTexts = fallback.widget as WidgetMessages
const current = shallowRef<{ language: string; texts: WidgetMessages }>({
  language: DEFAULT_LANGUAGE,
  texts: fallbackTexts,
})

export function widgetLanguage(): string {
  return current.value.language
}

/** The text of `key` with its {named} placeholders filled in. */
export function wt(key: string, values: Record<string, string | number> = {}): string {
  const text = current.value.texts[key] ?? fallbackTexts[key] ?? key
  return text.replace(/\{\s*(\w+)\s*\}/g, (whole, name: string) =>
    name in values ? String(values[name]) : whole,
  )
}

function storedLanguage(): string {
  try {
    return localStorage.getItem(LANGUAGE_STORAGE_KEY) || DEFAULT_LANGUAGE
  } catch {
    return DEFAULT_LANGUAGE
  }
}

let loadSequence = 0

/** Follows the language stored by the main window; unknown codes keep the fallback. */
export async function useStoredLanguage(): Promise<void> {
  const code = storedLanguage()
  const folder = findLanguage(code)?.folder ?? 'zh-CN'
  const sequence = ++loadSequence
  let texts = fallbackTexts
  if (folder !== 'zh-CN') {
    try {
      const tree = await loaders[`../messages/${folder}/widget.ts`]?.()
      texts = (tree?.widget as WidgetMessages | undefined) ?? fallbackTexts
    } catch (failure) {
      console.error('[widget] texts failed to load:', code, failure)
    }
  }
  if (sequence !== loadSequence) return
  current.value = { language: folder === 'zh-CN' ? DEFAULT_LANGUAGE : code, texts }
  document.documentElement.lang = documentLanguageOf(current.value.language)
}
