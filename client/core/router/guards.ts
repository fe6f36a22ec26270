import type { Router } from 'vue-router'
import { ADMIN_TOKEN_KEY } from '@/core/api/adminToken'
import { isAccountSignIn } from '@/core/auth/accountSignIn'
import { useAuthStore } from '@/core/auth/store'
import { runsInDesktopShell } from '@/core/desktopStart'
import { readStoredToken } from '@/core/api/requestRules'
import { applyHead, headForPath } from './head'
import { createNavigationThrottle } from './throttle'

const SHARED_REVIEW_PATH = /^\/business-review\/shared\/?$/i

export function isSharedReviewPath(path: string): boolean {
  return SHARED_REVIEW_PATH.test(path)
}

function hasAdminToken(): boolean {
  try {
    return Boolean(localStorage.getItem(ADMIN_TOKEN_KEY))
  } catch {
    return false
  }
}

/** The route guard and the after-navigation head update; the first step that decides wins. */
export function installGuards(
  router: Router,
  now: () => number = () => Date.now(),
  inDesktopShell: () => boolean = () => runsInDesktopShell(),
): void {
  const acceptNavigation = createNavigationThrottle(now)

  router.beforeEach(async (to, from) => {
    if (isSharedReviewPath(to.path)) return true
    const auth = useAuthStore()

    if (typeof to.query.token === 'string' && to.query.token && to.query.source === 'ios') {
      try {
        await auth.setToken(to.query.token)
      } catch (error) {
        console.error('❌ [路由守卫] iOS自动登录失败:', error)
      }
    }
    if (!auth.user && !auth.token) auth.initAuth()

    if (to.meta.access === 'admin' && !hasAdminToken()) return '/admin/login'
    if (to.name === 'admin-login' && hasAdminToken()) return '/admin/dashboard'
    if (to.meta.access === 'private' && !auth.isAuthenticated) return '/'
    if (to.name === 'home' && auth.isAuthenticated) return '/app'
    if (to.name === 'login' && auth.isAuthenticated && !isAccountSignIn(to.query)) return '/app'
    // The public start page belongs to the website: every way to it in the desktop app (signing
    // out, the sign-in page's way home, a private page left signed out) ends on sign-in.
    if (to.name === 'home' && inDesktopShell()) return '/login'
    if (!acceptNavigation(from.path, to.path)) return false
    return true
  })

  router.afterEach((to, _from, failure) => {
    if (failure) return
    applyHead(headForPath(to.path))
    // Page views count on the start page and for a signed-in session only: the usage code is
    // fetched then, so the sign-in page's first load goes without it.
    if (to.path === '/' || readStoredToken()) {
      void import('@/core/usage/productEvents').then((events) => events.reportPageView(to.path))
    }
  })
}
