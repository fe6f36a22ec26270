/** One area's texts: namespaces whose leaves are texts, keyed by dotted paths. */
export interface MessageTree {
  [key: string]: string | MessageTree
}

/** A language's folder under client/messages/. */
export type CatalogueFolder = 'zh-CN' | 'zh-TW' | 'en' | 'ja' | 'es' | 'ko'
