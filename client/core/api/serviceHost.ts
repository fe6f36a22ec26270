/** Host of the hosted service, fixed when the client is built. */
export const SERVICE_HOST: string = __VELMORIA_SERVICE_HOST__
export const SERVICE_ORIGIN = `https://${SERVICE_HOST}`
/** Public web address used in canonical links and the download pages. */
export const PUBLIC_WEB_ORIGIN: string = __VELMORIA_PUBLIC_WEB_ORIGIN__
/**
 * The local service always answers on the loopback address, never `localhost`: inside the
 * desktop shell every plain-http host except the loopback addresses goes through the asset proxy.
 */
export const LOCAL_SERVICE_ORIGIN = 'http://127.0.0.1:3000'

/**
 * What the desktop shell tells its pages at document start about the local service: the origin of
 * a service it verified (started itself, or proved with the data folder's key), or null and why
 * there is none. Absent outside the desktop app.
 */
export interface DesktopLocalService {
  readonly origin: string | null
  readonly problem: '' | 'port-taken' | 'failed' | 'not-started'
  readonly detail: string
}

export function desktopLocalService(): DesktopLocalService | null {
  if (typeof window === 'undefined') return null
  const described = (window as { __VELMORIA_LOCAL_SERVICE__?: DesktopLocalService })
    .__VELMORIA_LOCAL_SERVICE__
  return described && typeof described === 'object' ? described : null
}

/**
 * In the desktop app without a verified local service, what would have gone to one goes to this
 * path of the page's own origin, which the shell answers with 503: a listener on the port that
 * could not prove itself never sees a request, a password or a token.
 */
export const NO_LOCAL_SERVICE_PATH = '/no-local-service'

/** Where the local service's `/api` and `/uploads` are reached from this page. */
export function localServiceBase(): string {
  const desktop = desktopLocalService()
  if (!desktop) return LOCAL_SERVICE_ORIGIN
  return desktop.origin ?? `${location.origin}${NO_LOCAL_SERVICE_PATH}`
}

/**
 * The origin of the Velmoria service that served this page, or null. A service that serves the
 * web client itself marks the entry page (`<meta name="velmoria-api" content="same-origin">`);
 * such a page calls `/api` on the origin it was loaded from, whatever the stored environment says.
 */
export function pageServiceOrigin(): string | null {
  if (typeof document === 'undefined' || typeof location === 'undefined') return null
  const marker = document.querySelector('meta[name="velmoria-api"]')
  return marker?.getAttribute('content') === 'same-origin' ? location.origin : null
}
