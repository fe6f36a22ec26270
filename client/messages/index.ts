import type { CatalogueFolder, MessageTree } from './types'

export type { CatalogueFolder, MessageTree } from './types'

/** The texts of the frame and sign-in ('first'), or of every other area ('areas'). */
export type CataloguePart = 'first' | 'areas'

type PartLoaders = Record<CataloguePart, () => Promise<{ default: MessageTree }>>

// Each part of each language is its own chunk, fetched when first needed.
const loaders: Record<CatalogueFolder, PartLoaders> = {
  'zh-CN': {
    first: () => import('virtual:catalogue/zh-CN/first'),
    areas: () => import('virtual:catalogue/zh-CN/areas'),
  },
  'zh-TW': {
    first: () => import('virtual:catalogue/zh-TW/first'),
    areas: () => import('virtual:catalogue/zh-TW/areas'),
  },
  en: {
    first: () => import('virtual:catalogue/en/first'),
    areas: () => import('virtual:catalogue/en/areas'),
  },
  ja: {
    first: () => import('virtual:catalogue/ja/first'),
    areas: () => import('virtual:catalogue/ja/areas'),
  },
  es: {
    first: () => import('virtual:catalogue/es/first'),
    areas: () => import('virtual:catalogue/es/areas'),
  },
  ko: {
    first: () => import('virtual:catalogue/ko/first'),
    areas: () => import('virtual:catalogue/ko/areas'),
  },
}

/** One part of one language's catalogue, its area files merged into one tree. */
export async function loadCataloguePart(folder: CatalogueFolder, part: CataloguePart): Promise<MessageTree> {
  return (await loaders[folder][part]()).default
}
