import { isLocalEnvironment } from './apiEnvironment'
import { SERVICE_ORIGIN, localServiceBase, pageServiceOrigin } from './serviceHost'

// An origin on a numeric host or on localhost with a port: a development or loopback address
// that the service stored and that no other machine can reach.
const LOOPBACK_ORIGIN = /https?:\/\/(?:\d+(?:\.\d+)+|localhost):\d+/gi

/**
 * Turns a stored file reference (avatar, uploaded image) into an address the page can load.
 * With the local service, uploads live on it, so they resolve against its origin; on a page the
 * service served, that is the page's own origin.
 */
export function getFullUrl(reference: string | null | undefined): string {
  if (!reference) return ''
  const own = pageServiceOrigin()
  const local = own !== null || isLocalEnvironment()
  const origin = own ?? (local ? localServiceBase() : SERVICE_ORIGIN)
  if (/^https?:\/\//i.test(reference)) {
    const rewritten = reference.replace(LOOPBACK_ORIGIN, origin)
    if (local && rewritten.startsWith(origin)) return rewritten
    return rewritten.replace('http://', 'https://')
  }
  if (reference.startsWith('/uploads/') || reference.startsWith('/avatars/')) return origin + reference
  return reference
}
