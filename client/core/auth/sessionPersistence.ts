import type { SavedAccount, User } from './types'

export const AUTH_TOKEN_KEY = 'auth_token'
export const USER_INFO_KEY = 'user_info'
export const SAVED_ACCOUNTS_KEY = 'saved_accounts'

function read(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

function write(key: string, value: string): void {
  try {
    localStorage.setItem(key, value)
  } catch (error) {
    console.error('[auth] could not save', key, error)
  }
}

function remove(key: string): void {
  try {
    localStorage.removeItem(key)
  } catch {
    // Nothing stored that could be removed.
  }
}

function isUserRecord(value: unknown): value is User {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** Both the token and a readable user record, or nothing: a token alone is no session. */
export function readStoredSession(): { token: string; user: User } | null {
  const token = read(AUTH_TOKEN_KEY)
  const raw = read(USER_INFO_KEY)
  if (!token || !raw) return null
  try {
    const user: unknown = JSON.parse(raw)
    return isUserRecord(user) ? { token, user } : null
  } catch {
    return null
  }
}

export function readSavedAccounts(): SavedAccount[] {
  const raw = read(SAVED_ACCOUNTS_KEY)
  if (!raw) return []
  try {
    const parsed: unknown = JSON.parse(raw)
    if (!Array.isArray(parsed)) throw new Error('not a list')
    return parsed.filter(
      (entry): entry is SavedAccount =>
        isUserRecord(entry) && isUserRecord(entry.user) && typeof entry.token === 'string',
    )
  } catch (error) {
    console.error('解析保存的账户列表失败:', error)
    return []
  }
}

/** Replaces the entry of this user in place, or appends it; the list is never sorted nor trimmed. */
export function upsertSavedAccount(token: string, user: User, now = new Date()): void {
  const accounts = readSavedAccounts()
  const entry: SavedAccount = { user, token, lastLoginTime: now.toISOString() }
  const index = accounts.findIndex((account) => account.user.id === user.id)
  if (index >= 0) accounts[index] = entry
  else accounts.push(entry)
  write(SAVED_ACCOUNTS_KEY, JSON.stringify(accounts))
}

export function saveSession(token: string, user: User): void {
  write(AUTH_TOKEN_KEY, token)
  write(USER_INFO_KEY, JSON.stringify(user))
  upsertSavedAccount(token, user)
}

export function saveUserInfo(user: User): void {
  write(USER_INFO_KEY, JSON.stringify(user))
}

export function writeToken(token: string): void {
  write(AUTH_TOKEN_KEY, token)
}

/** Sign-out: the account list stays, so the account can be switched back to later. */
export function clearSession(): void {
  remove(AUTH_TOKEN_KEY)
  remove(USER_INFO_KEY)
}
