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
 * The origin of the Velmoria service that served this page, or null. A service that serves the
 * web client itself marks the entry page (`<meta name="velmoria-api" content="same-origin">`);
 * such a page calls `/api` on the origin it was loaded from, whatever the stored environment says.
 */
export function pageServiceOrigin(): string | null {
  if (typeof document === 'undefined' || typeof location === 'undefined') return null
  const marker = document.querySelector('meta[name="velmoria-api"]')
  return marker?.getAttribute('content') === 'same-origin' ? location.origin : null
}
