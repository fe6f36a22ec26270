/**
 * The area files whose texts come with the first load of a language: what the frame, the sign-in
 * page and the service's refusals say. Every other area file of the language loads when a page
 * that needs it opens (see core/i18n.ts). Each part is one chunk (see vite.config.ts).
 */
export const FIRST_AREAS: readonly string[] = [
  'auth',
  'core',
  'desktop',
  'desktopService',
  'downloads',
  'notifications',
  'serviceRefusals',
  'signin',
]
