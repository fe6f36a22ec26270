import type { Router } from 'vue-router'
import { AUTH_TOKEN_KEY, USER_INFO_KEY, readStoredSession } from './sessionPersistence'
import type { useAuthStore } from './store'

type AuthStore = ReturnType<typeof useAuthStore>

/**
 * Follows the session that other windows of this browser keep in local storage. A sign-out there
 * ends this window's session too (without a second request to the service); another account
 * signed in there reloads this page, whose stores still hold the earlier account's data; a
 * changed user record of the same session is taken over as it is.
 */
export function followSessionOfOtherWindows(
  auth: AuthStore,
  router: Router,
  reload: () => void = () => window.location.reload(),
): () => void {
  function onStorage(event: StorageEvent): void {
    if (event.storageArea !== null && event.storageArea !== localStorage) return
    if (event.key !== null && event.key !== AUTH_TOKEN_KEY && event.key !== USER_INFO_KEY) return
    const stored = readStoredSession()
    if (!stored) {
      if (!auth.token && !auth.user) return
      auth.forgetSession()
      if (router.currentRoute.value.meta.access === 'private') void router.replace('/')
      return
    }
    if (stored.token !== auth.token) {
      reload()
      return
    }
    auth.setUser(stored.user)
  }
  window.addEventListener('storage', onStorage)
  return () => window.removeEventListener('storage', onStorage)
}
