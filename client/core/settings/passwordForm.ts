/** Checks of the password dialog, in the order the user meets them; returns a catalogue key. */
export function passwordFormProblem(form: {
  hasPassword: boolean
  current: string
  next: string
  confirm: string
}): string | null {
  if (form.hasPassword && !form.current) return 'settingsPage.password.currentRequired'
  if (!form.next) return 'settingsPage.password.newRequired'
  if (form.next.length < 6) return 'settingsPage.password.tooShort'
  if (form.next !== form.confirm) return 'settingsPage.password.mismatch'
  return null
}

export const AVATAR_MAX_BYTES = 5 * 1024 * 1024

/** Why a picked avatar file is refused (a catalogue key and its values), or null. */
export function avatarFileProblem(file: {
  type: string
  size: number
}): { key: string; values?: Record<string, string> } | null {
  if (!file.type.startsWith('image/')) return { key: 'settingsPage.profile.imageOnly' }
  if (file.size > AVATAR_MAX_BYTES) {
    return { key: 'settingsPage.profile.tooLarge', values: { n: (file.size / 1024 / 1024).toFixed(1) } }
  }
  return null
}

/** A typed deletion confirmation matches the account's address, blanks and case aside. */
export function deletionEmailMatches(typed: string, email: string): boolean {
  return typed.trim().toLowerCase() === email.trim().toLowerCase() && email.trim() !== ''
}
