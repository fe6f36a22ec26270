/**
 * A link inside a review opens outside the application (a new window in a browser, the system
 * browser in the desktop app, whose adapter routes `window.open` there); it never replaces the
 * page the user is writing in.
 */
const OUTSIDE = /^(https?:|mailto:)/i

/** Click handler for an element holding review HTML. */
export function openLinksOutside(event: MouseEvent): void {
  if (event.defaultPrevented || event.button !== 0) return
  const anchor = (event.target as Element | null)?.closest?.('a[href]')
  if (!(anchor instanceof HTMLAnchorElement)) return
  const href = anchor.getAttribute('href') ?? ''
  event.preventDefault()
  if (!OUTSIDE.test(href.trim())) return
  window.open(anchor.href, '_blank', 'noopener,noreferrer')
}
