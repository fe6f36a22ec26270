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
