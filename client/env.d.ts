/// <reference types="vite/client" />

// Fixed at build time by vite.config.ts.
declare const __VELMORIA_SERVICE_HOST__: string
declare const __VELMORIA_PUBLIC_WEB_ORIGIN__: string
/** The public address given at build time; empty when none was. */
declare const __VELMORIA_CONFIGURED_PUBLIC_ORIGIN__: string
declare const __VELMORIA_VERSION__: string

declare module 'virtual:export-font' {
  /** Address of the Chinese font the PDF export embeds. */
  const address: string
  export default address
}

/** One part of a language's texts, built by vite.config.ts from the area files of the language. */
declare module 'virtual:catalogue/*' {
  import type { MessageTree } from '@/messages/types'
  const tree: MessageTree
  export default tree
}
