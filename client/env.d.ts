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
