import { isLocalEnvironment } from '@/core/api/apiEnvironment'
import { LOCAL_SERVICE_ORIGIN, PUBLIC_WEB_ORIGIN, pageServiceOrigin } from '@/core/api/serviceHost'
import { publicFetch } from '@/desktop/publicFetch'

/** The web origin the release catalogue is read from: the local service, or the public site. */
export function downloadOrigin(): string {
  return pageServiceOrigin() ?? (isLocalEnvironment() ? LOCAL_SERVICE_ORIGIN : PUBLIC_WEB_ORIGIN)
}

/**
 * The fetch for the catalogue: the public site's https files go through the shell's HTTP facility
 * inside the desktop app (outside the page's cross-origin rules); the local service answers the
 * page's own fetch.
 */
export function catalogueFetch(origin: string): typeof fetch {
  return origin.startsWith('https://') ? publicFetch() : (...args) => window.fetch(...args)
}
