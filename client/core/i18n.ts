import { computed } from 'vue'
import { createI18n } from 'vue-i18n'
import { catalogueLoaders, fallbackCatalogue } from '@/messages'
import type { MessageTree } from '@/messages'
import { DEFAULT_LANGUAGE, LANGUAGE_STORAGE_KEY, documentLanguageOf, findLanguage } from './languages'

export { LANGUAGES, DEFAULT_LANGUAGE, LANGUAGE_STORAGE_KEY } from './languages'

export const i18n = createI18n<[MessageTree], string, false>({
  legacy: false,
  locale: DEFAULT_LANGUAGE,
  fallbackLocale: DEFAULT_LANGUAGE,
  messages: { [DEFAULT_LANGUAGE]: fallbackCatalogue },
  missingWarn: false,
  fallbackWarn: false,
  warnHtmlMessage: false,
})

/** Looks a text up in the current language, falling back to Simplified Chinese. */
export function t(key: string, values?: Record<string, unknown>): string {
  return values ? i18n.global.t(key, values) : i18n.global.t(key)
}

/** A text with a count: `a | b` forms choose by `count` (one, else many). */
export function tn(key: string, count: number, values: Record<string, unknown> = {}): string {
  return i18n.global.t(key, { count, ...values }, count)
}

export const currentLanguage = computed(() => i18n.global.locale.value)

/** The stored choice, read once at start; used unchecked (an unknown code shows the fallback texts). */
export function readStoredLanguage(): string {
  try {
    return localStorage.getItem(LANGUAGE_STORAGE_KEY) || DEFAULT_LANGUAGE
  } catch {
    return DEFAULT_LANGUAGE
  }
}

const loaded = new Set<string>([DEFAULT_LANGUAGE])
let switchSequence = 0

async function ensureCatalogue(code: string): Promise<void> {
  if (loaded.has(code)) return
  const folder = findLanguage(code)?.folder
  if (!folder || folder === 'zh-CN') return
  const messages = await catalogueLoaders[folder]()
  i18n.global.setLocaleMessage(code, messages)
  loaded.add(code)
}

/**
 * Makes a language current without a reload. `persist` stores the choice (language menus);
 * the landing footer's switch changes it for the visit only.
 */
export async function setLanguage(code: string, options: { persist?: boolean } = {}): Promise<void> {
  const sequence = ++switchSequence
  try {
    await ensureCatalogue(code)
  } catch (error) {
    console.error('[i18n] catalogue failed to load:', code, error)
  }
  // A later choice made while this catalogue was loading wins.
  if (sequence !== switchSequence) return
  i18n.global.locale.value = code
  document.documentElement.lang = documentLanguageOf(code)
  if (options.persist) {
    try {
      localStorage.setItem(LANGUAGE_STORAGE_KEY, code)
    } catch {
      // The choice still holds for this visit.
    }
  }
}
