/**
 * The desktop adapter's pure rules: what a link or a new window means inside the desktop shell,
 * the file name a download is offered under, and how a written-out document is cleaned before a
 * document window shows it.
 */

export const ASSET_HOST = 'velmoria.localhost'
export const DEFAULT_DOWNLOAD_NAME = '栗舟导出'

const DOWNLOAD_PAGE = /^\/downloads?(\/|$)/
const EXTERNAL = /^(https?:|mailto:)/i
const IMAGE = /\.(png|jpe?g|webp|gif|svg)([?#]|$)/i

/** An embedded download page, moved to the public site; null for every other address. */
export function publicDownloadAddress(address: string, base: string, publicOrigin: string): string | null {
  let url: URL
  try {
    url = new URL(address, base)
  } catch {
    return null
  }
  if (url.hostname !== 'localhost' && url.hostname !== ASSET_HOST) return null
  if (!DOWNLOAD_PAGE.test(url.pathname)) return null
  return new URL(url.pathname + url.search + url.hash, publicOrigin).href
}

/** Characters no file system takes, and control characters, become "_"; at most 180 characters. */
export function downloadFileName(name: string | null | undefined): string {
  // eslint-disable-next-line no-control-regex
  const cleaned = Array.from((name || DEFAULT_DOWNLOAD_NAME).replace(/[<>:/\\|?*"\u0000-\u001f]/g, '_'))
    .slice(0, 180)
    .join('')
  return cleaned || DEFAULT_DOWNLOAD_NAME
}

/** The save dialog's one filter: the text after the last ".", or the whole name without one. */
export function saveFilter(fileName: string): { name: string; extensions: string[] } {
  const extension = fileName.slice(fileName.lastIndexOf('.') + 1)
  return { name: extension.toUpperCase(), extensions: [extension] }
}

export type LinkAction =
  | { kind: 'external'; address: string }
  | { kind: 'download'; address: string; fileName: string }
  | { kind: 'image'; address: string }
  | null

export interface AnchorFacts {
  href: string // the resolved address
  rawHref: string | null // the attribute as written
  target: string | null
  download: string | null // the attribute's value, null when absent
}

/** What a click on an anchor means in the desktop application; null: a browser's own click. */
export function decideAnchor(anchor: AnchorFacts, base: string, publicOrigin: string): LinkAction {
  if (!anchor.rawHref) return null
  const publicPage = publicDownloadAddress(anchor.href, base, publicOrigin)
  if (publicPage) return { kind: 'external', address: publicPage }
  if (anchor.download !== null)
    return { kind: 'download', address: anchor.href, fileName: downloadFileName(anchor.download) }
  // As written: a relative address is the application's own, never an outside page.
  if (anchor.target === '_blank' && EXTERNAL.test(anchor.rawHref))
    return { kind: 'external', address: anchor.href }
  if (anchor.target === '_blank' && IMAGE.test(anchor.rawHref)) return { kind: 'image', address: anchor.href }
  return null
}

/** What `window.open(address)` means: a document collector, the system browser, or the browser's own. */
export function decideWindowOpen(
  address: string | URL | undefined,
  base: string,
  publicOrigin: string,
): { kind: 'collector' } | { kind: 'external'; address: string } | { kind: 'browser' } {
  const text = address === undefined ? '' : String(address)
  if (text === '' || text === 'about:blank') return { kind: 'collector' }
  const publicPage = publicDownloadAddress(text, base, publicOrigin)
  if (publicPage) return { kind: 'external', address: publicPage }
  // As written: a relative address stays the application's own.
  return EXTERNAL.test(text.trim()) ? { kind: 'external', address: text.trim() } : { kind: 'browser' }
}

/** A minimal document showing one picture. */
export function imageDocument(dataAddress: string): string {
  const escaped = dataAddress.replace(/&/g, '&amp;').replace(/"/g, '&quot;')
  return `<!doctype html><html><head><meta charset="utf-8"></head><body style="margin:0"><img style="max-width:100%;height:auto" src="${escaped}"></body></html>`
}
