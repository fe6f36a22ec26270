/** The one-time notice of what is new in this version, and when it is offered. */

export type FeatureType = 'new' | 'improve' | 'fix'

export interface VersionFeature {
  icon: string
  /** Message keys, so that the notice speaks the interface's language. */
  titleKey: string
  descriptionKey: string
  type: FeatureType
}

export interface VersionNotice {
  version: string
  releaseDate: string
  titleKey: string
  taglineKey: string
  features: VersionFeature[]
}

export const VERSION_NOTICE: VersionNotice = {
  version: '3.0.6',
  releaseDate: '2026-10-19',
  titleKey: 'notify.version.title',
  taglineKey: 'notify.version.tagline',
  features: [
    { icon: '🔔', titleKey: 'notify.version.f1Title', descriptionKey: 'notify.version.f1Text', type: 'new' },
    { icon: '⬇️', titleKey: 'notify.version.f2Title', descriptionKey: 'notify.version.f2Text', type: 'new' },
    {
      icon: '✨',
      titleKey: 'notify.version.f3Title',
      descriptionKey: 'notify.version.f3Text',
      type: 'improve',
    },
    { icon: '🛠️', titleKey: 'notify.version.f4Title', descriptionKey: 'notify.version.f4Text', type: 'fix' },
  ],
}

export const LAST_VIEWED_VERSION_KEY = 'last_viewed_version'
export const LAST_VIEWED_RELEASE_DATE_KEY = 'last_viewed_release_date'
export const LAST_VIEWED_DATE_KEY = 'last_viewed_date'
export { OFFER_DELAY_MS } from './versionNoticeState'

export function isMajorVersion(version: string): boolean {
  return /^\d+\.0(\.0)?$/.test(version)
}

/** "3.0" for the major version 3.0.0. */
export function majorLabel(version: string): string {
  return version.split('.').slice(0, 2).join('.')
}

/** The help centre's anchor of a version: "web-version-3-0-6". */
export function versionAnchor(version: string): string {
  const slug = version
    .replace(/^v/, '')
    .replace(/[^a-zA-Z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
  return `web-version-${slug}`
}

/** Midnight at UTC+8 of the release day, in milliseconds. */
export function releaseInstant(releaseDate: string): number {
  return Date.parse(`${releaseDate}T00:00:00+08:00`)
}

function read(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

export function noticeSeen(notice: VersionNotice = VERSION_NOTICE): boolean {
  return (
    read(LAST_VIEWED_VERSION_KEY) === notice.version &&
    read(LAST_VIEWED_RELEASE_DATE_KEY) === notice.releaseDate
  )
}

export function markNoticeSeen(notice: VersionNotice = VERSION_NOTICE, now: Date = new Date()): void {
  try {
    localStorage.setItem(LAST_VIEWED_VERSION_KEY, notice.version)
    localStorage.setItem(LAST_VIEWED_RELEASE_DATE_KEY, notice.releaseDate)
    localStorage.setItem(LAST_VIEWED_DATE_KEY, now.toISOString())
  } catch {
    // It shows again next time.
  }
}

/**
 * Whether the notice is offered: a signed-in user with a loaded record, not on an administration
 * page, whose account is older than the release (newer accounts never see it), and not yet seen.
 */
export function shouldOfferNotice(
  input: { signedIn: boolean; createdAt: string | undefined | null; path: string },
  notice: VersionNotice = VERSION_NOTICE,
): boolean {
  if (!input.signedIn || input.path.startsWith('/admin')) return false
  const created = Date.parse(input.createdAt ?? '')
  if (Number.isNaN(created) || created >= releaseInstant(notice.releaseDate)) return false
  return !noticeSeen(notice)
}
