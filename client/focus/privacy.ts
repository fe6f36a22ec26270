// The focus privacy screen: while a session runs, a cover hides the subject, its tags and the page.
// Leaving it may need an exit code of 4 to 6 digits, kept only as a SHA-256 digest of a fixed
// prefix followed by the code. The switch, the digest and the lock live in local storage, so the
// lock survives a reload.
import { reactive } from 'vue'

export const PRIVACY_ENABLED_KEY = 'qz_focus_privacy_enabled'
export const PRIVACY_HASH_KEY = 'qz_focus_privacy_pin_hash'
export const PRIVACY_LOCKED_KEY = 'qz_focus_privacy_locked'
/** Mixed into every digest so a stored digest is not a plain hash of a short number. */
export const PRIVACY_PREFIX = 'velmoria-focus-privacy-pin1:'

export type CodeFailure = 'invalid' | 'wrong' | 'failed' | 'unsupported'

export function validExitCode(code: string): boolean {
  return /^\d{4,6}$/.test(code)
}

/** Lower-case hex SHA-256 of the prefix and the code; throws 'unsupported' without a digest facility. */
export async function exitCodeDigest(code: string, subtle: SubtleCrypto | undefined) {
  if (!subtle) throw new Error('unsupported')
  const bytes = await subtle.digest('SHA-256', new TextEncoder().encode(PRIVACY_PREFIX + code))
  return [...new Uint8Array(bytes)].map((b) => b.toString(16).padStart(2, '0')).join('')
}

function storage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage
  } catch {
    return null
  }
}
function read(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null
  } catch {
    return null
  }
}
function write(key: string, value: string | null) {
  try {
    if (value === null) storage()?.removeItem(key)
    else storage()?.setItem(key, value)
  } catch {
    // not kept beyond this visit
  }
}

export const privacy = reactive({
  enabled: read(PRIVACY_ENABLED_KEY) === '1',
  locked: read(PRIVACY_LOCKED_KEY) === '1',
  hasCode: Boolean(read(PRIVACY_HASH_KEY)),
})

/** Reads the stored state again (another tab, a test). */
export function reloadPrivacy() {
  privacy.enabled = read(PRIVACY_ENABLED_KEY) === '1'
  privacy.locked = privacy.enabled && read(PRIVACY_LOCKED_KEY) === '1'
  privacy.hasCode = Boolean(read(PRIVACY_HASH_KEY))
}

export function setPrivacyEnabled(on: boolean) {
  privacy.enabled = on
  write(PRIVACY_ENABLED_KEY, on ? '1' : null)
  // Turning the feature off while locked unlocks.
  if (!on) unlockPrivacy()
}

export function lockPrivacy() {
  if (!privacy.enabled) return
  privacy.locked = true
  write(PRIVACY_LOCKED_KEY, '1')
}

export function unlockPrivacy() {
  privacy.locked = false
  write(PRIVACY_LOCKED_KEY, null)
}

/** The browser's digest facility; a test passes its own. */
export interface DigestFacility {
  subtle?: SubtleCrypto
}
const browserDigest = (): DigestFacility => ({ subtle: globalThis.crypto?.subtle })

/** Sets (or, with an empty text, removes) the exit code. */
export async function setExitCode(
  code: string,
  facility: DigestFacility = browserDigest(),
): Promise<CodeFailure | null> {
  if (code === '') {
    write(PRIVACY_HASH_KEY, null)
    privacy.hasCode = false
    return null
  }
  if (!validExitCode(code)) return 'invalid'
  try {
    write(PRIVACY_HASH_KEY, await exitCodeDigest(code, facility.subtle))
  } catch (failure) {
    return failure instanceof Error && failure.message === 'unsupported' ? 'unsupported' : 'failed'
  }
  privacy.hasCode = true
  return null
}

/** Leaves the cover when the code matches (or when none is set). */
export async function tryLeavePrivacy(
  code: string,
  facility: DigestFacility = browserDigest(),
): Promise<CodeFailure | null> {
  const stored = read(PRIVACY_HASH_KEY)
  if (stored) {
    let digest: string
    try {
      digest = await exitCodeDigest(code, facility.subtle)
    } catch (failure) {
      return failure instanceof Error && failure.message === 'unsupported' ? 'unsupported' : 'failed'
    }
    if (digest !== stored) return 'wrong'
  }
  unlockPrivacy()
  return null
}
