/**
 * The release catalogue of the other clients (`/download/releases.json`, schema version 1),
 * checked entry by entry before any link is offered: a package must be an https address without
 * user name, password or fragment, of the kind its platform installs.
 */

export type PlatformKey = 'macos' | 'windows' | 'ios' | 'android'
export const PLATFORM_ORDER: readonly PlatformKey[] = ['macos', 'windows', 'ios', 'android']
export const LOCAL_PACKAGE_PREFIX = '/download/packages/'

export interface ReleasePackage {
  label: string
  url: string
  version: string
  /** Served by the service itself (a download), not by another site (a new tab). */
  local: boolean
}

export interface PlatformRelease {
  version: string
  packages: ReleasePackage[]
}

export type Catalogue = Partial<Record<PlatformKey, PlatformRelease>>

export type CatalogueFailure = 'format' | 'invalid'

export class CatalogueError extends Error {
  constructor(readonly reason: CatalogueFailure) {
    super(reason)
  }
}

const PACKAGE_RULES: Record<Exclude<PlatformKey, 'ios'>, RegExp> = {
  macos: /\.(dmg|pkg|zip)$/i,
  windows: /\.(exe|msi|zip)$/i,
  android: /\.apk$/i,
}
export const APP_STORE_HOST = 'apps.apple.com'

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function acceptedForPlatform(platform: PlatformKey, address: URL): boolean {
  if (platform === 'ios') return address.hostname === APP_STORE_HOST && /\/id\d+\/?$/.test(address.pathname)
  return PACKAGE_RULES[platform].test(address.pathname)
}

/**
 * The valid packages of one platform entry. `webOrigin` is the service's web origin the
 * catalogue came from; a package on that same origin may use its scheme (the local service
 * answers on plain http at the loopback address), any other must be https.
 */
export function validPackages(platform: PlatformKey, entry: unknown, webOrigin: string): ReleasePackage[] {
  if (!isObject(entry) || entry.published !== true) return []
  if (typeof entry.version !== 'string' || !entry.version.trim() || !Array.isArray(entry.packages)) return []
  const version = entry.version.trim()
  const origin = new URL(webOrigin).origin
  const out: ReleasePackage[] = []
  for (const item of entry.packages) {
    if (
      !isObject(item) ||
      typeof item.label !== 'string' ||
      !item.label.trim() ||
      typeof item.url !== 'string'
    )
      continue
    let address: URL
    try {
      address = new URL(item.url, webOrigin)
    } catch {
      continue
    }
    const onOwnOrigin = address.origin === origin
    const schemeAllowed =
      address.protocol === 'https:' || (onOwnOrigin && address.protocol === new URL(origin).protocol)
    if (!schemeAllowed || address.username || address.password || address.hash || item.url.includes('#'))
      continue
    const local =
      item.url.startsWith(LOCAL_PACKAGE_PREFIX) &&
      onOwnOrigin &&
      address.pathname.startsWith(LOCAL_PACKAGE_PREFIX)
    if (!local && !item.url.startsWith('https://')) continue
    if (!acceptedForPlatform(platform, address)) continue
    out.push({ label: item.label.trim(), url: local ? address.href : item.url, version, local })
  }
  return out
}

/** The catalogue's platforms with their valid packages; throws a CatalogueError otherwise. */
export function readCatalogue(body: unknown, webOrigin: string): Catalogue {
  if (!isObject(body) || body.schemaVersion !== 1 || !isObject(body.platforms))
    throw new CatalogueError('format')
  const catalogue: Catalogue = {}
  for (const platform of PLATFORM_ORDER) {
    const entry = body.platforms[platform]
    const packages = validPackages(platform, entry, webOrigin)
    if (isObject(entry) && entry.published === true) {
      if (packages.length === 0) throw new CatalogueError('invalid')
      catalogue[platform] = { version: packages[0].version, packages }
    }
  }
  return catalogue
}
