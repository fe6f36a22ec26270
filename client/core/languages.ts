import type { CatalogueFolder } from '@/messages/types'

export interface LanguageOption {
  code: string
  /** Name shown in language menus. */
  name: string
  /** Short mark used by the settings page. */
  short: string
  flag: string
  folder: CatalogueFolder
}

/** In menu order. `zh` is both the default and the fallback. */
export const LANGUAGES: readonly LanguageOption[] = [
  { code: 'zh', name: '简体中文', short: '中', flag: '🇨🇳', folder: 'zh-CN' },
  { code: 'zh-TW', name: '繁體中文', short: '繁', flag: '🇹🇼', folder: 'zh-TW' },
  { code: 'en', name: 'English', short: 'EN', flag: '🇺🇸', folder: 'en' },
  { code: 'ja', name: '日本語', short: '日', flag: '🇯🇵', folder: 'ja' },
  { code: 'es', name: 'Español', short: 'ES', flag: '🇪🇸', folder: 'es' },
  { code: 'ko', name: '한국어', short: '한', flag: '🇰🇷', folder: 'ko' },
]

export const DEFAULT_LANGUAGE = 'zh'
export const LANGUAGE_STORAGE_KEY = 'qz-lang'

export function findLanguage(code: string): LanguageOption | undefined {
  return LANGUAGES.find((language) => language.code === code)
}

/** The page's language attribute: `zh` is written as "zh-CN". */
export function documentLanguageOf(code: string): string {
  return code === DEFAULT_LANGUAGE ? 'zh-CN' : code
}
