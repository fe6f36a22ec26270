import { beforeEach, describe, expect, it } from 'vitest'
import {
  PRIVACY_HASH_KEY,
  PRIVACY_LOCKED_KEY,
  PRIVACY_PREFIX,
  exitCodeDigest,
  lockPrivacy,
  privacy,
  reloadPrivacy,
  setExitCode,
  setPrivacyEnabled,
  tryLeavePrivacy,
  validExitCode,
} from './privacy'

describe('the focus privacy screen', () => {
  beforeEach(() => {
    localStorage.clear()
    reloadPrivacy()
  })

  it('accepts exit codes of 4 to 6 digits only', () => {
    expect(['1234', '123456', '123', '1234567', '12a4', ' 1234'].map(validExitCode)).toEqual([
      true,
      true,
      false,
      false,
      false,
      false,
    ])
    expect(PRIVACY_PREFIX).toHaveLength(28)
    expect(PRIVACY_PREFIX.endsWith(':')).toBe(true)
  })

  it('keeps only the digest of the prefix and the code, and leaves only with the right code', async () => {
    setPrivacyEnabled(true)
    expect(await setExitCode('12')).toBe('invalid')
    expect(await setExitCode('4711')).toBeNull()
    const stored = localStorage.getItem(PRIVACY_HASH_KEY)!
    expect(stored).toMatch(/^[0-9a-f]{64}$/)
    expect(stored).toBe(await exitCodeDigest('4711', crypto.subtle))
    expect(stored).toBe('3047f9da36e12c6b9764834ee4704491d1e184382840e9d49fe7811cb12efa56')
    expect(stored).not.toContain('4711')

    lockPrivacy()
    expect(localStorage.getItem(PRIVACY_LOCKED_KEY)).toBe('1')
    reloadPrivacy()
    expect(privacy.locked).toBe(true)
    expect(await tryLeavePrivacy('4712')).toBe('wrong')
    expect(privacy.locked).toBe(true)
    expect(await tryLeavePrivacy('4711')).toBeNull()
    expect(privacy.locked).toBe(false)
    expect(localStorage.getItem(PRIVACY_LOCKED_KEY)).toBeNull()
  })

  it('says so when the browser has no digest facility or the check fails', async () => {
    setPrivacyEnabled(true)
    expect(await setExitCode('4711', {})).toBe('unsupported')
    await setExitCode('4711')
    lockPrivacy()
    const broken = { digest: () => Promise.reject(new Error('boom')) } as unknown as SubtleCrypto
    expect(await tryLeavePrivacy('4711', { subtle: broken })).toBe('failed')
    expect(privacy.locked).toBe(true)
  })

  it('unlocks when the feature is turned off, and never locks while it is off', () => {
    setPrivacyEnabled(true)
    lockPrivacy()
    setPrivacyEnabled(false)
    expect(privacy.locked).toBe(false)
    lockPrivacy()
    expect(privacy.locked).toBe(false)
  })
})
