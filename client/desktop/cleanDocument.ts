/**
 * Cleans a document before it opens in a document window: the whole document is kept with its
 * style elements; scripts, frames, plugins, base addresses, event handlers and script addresses
 * are removed. The shell shows what it is given, so this is the only check.
 */
import DOMPurify from 'dompurify'

let purifier: ReturnType<typeof DOMPurify> | null = null

export function cleanDocumentHtml(html: string, win: Window & typeof globalThis = window): string {
  purifier ??= DOMPurify(win)
  const cleaned = purifier.sanitize(html, {
    WHOLE_DOCUMENT: true,
    ADD_TAGS: ['style'],
    FORBID_TAGS: ['script', 'iframe', 'object', 'embed', 'base'],
    FORBID_ATTR: ['srcdoc'],
  })
  return `<!doctype html>\n${cleaned}`
}
