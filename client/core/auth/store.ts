import { defineStore } from 'pinia'
import { computed, ref, watch } from 'vue'
import { isApiError } from '@/core/api/errorSanitizer'
import { failureText, refusalText } from '@/core/api/failureText'
import type { ApiEnvelope } from '@/core/api/types'
import { t } from '@/core/i18n'
import { authApi } from './api'
import {
  clearSession,
  readSavedAccounts,
  readStoredSession,
  saveSession,
  saveUserInfo,
  USER_INFO_KEY,
  writeToken,
} from './sessionPersistence'
import { withDefaultTagColors } from './tagColors'
import type { CreateTagReply, LoginCredentials, SavedAccount, SessionData, User } from './types'
import { logActivity } from '@/core/usage/activityLog'

/** Who a multi-step operation started for; compare it when the reply arrives. */
export interface AccountScope {
  userId: number | null
  token: string | null
  generation: number
}

function statusOf(error: unknown): number | undefined {
  return isApiError(error) ? error.response?.status : undefined
}

function serviceMessageOf(error: unknown): string | undefined {
  if (!isApiError(error)) return undefined
  const data = error.response?.data as Partial<ApiEnvelope> | undefined
  return typeof data?.message === 'string' && data.message ? refusalText(data) : undefined
}

/** A text for the person: the refusal in the page's language; never the transport's own words. */
function messageOf(error: unknown): string | undefined {
  return failureText(error, '') || undefined
}

function loginErrorText(error: unknown): string {
  switch (statusOf(error)) {
    case 401:
      return t('auth.store.wrongCredentials')
    case 403:
      return t('auth.store.emailNotVerified')
    case 404:
      return t('auth.store.userNotFound')
    case 400:
      return serviceMessageOf(error) ?? t('auth.store.invalidInput')
    case 500:
      return t('auth.store.serverError')
    default:
      return failureText(error, t('auth.loginFailed'))
  }
}

/**
 * A saved account whose token the service no longer accepts (it signed out on this browser, or the
 * token expired): it has to sign in again, and the current session stays as it is.
 */
export class SavedAccountSignedOut extends Error {
  constructor(readonly email: string) {
    super(`saved account ${email} is signed out`)
    this.name = 'SavedAccountSignedOut'
  }
}

function refusalOf(body: ApiEnvelope | undefined, fallbackKey: string): string {
  return (body?.error && refusalText({ ...body, message: body.error })) || t(fallbackKey)
}

export const useAuthStore = defineStore('auth', () => {
  const user = ref<User | null>(null)
  const token = ref<string | null>(null)
  const loading = ref(false)
  const error = ref<string | null>(null)

  const isAuthenticated = computed(() => Boolean(token.value && user.value))
  const userNickname = computed(
    () => user.value?.nickname || user.value?.email || t('auth.store.defaultNickname'),
  )
  const tagColors = computed<Record<string, string>>(() => user.value?.tagColors ?? {})

  // Bumped synchronously whenever the account or its token changes, so work queued under the
  // old account can tell before it writes anything.
  const generation = ref(0)
  let tagChain: Promise<unknown> = Promise.resolve()
  watch(
    [() => user.value?.id ?? null, () => token.value],
    () => {
      generation.value++
      tagChain = Promise.resolve()
    },
    { flush: 'sync' },
  )

  function captureAccountScope(): AccountScope {
    return { userId: user.value?.id ?? null, token: token.value, generation: generation.value }
  }

  function isAccountScopeCurrent(scope: AccountScope): boolean {
    return (
      scope.generation === generation.value &&
      scope.token === token.value &&
      scope.userId === (user.value?.id ?? null)
    )
  }

  function persist(): void {
    if (token.value && user.value) saveSession(token.value, user.value)
  }

  // Another window of the same account saved a newer user record (settings, tag library): take it,
  // so a change made here starts from what that window wrote rather than from an old copy.
  function onStorage(event: StorageEvent): void {
    if (event.key !== USER_INFO_KEY || !event.newValue || !user.value || !token.value) return
    const stored = readStoredSession()
    if (!stored || stored.token !== token.value || stored.user.id !== user.value.id) return
    user.value = stored.user
  }
  let following = false

  function initAuth(): void {
    if (!following && typeof window !== 'undefined') {
      window.addEventListener('storage', onStorage)
      following = true
    }
    const stored = readStoredSession()
    if (!stored) return
    token.value = stored.token
    user.value = stored.user
  }

  async function login(credentials: LoginCredentials): Promise<SessionData> {
    loading.value = true
    error.value = null
    try {
      const body = await authApi.login(credentials)
      if (!body.success || !body.data) throw new Error(refusalText(body) || t('auth.store.loginFailed'))
      token.value = body.data.token
      user.value = body.data.user
      persist()
      await fetchProfile()
      logActivity('login', { email: credentials.email })
      return body.data
    } catch (failure) {
      error.value = loginErrorText(failure)
      throw failure
    } finally {
      loading.value = false
    }
  }

  async function fetchProfile(): Promise<void> {
    if (!token.value) return
    const scope = captureAccountScope()
    try {
      const body = await authApi.getMe()
      if (!body.success || !body.data)
        throw new Error(refusalText(body) || t('auth.store.fetchProfileFailed'))
      // A reply for an account that is no longer current must not overwrite the new one.
      if (!isAccountScopeCurrent(scope)) return
      user.value = body.data.user
      persist()
    } catch (failure) {
      error.value = messageOf(failure) ?? t('auth.store.fetchProfileFailed')
      if (statusOf(failure) === 401 && isAccountScopeCurrent(scope)) logout()
    }
  }

  async function updateProfile(changes: Partial<User>): Promise<User | undefined> {
    if (!token.value || !user.value) return undefined
    const capturedToken = token.value
    const capturedUserId = user.value.id
    loading.value = true
    try {
      const body = await authApi.updateProfile(changes, capturedToken)
      if (token.value !== capturedToken || user.value?.id !== capturedUserId) return undefined
      if (!body.success || !body.data) throw new Error(refusalOf(body, 'auth.store.updateProfileFailed'))
      user.value = body.data.user
      saveSession(capturedToken, body.data.user)
      return body.data.user
    } catch (failure) {
      error.value = messageOf(failure) ?? t('auth.store.updateProfileFailed')
      throw failure
    } finally {
      loading.value = false
    }
  }

  function createTag(tagPath: string): Promise<CreateTagReply> {
    if (!user.value?.id || !token.value) return Promise.reject(new Error(t('auth.store.signInBeforeTag')))
    const scope = captureAccountScope()
    const capturedToken = token.value
    const accountSwitched = () => new Error(t('auth.store.accountSwitched'))

    const work = async (): Promise<CreateTagReply> => {
      if (!isAccountScopeCurrent(scope)) throw accountSwitched()
      const body = await authApi.createTag(tagPath, capturedToken)
      if (!isAccountScopeCurrent(scope) || !user.value) throw accountSwitched()
      const expected = tagPath
        .split('/')
        .map((segment) => segment.trim())
        .join('/')
      if (body.success !== true) throw new Error(refusalText(body) || t('auth.store.tagNotSaved'))
      const data = body.data
      if (
        !data ||
        data.tagName !== expected ||
        !Array.isArray(data.customTags) ||
        !data.customTags.includes(expected)
      ) {
        throw new Error(t('auth.store.tagNotSaved'))
      }
      const settings = { ...user.value.settings, customTags: data.customTags }
      const replySettings = data.user?.settings
      if (Array.isArray(replySettings?.deletedTagHashes))
        settings.deletedTagHashes = replySettings.deletedTagHashes
      if (Array.isArray(replySettings?.archivedTags)) settings.archivedTags = replySettings.archivedTags
      user.value = { ...user.value, settings, tagColors: data.tagColors }
      persist()
      return data
    }

    // Creations run strictly one after another; a failed one does not block the next.
    const result = tagChain.then(work, work)
    tagChain = result.catch(() => undefined)
    return result
  }

  async function updateTagColors(
    colors: Record<string, string>,
  ): Promise<Record<string, string> | undefined> {
    if (!user.value || !token.value) return undefined
    loading.value = true
    try {
      const body = await authApi.updateTagColors(colors)
      if (!body.success || !body.data) throw new Error(refusalOf(body, 'auth.store.updateTagColorsFailed'))
      if (user.value) user.value = { ...user.value, tagColors: body.data.tagColors }
      persist()
      return body.data.tagColors
    } catch (failure) {
      error.value = messageOf(failure) ?? t('auth.store.updateTagColorsFailed')
      throw failure
    } finally {
      loading.value = false
    }
  }

  async function deleteTagColor(tag: string): Promise<Record<string, string> | undefined> {
    if (!user.value || !token.value) return undefined
    loading.value = true
    try {
      const body = await authApi.deleteTagColor(tag)
      if (!body.success || !body.data) throw new Error(refusalOf(body, 'auth.store.deleteTagColorFailed'))
      if (user.value) user.value = { ...user.value, tagColors: body.data.tagColors }
      persist()
      return body.data.tagColors
    } catch (failure) {
      error.value = messageOf(failure) ?? t('auth.store.deleteTagColorFailed')
      throw failure
    } finally {
      loading.value = false
    }
  }

  function updateUserTagData(customTags: string[], colors: Record<string, string>): void {
    if (!user.value) return
    user.value = { ...user.value, settings: { ...user.value.settings, customTags }, tagColors: colors }
    saveUserInfo(user.value)
  }

  async function autoAssignTagDefaultColors(tagPaths: readonly string[]): Promise<void> {
    const colors = withDefaultTagColors(tagPaths, tagColors.value)
    if (!colors) return
    try {
      await updateTagColors(colors)
    } catch (failure) {
      console.error('❌ 自动分配默认颜色失败:', failure)
    }
  }

  async function setToken(newToken: string): Promise<void> {
    token.value = newToken
    writeToken(newToken)
    await fetchProfile()
  }

  function setUser(next: User): void {
    user.value = next
    persist()
    if (!token.value) saveUserInfo(next)
  }

  function logout(): void {
    const endedToken = token.value
    user.value = null
    token.value = null
    error.value = null
    clearSession()
    // Sent after the stored token is gone, so a refusal (a token already expired) is not taken
    // for this session's expiry; nobody waits for it.
    if (endedToken) authApi.logout(endedToken).catch(() => undefined)
  }

  /** The session ended in another window: forget it here, without storage writes or requests. */
  function forgetSession(): void {
    user.value = null
    token.value = null
    error.value = null
  }

  function clearError(): void {
    error.value = null
  }

  function getSavedAccounts(): SavedAccount[] {
    return readSavedAccounts()
  }

  /**
   * The saved token is tried before anything of the current session changes: a refused one would
   * otherwise replace a working session with a dead one. Raises SavedAccountSignedOut on a 401.
   */
  async function switchAccount(userId: number): Promise<boolean> {
    const entry = readSavedAccounts().find((account) => account.user.id === userId)
    if (!entry) return false
    let reply: ApiEnvelope<{ user: User }>
    try {
      reply = await authApi.getMe(entry.token)
    } catch (failure) {
      if (statusOf(failure) === 401) throw new SavedAccountSignedOut(entry.user.email)
      throw failure
    }
    const next = reply.success && reply.data?.user ? reply.data.user : entry.user
    saveSession(entry.token, next)
    token.value = entry.token
    user.value = next
    return true
  }

  return {
    user,
    token,
    loading,
    error,
    isAuthenticated,
    userNickname,
    tagColors,
    captureAccountScope,
    isAccountScopeCurrent,
    initAuth,
    login,
    fetchProfile,
    updateProfile,
    createTag,
    updateTagColors,
    deleteTagColor,
    updateUserTagData,
    autoAssignTagDefaultColors,
    setToken,
    setUser,
    updateUserData: setUser,
    logout,
    forgetSession,
    clearError,
    getSavedAccounts,
    switchAccount,
  }
})
