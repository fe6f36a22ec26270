import { computed } from 'vue'
import { createI18n } from 'vue-i18n'
import { loadCataloguePart } from '@/messages'
import type { CatalogueFolder, CataloguePart, MessageTree } from '@/messages'
import { DEFAULT_LANGUAGE, LANGUAGE_STORAGE_KEY, documentLanguageOf, findLanguage } from './languages'

export { LANGUAGES, DEFAULT_LANGUAGE, LANGUAGE_STORAGE_KEY } from './languages'

// No texts until a language is set: only the chosen language's catalogue is fetched, the texts of
// the frame and sign-in first and every other area's when a page needs them.
export const i18n = createI18n<[MessageTree], string, false>({
  legacy: false,
  locale: DEFAULT_LANGUAGE,
  fallbackLocale: DEFAULT_LANGUAGE,
  messages: { [DEFAULT_LANGUAGE]: {} },
  missingWarn: false,
  fallbackWarn: false,
  warnHtmlMessage: false,
  // A text asked for before its area's part came fetches that part; the view redraws with it.
  missing: (locale) => {
    if (locale === textLanguageOf(i18n.global.locale.value).locale) void loadAreaTexts()
  },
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

// The parts already merged into each language, and those on their way.
const parts = new Map<string, Map<CataloguePart, Promise<void>>>()
// Once a page needed every area's texts, each language switched to brings them too.
let areaTextsWanted = false
let switchSequence = 0

/** Where a code's texts are kept and read from: an unknown code shows the fallback texts. */
function textLanguageOf(code: string): { locale: string; folder: CatalogueFolder } {
  const folder = findLanguage(code)?.folder ?? 'zh-CN'
  return { locale: folder === 'zh-CN' ? DEFAULT_LANGUAGE : code, folder }
}

function ensurePart(code: string, part: CataloguePart): Promise<void> {
  const { locale, folder } = textLanguageOf(code)
  let loading = parts.get(locale)
  if (!loading) parts.set(locale, (loading = new Map()))
  let pending = loading.get(part)
  if (!pending) {
    pending = loadCataloguePart(folder, part).then(
      (messages) => i18n.global.mergeLocaleMessage(locale, messages),
      (error: unknown) => {
        // A later call tries again.
        loading.delete(part)
        throw error
      },
    )
    loading.set(part, pending)
  }
  return pending
}

async function ensureTexts(code: string): Promise<void> {
  await Promise.all([ensurePart(code, 'first'), areaTextsWanted ? ensurePart(code, 'areas') : undefined])
}

/**
 * The texts of every area in the current language (and in any language chosen later). Pages
 * beyond sign-in wait for it before they show; it never fails, a missing text shows its key.
 */
export async function loadAreaTexts(): Promise<void> {
  areaTextsWanted = true
  try {
    await ensureTexts(i18n.global.locale.value)
  } catch (error) {
    console.error('[i18n] catalogue failed to load:', i18n.global.locale.value, error)
  }
}

/**
 * Makes a language current without a reload. `persist` stores the choice (language menus);
 * the landing footer's switch changes it for the visit only. `allAreas` fetches every area's
 * texts at once, for a start on a page beyond sign-in.
 */
export async function setLanguage(
  code: string,
  options: { persist?: boolean; allAreas?: boolean } = {},
): Promise<void> {
  const sequence = ++switchSequence
  if (options.allAreas) areaTextsWanted = true
  try {
    await ensureTexts(code)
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
