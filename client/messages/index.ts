import type { CatalogueFolder, MessageTree } from './types'

export type { CatalogueFolder, MessageTree } from './types'

/** Simplified Chinese is the default and the fallback, so it ships with the first load. */
export { default as fallbackCatalogue } from './zh-CN/index'

/** Every other language is its own chunk, fetched when first chosen. */
export const catalogueLoaders: Record<Exclude<CatalogueFolder, 'zh-CN'>, () => Promise<MessageTree>> = {
  'zh-TW': () => import('./zh-TW/index').then((module) => module.default),
  en: () => import('./en/index').then((module) => module.default),
  ja: () => import('./ja/index').then((module) => module.default),
  es: () => import('./es/index').then((module) => module.default),
  ko: () => import('./ko/index').then((module) => module.default),
}
